// The window of a code table: toolbar, navigator, category tree, grid over the table's row set,
// filter box and pager, with the node-switch and close questions. A window of a particular table
// gives its description and hooks, adds its own buttons, then calls start().
#pragma once

#include "CodeTable.h"

#include "ui/ChildForm.h"
#include "session/SystemSettings.h"
#include "db/RowSet.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class DataGrid;
class TFormDM;

namespace masterdata {

// How the window shows the table, besides what the frame's core needs.
struct CodeTableLook {
    // The operator's column layout (and the "表栏[&B]" button) instead of fixed formats.
    bool operatorLayout = false;
    QString extraCostColumns;  // "[MLL]" …: hidden with the cost columns
    QStringList shownColumns;  // columns visible at first (empty: all but FL and CC)
    QStringList checkColumns{QStringLiteral("QY_FLAG")};  // "T"/"F" shown as check boxes
    QStringList readOnlyColumns;
    QHash<QString, QString> titles;  // grid titles over the catalogue's ("Top|Sub"; display columns)
    // Shown masked in the grid and left out of export and print (the stored value as typed).
    QStringList secretColumns;
    bool greyDisabled = false;  // rows whose QY_FLAG is not "T" drawn grey
    int frozenColumns = 0;
    bool treeExtras = false;  // the medicines' uncategorised and command nodes
    int printPaper = 9;       // Windows paper code of the list's print (9 A4, 8 A3)
    // The system option that caps the stored page size when ForcePage is set.
    int SystemSettings::*forcedPageSize = &SystemSettings::PageSize1;
    bool asTab = true;  // false: the frame is the body of a modal dialog
};

// The pager under a paged list: page size box, first/prior/next/last and the count label.
struct CodeTablePager {
    QLineEdit* size = nullptr;
    QPushButton* first = nullptr;
    QPushButton* prior = nullptr;
    QPushButton* next = nullptr;
    QPushButton* last = nullptr;
    QLabel* total = nullptr;
    QHBoxLayout* layout = nullptr;
    static CodeTablePager Make(QWidget* parent);
    void show(const CodeTable& table) const;
    // The size box (a typed size, 0 when it is no number) and the four buttons go to a page
    // through toPage once saveFirst lets them.
    void connectTo(QObject* context, CodeTable& table, std::function<bool()> saveFirst,
                   std::function<void(int)> toPage) const;
};

// What the code-table windows (the tab window and the modal picker) do alike over their grid.
// The current row (the first when the grid has none, -1 for an empty list).
int CurrentTableRow(const DataGrid& grid, const CodeTable& table);
void SetCurrentTableRow(DataGrid& grid, const CodeTable& table, int row);
// The toolbar's add and delete: the refusal shown, or the grid on the row.
void AddTableRow(QWidget* owner, DataGrid& grid, CodeTable& table);
void DeleteTableRow(QWidget* owner, DataGrid& grid, CodeTable& table);
// The save with its messages ("保存成功！" only when not silent), the grid on the failing row or
// back on the row that was current. True when saved.
bool SaveTable(QWidget* owner, DataGrid& grid, CodeTable& table, bool silent = false);
// "数据没有保存，现在保存吗？": Yes runs save; false when that save failed (the caller stays).
bool AskSaveFirst(QWidget* owner, const CodeTable& table, const std::function<bool()>& save);
// A change of the filter text: a live filter applies at once (applyLive), a chooser's search
// requeries (refresh) only while the list is not paged.
void FilterTextChanged(const CodeTable& table, const std::function<void()>& applyLive,
                       const std::function<void()>& refresh);
// Enter in the filter box: a paged chooser's search requeries (true); otherwise false.
bool FilterEntered(const CodeTable& table, const std::function<void()>& refresh);

// Column titles from the set's catalogue (GG_TB_MX.SM) by upper-case column name, "Top|Sub" where
// a title has two levels.
QHash<QString, QString> CatalogueTitles(db::Connection& c, const db::Name& table);

// The grid's shown rows and columns to a workbook titled as given (黑体, 18), with the columns'
// decimals: the export of a list window.
void ExportGridToExcel(QWidget* owner, DataGrid& grid, const QString& title);

// Shows only the listed columns of the grid, titled as given (read-only when asked); the caller
// applies the columns.
void ShowGridColumns(DataGrid& grid, const QList<QPair<QString, QString>>& shown, bool readOnly);

// The grid's model: edits go through the code table (code check, pinyin).
class CodeTableModel : public RowSetModel {
    Q_OBJECT
public:
    CodeTableModel(CodeTable& table, QWidget* owner, bool greyDisabled);
    void setSecretColumn(int column) { secret_ << column; }
    bool isSecretColumn(int column) const { return secret_.contains(column); }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    CodeTable& table_;
    QWidget* owner_;
    bool grey_;
    QList<int> secret_;
};

class TCodeTableForm : public TChildForm {
    Q_OBJECT
public:
    TCodeTableForm(QWidget* owner, TFormDM& dm, CodeTableDescription description, CodeTableLook look,
                   CodeTableHooks hooks = {});

