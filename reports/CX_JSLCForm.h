// "结算历程": what has settled one document so far: the part paid on the document itself
// ("现结算") and every approved receipt, payment and write-off line that names it, with the total
// first. Read-only; the document windows reach it through the picker registry (TFormCX_JSLC,
// "DocKind" and the header record with ID, RQ, XJS).
#pragma once

#include "report/ReportForm.h"

#include <QVariantMap>

class TFormCX_JSLC : public TReportDialog {
    Q_OBJECT
public:
    // kind: the settled document's kind code; header: its header (ID, RQ, XJS).
    TFormCX_JSLC(QWidget* owner, TFormDM& dm, const QString& kind, const QVariantMap& header);
    static TFormCX_JSLC* CreateFor(QWidget* owner, const QString& kind, const QVariantMap& header);

    // Orders and advances are never paid on the document itself.
    static bool SettledOnItself(const QString& kind);

    DataGrid* DBGridEh1;
};
