// 药品增减变动情况表: the stock movement report (StockMovements) of a period per medicine on the
// report frame, as quantities or as amounts at cost; a row leads to the medicine's picture.
#pragma once

#include "StockMovements.h"
#include "db/RowSet.h"
#include "report/ReportForm.h"

#include <optional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TFormKc007 : public TReportForm {
    Q_OBJECT
public:
    TFormKc007(QWidget* owner, TFormDM& dm);

    void tbPrintClick();
    void tbPrintFormatClick();
    // The print template's values (起始日期, 截止日期, 部门, 仓库, 汇总方式).
    std::optional<QVariant> PrintValue(const QString& name) const;
    const reports::StockMovementResult& Result() const { return result_; }

    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbPrintFormat;
    QPushButton* tbExit;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* DBLookupComboboxEh_CK;
    QComboBox* DBLookupComboboxEh_LB;
    QRadioButton* RadioGroup1[2];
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
    QString modeText() const;
    void showResult();

    TFormDM& dm_;
    RowSet departments_;
    RowSet warehouses_;
    RowSet categories_;
    QButtonGroup* mode_;
    reports::StockMovementResult result_;
    reports::MovementSumMode shownMode_ = reports::MovementSumMode::Quantity;
};
