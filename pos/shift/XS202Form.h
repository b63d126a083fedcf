// 单据明细表: the logged-in cashier's approved sales, returns or member top-ups, not yet handed over
// or dated today; a double click opens the document in its window (through the window registry).
#pragma once

#include "report/ResultTable.h"
#include "report/ReportForm.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

class TFormXS202 : public TReportDialog {
    Q_OBJECT
public:
    TFormXS202(QWidget* owner, TFormDM& dm);

    void tbHZClick();
    void RadioGroup2Click();
    void DBGridEh1DblClick();
    void tbPrintClick();
    void tbDCClick();
    int documentKind() const;  // 0 sales, 1 returns, 2 top-ups
    bool listed() const { return listed_; }
    ResultTable& table() { return frame->table(); }

    QGroupBox* RadioGroup1;  // 汇总类型
    QRadioButton* rbOpen;
    QRadioButton* rbToday;
    QGroupBox* RadioGroup2;  // 单据类型
    QRadioButton* rbSales;
    QRadioButton* rbReturns;
    QRadioButton* rbTopUps;
    QCheckBox* CheckBox1;
    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

protected:
    void Run() override { tbHZClick(); }

private:
    void showKindColumns();

    TFormDM& dm_;
    bool listed_ = false;
};
