// 药品增减变动情况表: the stock movement report (StockMovements) of a period per medicine on the
// report frame, as quantities or as amounts at cost; a row leads to the medicine's picture.
#pragma once

#include "StockMovements.h"
#include "StockReportForm.h"

#include <optional>

class TFormKc007 : public TPeriodStockReportForm {
    Q_OBJECT
public:
    TFormKc007(QWidget* owner, TFormDM& dm);

    void tbPrintClick();
    // The print template's values (起始日期, 截止日期, 部门, 仓库, 汇总方式).
    std::optional<QVariant> PrintValue(const QString& name) const;
    const reports::StockMovementResult& Result() const { return result_; }

    QComboBox* DBLookupComboboxEh_LB;
    QVector<QRadioButton*> RadioGroup1;

protected:
    // 汇总.
    void Run() override;

private:
    QString modeText() const;
    void showResult();

    RowSet categories_;
    QButtonGroup* mode_;
    reports::StockMovementResult result_;
    reports::MovementSumMode shownMode_ = reports::MovementSumMode::Quantity;
};
