// 库存追溯码: the trace codes of one medicine booked in and not booked out, one a line, and the count.
#pragma once

#include "report/ReportForm.h"

class QPlainTextEdit;

class TFormKc009 : public TReportDialog {
    Q_OBJECT
public:
    TFormKc009(QWidget* owner, TFormDM& dm, const QString& dept, const QString& warehouse, const QString& drugCode,
               const QString& drugName);
    static TFormKc009* CreateFor(QWidget* owner, const QString& dept, const QString& warehouse, const QString& drugCode,
                                 const QString& drugName);

    QPlainTextEdit* Memo1;
};
