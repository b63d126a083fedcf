// "提成分析": a salesperson's commission lines over a period, the drill-down of the staff
// commission report; modal, maximised, read-only, exported and printed.
#pragma once

#include "CommissionAnalysis.h"
#include "report/ReportForm.h"

class TFormCX_TCFX : public TReportDialog {
    Q_OBJECT
public:
    TFormCX_TCFX(QWidget* owner, TFormDM& dm, const CommissionRequest& request);
    // The period as whole days; department empty: the operator's permitted departments, else that
    // code and those below it. The rates follow [Public] TC.
    static TFormCX_TCFX* CreateFor(QWidget* owner, const QString& salesperson, const QDate& from, const QDate& to,
                                   const QString& department);

    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;
};
