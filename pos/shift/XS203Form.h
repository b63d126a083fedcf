// 药品明细表: per medicine what the logged-in cashier sold and took back in the shift (not yet handed
// over, or today), netted, with cost, margin, margin rate and the stock department's stock.
#pragma once

#include "report/ResultTable.h"
#include "report/ReportForm.h"

class QComboBox;
class QGroupBox;
class QRadioButton;

class TFormXS203 : public TReportDialog {
    Q_OBJECT
public:
    TFormXS203(QWidget* owner, TFormDM& dm);

    void tbHZClick();
    ResultTable& table() { return frame->table(); }

    QGroupBox* RadioGroup1;  // 汇总类型
    QRadioButton* rbOpen;
    QRadioButton* rbToday;
    QComboBox* DBLookupComboboxEh_LB;
    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

protected:
    void Run() override { tbHZClick(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
};
