// 收款付款情况明细表: the receipts and payments of a period per settlement method and document
// kind, for a department and optionally one handler, maker or approver; a double click on a
// method opens the analysis at that method.
#pragma once

#include "ReceiptsPayments.h"
#include "report/FilterReportForm.h"

class TFormJS107;

class TFormJS102 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormJS102(QWidget* owner, TFormDM& dm);

    void tbHZClick() { Run(); }
    // The analysis at the row's method, with this window's dates and the choices that are not
    // 全部; the open analysis is reused. Null (nothing opened) for the totals row or no row.
    TFormJS107* DBGridEh1DblClick(int row);
    std::optional<QVariant> PrintValue(const QString& name) const;

protected:
    void summarise(const report::ReportScope& scope) override;
};