    CodeTable& table() { return table_; }
    TFormDM& dm() { return dm_; }

    // Opens the list (flat windows) or builds the tree and selects its root; shapes the grid.
    void start();

    // The toolbar's actions.
    virtual bool Save();
    void AddRow();
    void DeleteRow();
    void Export();
    void Print();
    // Asks to save pending changes first (Yes saves); false when the answer was Yes and the save
    // failed: the caller then stays where it is.
    bool SaveFirst();
    // A new page, filter or condition: SaveFirst, then reopen (from page 1 unless samePage).
    void RefreshList(bool samePage = false);
    // Rebuilds the tree (category and item windows) and selects its root.
    void BuildTree();

    int currentRow() const;
    void setCurrentRow(int row);

    QPushButton* tbSave;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbBL = nullptr;
    QPushButton* tbExit;
    QPushButton* nvFirst;
    QPushButton* nvPrior;
    QPushButton* nvNext;
    QPushButton* nvLast;
    QPushButton* nvInsert;
    QPushButton* nvDelete;
    QTreeWidget* tv = nullptr;
    DataGrid* DBGridEh1;
    QLabel* lbFilter = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QLineEdit* Edit_PageSize = nullptr;
    QPushButton* btFirstPage = nullptr;
    QPushButton* btPriorPage = nullptr;
    QPushButton* btNextPage = nullptr;
    QPushButton* btLastPage = nullptr;
    QLabel* lbPageTotal = nullptr;

protected:
    // Places for a window's own controls: after the toolbar's buttons, above the grid (beside
    // the filter) and under the grid.
    QHBoxLayout* toolbar() const { return toolbar_; }
    QHBoxLayout* filterBar() const { return filterBar_; }
    QVBoxLayout* bottom() const { return bottom_; }

    // The chooser's condition for the search field and text (chooser windows).
    virtual SqlFilter searchCondition() { return {}; }
    // After the list was reopened, and after the grid's layout changed.
    virtual void listOpened() {}
    virtual void layoutChanged() {}
    // After a successful save.
    virtual void saved() {}
    // The title of the list's export and print (default: the caption).
    virtual QString listTitle() const { return windowTitle(); }
    // Category windows after a save: the selected node's children read again from the table.
    virtual void reloadChildren();
    // A tree node was clicked (before the frame loads its children): true when handled.
    virtual bool nodeClicked(QTreeWidgetItem* item) { return false; }
    // A node that is a command, not a list (the switch is not made): "新增类别" and "刷新列表".
    virtual bool isCommandNode(QTreeWidgetItem* item) const;
    // Runs a command node after its question: "新增类别" opens the category window of the class
    // (made by make when none is open), "刷新列表" rebuilds the tree. False for other nodes.
    bool runCommandNode(QTreeWidgetItem* item, const QString& categoryClass, const std::function<QWidget*()>& make);
    // Fills the tree with its root selected (BuildTree switches the list to it afterwards).
    virtual void fillTree();
    // Whether pending changes may be offered for saving before a reload; false drops them.
    virtual bool mayAskToSave() { return true; }
    // The grid's current row changed (also after a reopen): -1 when there is none.
    virtual void currentMoved(int row) {}

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shapeGrid();
    void nodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // The tree's table was saved elsewhere: the tree is read again, on the node it showed.
    void followTreeTable();
    void showPager();
    void toPage(int page);
    void filterTextChanged(const QString& text);
    void filterEntered();

    TFormDM& dm_;
    CodeTable table_;
    CodeTableLook look_;
    CodeTableModel* model_ = nullptr;
    QHBoxLayout* toolbar_;
    QHBoxLayout* filterBar_;
    QVBoxLayout* bottom_;
    bool switching_ = false;
    bool announcing_ = false;  // while its own save is told to the other windows
};

// The window of one class as a tab of the main window: the existing one brought forward, or a new
// one made by make.
QWidget* ShowSingleChild(const QString& objectName, const std::function<QWidget*()>& make);

}  // namespace masterdata
