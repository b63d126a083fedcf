// "摊销历程": the approved amortisation lines that took amounts from one prepaid-expense line, by
// date and number, with their sum. Read-only; the prepaid-expense window reaches it through the
// picker registry (TFormCX_TXLC and the line merged over its header: ID, KM1BM, KM2BM, KM3BM).
#pragma once

#include "report/ReportForm.h"

#include <QVariantMap>

class TFormCX_TXLC : public TReportDialog {
    Q_OBJECT
public:
    TFormCX_TXLC(QWidget* owner, TFormDM& dm, const QVariantMap& line);
    static TFormCX_TXLC* CreateFor(QWidget* owner, const QVariantMap& line);

    DataGrid* DBGridEh1;
};
