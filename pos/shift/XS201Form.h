// 交接班记录: the stored shift handovers of a period and department; 打开 or a double click opens
// the settlement breakdown of one handover (TFormXS204, through the window registry).
#pragma once

#include "report/ResultTable.h"
#include "report/ReportForm.h"

#include <QDate>

class QComboBox;
class QDateEdit;

class TFormXS201 : public TReportDialog {
    Q_OBJECT
public:
    TFormXS201(QWidget* owner, TFormDM& dm);

    void tbHZClick();
    void tbOpenClick();
    void ComboBox_sdChange();
    ResultTable& table() { return frame->table(); }

    QComboBox* ComboBox_sd;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* DBLookupComboboxEh_BM;
    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbOpen;
    QPushButton* tbExit;
    DataGrid* DBGridEh1;

protected:
    void Run() override { tbHZClick(); }

private:
    TFormDM& dm_;
    RowSet departments_;
};
