// 药品库存分析表: the stock analysis (StockAnalysis) of a period per medicine on the report frame,
// beside what the stock rows hold now. The display type filters the last result without a new
// computation; a row leads to the medicine's stock ledger and its picture.
#pragma once

#include "StockAnalysis.h"
#include "db/RowSet.h"
#include "report/ReportForm.h"

#include <optional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class TFormKc005 : public TReportForm {
    Q_OBJECT
public:
    TFormKc005(QWidget* owner, TFormDM& dm);

    void tbTZClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void RadioGroup1Click();
    // The print template's values (起始日期, 截止日期, 部门, 仓库).
    std::optional<QVariant> PrintValue(const QString& name) const;
    const reports::StockAnalysisResult& Result() const { return result_; }

    QPushButton* tbHZ;
    QPushButton* tbTZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbPrintFormat;
    QPushButton* tbExit;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* DBLookupComboboxEh_CK;
    QComboBox* ComboBox_YXFL;
    QTreeWidget* tv_lb;
    QRadioButton* RadioGroup1[3];
    QProgressBar* ProgressBar1;
    DataGrid* DBGridEh1;

protected:
    // 汇总.
    void Run() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void departmentChanged();
    QString department() const;
    QString warehouse() const;
    QString currentCode() const;

    TFormDM& dm_;
    RowSet departments_;
    RowSet warehouses_;
    QButtonGroup* display_;
    QString category_ = QStringLiteral("%");
    reports::StockAnalysisResult result_;
    QDate from_, to_;  // of the last computation
};
