// The two windows of every GSP register, driven by its description (RegisterFrame.h): the list
// tab TFormGSP_<X>_List (period, department, conditions, add, edit, delete, export, print,
// format, columns) and the modal edit window TFormGSP_<X>_Add of one row (load, defaults,
// medicine lookup, 上移/下移, checks, save in one transaction, close question).
#pragma once

#include "RegisterFrame.h"

#include "print/TablePrint.h"
#include "ui/ChildForm.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DataGrid;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolBar;
class RowSetModel;
class TFormDM;

namespace gsp {

// A register's print: the plain table of the columns, or the GSP print format of the short name
// when one is set up (formatFile not empty) over the datasets "DATA" (the columns) and "SQL_ZB"
// (the rows) with the window's variables; "打印完成！" after a print that was not previewed.
// Without the cost right "SQL_ZB" carries none of the cost columns (kCostColumns and costFields);
// it never carries the fields named in 'unprinted'.
void PrintRegisterTable(TFormDM& dm, QWidget* owner, const QString& shortName, const QString& formatFile,
                        const TablePrintOptions& options, const QAbstractItemModel& model,
                        const QList<TablePrintColumn>& columns, RowSet& rows,
                        std::function<std::optional<QVariant>(const QString&)> variables,
                        const QString& costFields = {}, const QStringList& unprinted = {});

// A register's Excel export under the window's title (or the title given): the 'leading' model
// columns, then those its grid shows, with the grid's decimals; never a field named in 'unexported'.
void ExportRegisterTable(QWidget* owner, DataGrid& grid, const QAbstractItemModel& model, const QList<int>& leading = {},
                         const QStringList& unexported = {}, const QString& title = {},
                         const QList<int>& trailing = {});
// Pieces the GSP list tabs share (this frame's and the approval registers').
QPushButton* ListToolButton(QWidget* parent, QHBoxLayout* bar, const QString& caption);
// The grid's current row, else the first when it has rows; -1 without rows.
int ListCurrentRow(const DataGrid& grid, int rows);
// Moves to the row's first visible column (nothing for a row out of range).
void ListSetCurrentRow(DataGrid& grid, int row, int rows);
// The columns' titles, widths (in characters) and visibility on the grid; the others hidden and
// every column read-only.
void ShowListColumns(DataGrid& grid, const QList<RegisterColumn>& columns);
// The record navigator over a grid's rows: 首行, 上行, 下行, 尾行 (the current column kept), and
// 增加 and 删除 when given (they refresh the grid themselves). Its actions are named navFirst,
// navPrior, navNext, navLast, navInsert and navDelete.
QToolBar* GridNavigator(QWidget* parent, DataGrid& grid, const QString& name, std::function<void()> insert = {},
                        std::function<void()> remove = {});

// A key pressed on a register's child window outside its grid: Enter moves on to the next control
// and Esc closes nothing. True when the key was used.
bool RegisterWindowKey(QWidget* window, QKeyEvent* event);

// The rows an edit window steps through with 上移 and 下移 and whose current row it opens on: a
// list's, or a ledger's sub-grid's.
class RegisterRows {
public:
    virtual ~RegisterRows() = default;
    virtual int currentRow() const = 0;
    virtual RowSet& rows() = 0;
    virtual void setCurrentRow(int row) = 0;
};

class TRegisterListForm : public TChildForm, public RegisterRows {
    Q_OBJECT
public:
    TRegisterListForm(QWidget* owner, TFormDM& dm, const RegisterDescription& d);
    ~TRegisterListForm() override;

    void tbHZClick();
    void tbTJClick();
    void tbAddClick();
    void tbEditClick();
    void tbDeleteClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbSZBLClick();
    void ComboBox_sdChange();
    // The typed filter over the fetched rows (nothing before the first 汇总).
    void Edit_FilterContentChange();

    const RegisterDescription& description() const { return d_; }
    TFormDM& dm() const { return dm_; }
    RowSet& rows() override { return rows_; }
    bool queried() const { return queried_; }
    int currentRow() const override;
    void setCurrentRow(int row) override;
    // A register's own box on the period bar, after the department box.
    void addToPeriodBar(QWidget* w);
    // The report variables the window answers ("起始日期", "截止日期", "部门").
    std::optional<QVariant> reportValue(const QString& name) const;
    // The edit window over the list's current row (parent) or a new row (nullptr); the caller
    // shows it modally. Made through the description's class (the registry's factory).
    QDialog* CreateEdit(TRegisterListForm* parent);

