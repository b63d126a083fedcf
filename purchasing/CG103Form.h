// 药品进价分析表 (menu CG_JJFX): a medicine found in the filtered list above, its approved
// stock-in lines of the period below (cheapest first) with its available stock in the quantity
// column's footer. 汇总 or a double click on the list runs; title clicks sort until the next run.
#pragma once

#include "db/RowSet.h"
#include "report/ReportForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSplitter;

namespace purchasing {

class TFormCG103 : public TReportForm {
    Q_OBJECT
public:
    TFormCG103(QWidget* owner, TFormDM& dm);
    ~TFormCG103() override;

    void tbHZClick();
    void tbPrintClick();
    void tbDCClick();
    void ComboBox_sdChange();
    // Whether an analysis ran (print and export need one).
    bool analysed() const { return analysed_; }
    ResultTable& table() { return frame->table(); }
    const RowSet& drugs() const { return drugs_; }
    QString stockFooter() const { return stockFooter_; }

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QCheckBox* CheckBox1;
    QLineEdit* DBEdit1;  // 零售价
    DataGrid* DBGridEh1;  // medicines
    DataGrid* DBGridEh2;  // the price history
    QSplitter* Splitter1;
    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;

protected:
    void Run() override { tbHZClick(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void searchDrugs(int mode);
    int currentDrug() const;
    void currentDrugChanged();

    TFormDM& dm_;
    RowSet drugs_;
    std::unique_ptr<RowSetModel> drugModel_;
    bool analysed_ = false;
    QString stockFooter_;
};

}  // namespace purchasing
