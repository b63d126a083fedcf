// 温湿度记录表: the monthly temperature and humidity sheet of a department, one row a day with a
// morning and an afternoon block, generated when the month is first shown, edited in its grid and
// saved whole.
//
// What it promises: a month is saved in one transaction or not at all, and a failed save keeps
// every entry for another try. Two workstations that generated the same month cannot both store
// it: the save takes the department's row for update and counts the month again, and a month
// stored meanwhile refuses the save (MonthTaken) instead of adding a second set of day rows. A
// delete removes exactly the month shown, in one transaction.
#pragma once

#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/ChildForm.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class DataGrid;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class TFormDM;

namespace gsp {

// The month a sheet shows: year, month and department.
struct SheetMonth {
    int year = 0;
    int month = 0;
    QString department;
    bool shown() const { return year > 0 && month > 0; }
};

// The month was stored by another workstation while this one held it generated.
class MonthTaken : public db::DbError {
public:
    MonthTaken();
};

class MonthSheet {
public:
    explicit MonthSheet(db::Connection& c);
    RowSet& rows() { return rows_; }
    const SheetMonth& month() const { return month_; }
    // The stored rows of the month by day; none stored: its day rows (28 to 31) as pending new
    // rows with every measure "F". Pending changes are dropped. True when it generated the rows.
    bool Load(const SheetMonth& month);
    // No month: the sheet's columns and no row (what it holds before the first Load, after a failed
    // one and after a delete).
    void Clear();
    // Every pending change in one transaction (see the header); throws MonthTaken, ValueOutOfRange
    // or db::DbError after the rollback, the entries kept.
    void Save();
    // The stored rows of the month shown, in one transaction, then no month; db::DbError after the
    // rollback, the rows kept.
    void Delete();
    // A value entered into a column of a block: the block's recorder takes the name when it is
    // empty. The recorder columns themselves fill nothing. True when it filled one.
    static bool FillRecorder(RowSet& rows, int row, const QString& column, const QString& name);

private:
    db::Connection& c_;
    RowSet rows_;
    SheetMonth month_;
};

class TFormGSP_WSDJLB_List : public TChildForm {
    Q_OBJECT
public:
    TFormGSP_WSDJLB_List(QWidget* owner, TFormDM& dm);
    ~TFormGSP_WSDJLB_List() override;

    void tbHZClick();
    void tbSaveClick();
    void tbDeleteClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbSZBLClick();
    // The report variables ("年度", "月份", "部门").
    std::optional<QVariant> reportValue(const QString& name) const;
    MonthSheet& sheet() { return sheet_; }
    int selectedMonth() const;  // 1 to 12

    QPushButton* tbHZ;
    QPushButton* tbSave;
    QPushButton* tbDelete;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbPrintFormat;
    QPushButton* tbSZBL;
    QPushButton* tbExit;
    QComboBox* ComboBox1;
    QGroupBox* RadioGroup1;
    QButtonGroup* months;
    QComboBox* DBLookupComboboxEh_BM;
    DataGrid* DBGridEh1;

    QString SheetYear;   // of the last 汇总
    QString SheetMonthText;
    QString FormatFile;
    bool PreviewReport = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpColumns();
    void lookUpFormat();
    // The department and year boxes as 汇总 and 删除 need them; false after the message.
    bool selectionsGiven();

    TFormDM& dm_;
    MonthSheet sheet_;
    RowSet departments_;
    std::unique_ptr<RowSetModel> model_;
};

}  // namespace gsp