    QPushButton* tbHZ;
    QPushButton* tbTJ;
    QPushButton* tbAdd;
    QPushButton* tbEdit;
    QPushButton* tbDelete;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbPrintFormat;
    QPushButton* tbSZBL;
    QPushButton* tbExit;
    QLabel* lbDate;
    QLabel* lbDepartment;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboboxEh_BM;
    DataGrid* DBGridEh1;
    // The filter box and the navigator of a register with filter columns; null otherwise.
    QLineEdit* Edit_FilterContent = nullptr;
    QToolBar* DBNavigator1 = nullptr;

    QString FormatFile;  // the GSP print format's file; empty: the plain table print
    bool PreviewReport = false;
    QString DateFromText;
    QString DateToText;
    QList<QueryCondition> Conditions;  // held from the conditions dialog
    QString CurrentId;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Fields of the rows that no print or export may carry, whatever the grid shows. The frame's
    // hidden columns are fetched for a print format and stay in its rows: none by default.
    virtual QStringList unprintedFields() const { return {}; }
    // The model columns of the list fields without grid columns, which export and print carry.
    QList<int> listOnlyColumns() const;

private:
    void lookUpFormat();
    void showColumns();
    void applyFilter();
    bool hasRows() const { return queried_ && rows_.count() > 0; }

    QHBoxLayout* periodBar_ = nullptr;

    TFormDM& dm_;
    const RegisterDescription& d_;
    RowSet rows_;
    RowSet departments_;
    std::unique_ptr<RowSetModel> model_;
    bool queried_ = false;
};

class TRegisterEditForm : public QDialog {
    Q_OBJECT
public:
    // parent: the rows whose current row is edited (and stepped through), or nullptr for a new
    // row. owner: the window it stands over (the main window, or none).
    TRegisterEditForm(QWidget* owner, TFormDM& dm, const RegisterDescription& d, RegisterRows* parent);
    ~TRegisterEditForm() override;

    void LoadRecord(qint64 id);
    // The medicine lookup of a text: typed into the code edit, or the picker's exact code.
    void LookupDrug(const QString& text, bool typed);
    // Stock entry of a medicine: mode 1 from the stock picker, 2 typed, 3 generation (no message).
    // False when the department holds no stock of it ("该药品在库存中不存在！").
    bool AddYP(const QString& drugCode, int mode);
    void btPriorClick();
    void btNextClick();
    void btChoiceClick();
    void btSaveClick();
    void DBLookupComboboxEh_BMKeyValueChanged();

    const RegisterDescription& description() const { return d_; }
    RegisterRecord& record() { return record_; }
    // The row is being edited (from its load or a change until it is saved): closing asks.
    bool editing() const { return editing_; }
    // The control of a column (an edit, combo or picker), null when the window has none.
    QWidget* control(const QString& column) const { return controls_.value(column.toUpper()); }
    QLineEdit* edit(const QString& column) const;
    QDateEdit* picker(const QString& column) const;
    // The time picker of a date-and-time column, null when the column has none.
    QTimeEdit* timePicker(const QString& column) const { return times_.value(column.toUpper()); }
    // Puts the row's values into the controls (after a load, a lookup, an extra's change).
    void showRow();
    // The row counts as edited (a change an extra made): closing asks until it is saved.
    void markChanged() { editing_ = true; }

    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QLineEdit* Edit_BMMC = nullptr;
    QPushButton* btChoice = nullptr;
    QPushButton* btPrior;
    QPushButton* btNext;
    QPushButton* btSave;
    QPushButton* btExit;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void step(const QString& direction);
    // The fields in tab order: the controls, the buttons, then the controls tabbed after them.
    void orderTabs();
    // Text typed into the medicine code edit and not yet looked up.
    void postMedicineCode();
    void changed() { markChanged(); }
    // The box onto the department key without writing it; false when the box does not list it.
    bool showDepartment(const QString& code);

    TFormDM& dm_;
    const RegisterDescription& d_;
    RegisterRows* parent_;
    RegisterRecord record_;
    RowSet departments_;
    QHash<QString, QWidget*> controls_;  // by upper-case column
    QHash<QString, QTimeEdit*> times_;   // the time pickers of date-and-time columns
    QHash<QString, std::shared_ptr<RowSet>> lookups_;  // the rows behind the lookup boxes
    QLineEdit* medicineEdit_ = nullptr;
    bool editing_ = false;
    bool showing_ = false;  // controls being filled from the row: not a user's change
    bool seeAll_ = false;   // SEE_ALL_YP: hidden medicines offered in stock entry
};

// A register's own window classes (TFormGSP_<X>_List and _Add), made by the frame's factories.
template <class List, class Edit>
void UseWindowClasses(RegisterDescription& d)
{
    d.makeList = [](QWidget* owner, TFormDM& dm) -> TRegisterListForm* { return new List(owner, dm); };
    d.makeEdit = [](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> TRegisterEditForm* {
        return new Edit(owner, dm, parent);
    };
}

}  // namespace gsp
