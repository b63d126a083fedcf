// 收款付款情况汇总表: the receipts and payments of a period per group (department, day, month,
// handler, maker or approver) and document kind, with the family totals and the balance.
#pragma once

#include "ReceiptsPayments.h"
#include "report/FilterReportForm.h"

class TFormJS101 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormJS101(QWidget* owner, TFormDM& dm);

    void ComboBox1Change();
    void tbHZClick() { Run(); }
    // The template's values by name (起始日期, 截止日期, 名称, 部门).
    std::optional<QVariant> PrintValue(const QString& name) const;

    QComboBox* ComboBox1;  // 汇总方式

protected:
    bool checkFilters() override;
    void summarise(const report::ReportScope& scope) override;
};
