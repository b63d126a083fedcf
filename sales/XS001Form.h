// 销售订单汇总表: the approved sales orders of a period summed by one grouping (SalesOrderSummary),
// a tab of the main window, with a chart of the ordered amounts and the conditions dialog.
#pragma once

#include "db/RowSet.h"
#include "report/ReportForm.h"
#include "session/Rights.h"  // SqlFilter

class QComboBox;
class QDateEdit;

namespace sales {

class TFormXS001 : public TReportForm {
    Q_OBJECT
public:
    TFormXS001(QWidget* owner, TFormDM& dm);

    void tbHZClick();
    void tbChartClick();
    void tbTJClick();
    void ComboBox_HZFSChange();
    void ComboBox_sdChange();
    ResultTable& table() { return frame->table(); }
    const SqlFilter& condition() const { return condition_; }

    QComboBox* ComboBox_HZFS;  // 汇总方式
    QComboBox* ComboBox_sd;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* DBLookupComboboxEh_BM;
    QPushButton* tbHZ;
    QPushButton* tbChart;
    QPushButton* tbTJ;
    QPushButton* tbPrint;
    QPushButton* tbDC;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

protected:
    void Run() override { tbHZClick(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
    RowSet departments_;
    SqlFilter condition_;  // the conditions dialog's, empty at first
};

}  // namespace sales
