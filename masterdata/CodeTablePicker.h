// The modal picker that also edits its table: a dialog on the code-table frame's core with the
// choosing keys ("+" anywhere, Enter in a non-empty filter box, a double click while "双击选中"
// is ticked, Up and Down in the filter box), the optional tree and pager, and the close question.
// Its promise: a chosen row is always stored. Choosing a row with unsaved edits saves first
// (silently, with the save's right and checks) and stays open when that save fails, so no code
// that the database lacks reaches a caller.
#pragma once

#include "CodeTable.h"
#include "CodeTableForm.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class DataGrid;
class TFormDM;

namespace masterdata {

class TCodeTablePicker : public QDialog {
    Q_OBJECT
public:
    TCodeTablePicker(QWidget* owner, TFormDM& dm, CodeTableDescription description, QList<FilterField> filterFields = {});
    ~TCodeTablePicker() override;

    CodeTable& table() { return table_; }
    TFormDM& dm() { return dm_; }

    // Builds the tree (tables with one) or opens the list, shapes the grid, puts the initial text
    // into the filter box.
    void start(const QString& initialText = {});

    virtual bool Save(bool silent = false);
    void AddRow();
    void DeleteRow();
    // Takes the current row (saving it first when it is not stored) and closes with OK when the
    // window has a result.
    void Choose();
    // "简拼[&J]": after a question, every row's initials from its name, then the save.
    bool RegenerateInitials();
    // Asks to save first (Yes saves); false when the save failed and the caller should stay.
    bool SaveFirst();
    void RefreshList();
    // Rebuilds the tree (fillTree) and shows the list of its root.
    void BuildTree();

    int currentRow() const;
    void setCurrentRow(int row);

    QString ChosenCode, ChosenName;

    QPushButton* tbSave;
    QPushButton* tbChoice;
    QPushButton* tbJP;
    QPushButton* tbExit;
    QPushButton* nvFirst;
    QPushButton* nvPrior;
    QPushButton* nvNext;
    QPushButton* nvLast;
    QPushButton* nvInsert;
    QPushButton* nvDelete;
    QCheckBox* cbDoubleClick;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QTreeWidget* tv = nullptr;
    DataGrid* DBGridEh1;
    QLineEdit* Edit_PageSize = nullptr;
    QPushButton* btFirstPage = nullptr;
    QPushButton* btPriorPage = nullptr;
    QPushButton* btNextPage = nullptr;
    QPushButton* btLastPage = nullptr;
    QLabel* lbPageTotal = nullptr;

protected:
    QHBoxLayout* toolbar() const { return toolbar_; }
    CodeTableModel* model() const { return model_; }

    // The grid's model (made once the list is open).
    virtual CodeTableModel* makeModel();
    // The save's right: false (after telling the operator) refuses it. By default the right of
    // the window that keeps the rows, when one is named (rowsKeptBy).
    virtual bool mayWrite();
    // Rows are added, changed and deleted with the menu right of the window that keeps them
    // (its item and caption); without it the picker only chooses. Call once the list is open.
    void rowsKeptBy(const QString& menuItem, const QString& caption);
    // The result taken from a stored row (-1: the list is empty); false when it gives none (the
    // window stays).
    virtual bool takeRow(int row);
    // A reopening search condition (chooser windows); live windows filter in memory.
    virtual SqlFilter searchCondition() { return {}; }
    virtual void listOpened() {}
    virtual void currentMoved(int /*row*/) {}
    // The tree of the window's categories, and a clicked node's children.
    virtual void fillTree();
    virtual void loadChildren(QTreeWidgetItem* item);
    // Whether pending edits are offered for saving before a reload; false drops them.
    virtual bool mayAskToSave() { return true; }
    // The page size's settings section (empty: no paging) and the cap when ForcePage is on.
    QString pagingSection;
    int pageCap = 0;
    QString closeQuestion = QStringLiteral("数据还没有保存，您确信要退出吗？");
    QString treeRootText;
    QString treeRootCode = QStringLiteral("%");

    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPager();

private:
    QString keeperItem_, keeperCaption_;  // the window whose right writes the rows
    void nodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void filterTextChanged(const QString& text);
    void filterEntered();
    void toPage(int page);

    TFormDM& dm_;
    CodeTable table_;
    QList<FilterField> filterFields_;
    CodeTableModel* model_ = nullptr;
    QHBoxLayout* toolbar_;
    bool switching_ = false;
};

}  // namespace masterdata
