// 员工提成明细表 (menu XS_TC): each salesperson's commission over the period, ranked by the total;
// 提成分析 (or a double click) opens the commission lines of the current row's salesperson
// (TFormCX_TCFX through the window registry) over the pickers' dates read anew and the department
// of the last run.
#pragma once

#include "StaffCommission.h"

#include "report/FilterReportForm.h"

namespace sales {

class TFormXS107 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormXS107(QWidget* owner, TFormDM& dm);

    void BitBtn_FXClick();
    CommissionRates rates() const { return rates_; }
    // The department of the last run as the analysis takes it: empty for 全部 (the permitted ones).
    const QString& lastDepartment() const { return lastDepartment_; }

    QPushButton* BitBtn_FX;

protected:
    void summarise(const report::ReportScope& scope) override;

private:
    CommissionRates rates_;
    QString lastDepartment_;
};

}  // namespace sales
