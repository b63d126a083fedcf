// The split-sale record (药品拆零销售记录): above, the lines of approved split documents (CLD) of a
// period and department; below, for the line double-clicked, its split-sale record built in
// memory: the split row, then the approved sales (XSD) of the same department, medicine and
// batch dated at or after the split, with the split units left after each and the day they were
// sold out.
//
// What it promises: the balance is the exact sum of the quantities (units of the last place,
// never rounded to whole units), rows whose balance fell below zero are left out, and the record
// is read afresh on each double click with every value bound. Nothing is written.
#pragma once

#include "RecordView.h"

#include "ui/ChildForm.h"

#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSplitter;
class RowSet;
class RowSetModel;
class TFormDM;

namespace gsp {

// The upper list: one row per line of an approved split document, as the record views read.
const RecordDescription& SplitLinesRecord();
// The columns of the split-sale record (an in-memory set), without rows.
void AddSplitSaleColumns(RowSet& record);
// The split-sale record of the split line 'row' of 'splits' (SplitLinesRecord's rows) in place
// of what 'record' held: the split row, then the sales of the batch by date and time, kind
// (the split first at the same instant) and number, with the balance after each.
void BuildSplitSaleRecord(db::Connection& c, const RowSet& splits, int row, RowSet& record);

class TFormGSP_YPCLXSJL_List : public TChildForm {
    Q_OBJECT
public:
    TFormGSP_YPCLXSJL_List(QWidget* owner, TFormDM& dm);
    ~TFormGSP_YPCLXSJL_List() override;

    void btHZClick();
    void btTJClick();
    void DBGridEh1DblClick();
    void tbDC1Click();
    void tbPrint1Click();
    void tbPrintFormat1Click();
    void tbDC2Click();
    void tbPrint2Click();
    void tbPrintFormat2Click();
    void ComboBox_sdChange();
    // The report variables of both prints ("起始日期", "截止日期", "部门").
    std::optional<QVariant> reportValue(const QString& name) const;

    RowSet& splits() { return *splits_; }
    RowSet& record() { return *record_; }
    bool queried() const { return queried_; }

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    QPushButton* btHZ;
    QPushButton* btTJ;
    QPushButton* btExit;
    QLabel* lbSplits;
    QPushButton* tbDC1;
    QPushButton* tbPrint1;
    QPushButton* tbPrintFormat1;
    DataGrid* DBGridEh1;
    QLabel* lbSales;
    QPushButton* tbDC2;
    QPushButton* tbPrint2;
    QPushButton* tbPrintFormat2;
    QSplitter* Splitter1;
    DataGrid* DBGridEh2;

    QString DateFromText;
    QString DateToText;
    QList<QueryCondition> Conditions;  // held from the conditions dialog
    QString FormatFile;  // of the print last made ready; empty: the plain table
    bool PreviewReport = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Empties the split-sale record (the upper cursor moved).
    void clearRecord();
    void lookUpFormat(const QString& shortName);
    void print(const QString& shortName, const QString& title, DataGrid& grid, RowSetModel& model, RowSet& rows);

    TFormDM& dm_;
    std::unique_ptr<RowSet> splits_;
    std::unique_ptr<RowSet> record_;
    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<RowSetModel> splitsModel_;
    std::unique_ptr<RowSetModel> recordModel_;
    bool queried_ = false;
};

}  // namespace gsp
