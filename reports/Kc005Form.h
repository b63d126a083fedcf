// 药品库存分析表: the stock analysis (StockAnalysis) of a period per medicine on the report frame,
// beside what the stock rows hold now. The display type filters the last result without a new
// computation; a row leads to the medicine's stock ledger and its picture.
#pragma once

#include "StockAnalysis.h"
#include "StockReportForm.h"

#include <optional>

class QTreeWidget;

class TFormKc005 : public TPeriodStockReportForm {
    Q_OBJECT
public:
    TFormKc005(QWidget* owner, TFormDM& dm);

    void tbTZClick();
    void tbPrintClick();
    void RadioGroup1Click();
    // The print template's values (起始日期, 截止日期, 部门, 仓库).
    std::optional<QVariant> PrintValue(const QString& name) const;
    const reports::StockAnalysisResult& Result() const { return result_; }

    QPushButton* tbTZ;
    QComboBox* ComboBox_YXFL;
    QTreeWidget* tv_lb;
    QVector<QRadioButton*> RadioGroup1;

protected:
    // 汇总.
    void Run() override;

private:
    QString currentCode() const;

    QButtonGroup* display_;
    QString category_ = QStringLiteral("%");
    reports::StockAnalysisResult result_;
    QDate from_, to_;  // of the last computation
};
