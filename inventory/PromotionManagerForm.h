// The promotion management (赠品促销管理): a tab that binds medicines to the gift schemes of one
// department ("全部": every department's schemes, "ALL") and shows the margin a single-item scheme
// leaves on each. It lists the medicines of a category bound to the chosen scheme (tab 1) or not
// (tab 2), filtered in memory and by three price conditions; a double click, or "all at once",
// changes the bindings at once, each change in one transaction. It opens the scheme editor and
// the storewide discount.
#pragma once

#include "ui/ChildForm.h"

#include <array>
#include <memory>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class RowSet;
class RowSetModel;
class TFormDM;

namespace inventory {

class TFormZpcxManager : public TChildForm {
    Q_OBJECT
public:
    TFormZpcxManager(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormZpcxManager() override;

    void DepartmentChosen(const QString& code);
    void SchemeChosen(const QString& code);
    void TCChange(int index);
    void CategoryChosen(QTreeWidgetItem* node);
    // Builds the list: the scheme's medicines of the category (tab 0) or the others (tab 1).
    void btHZClick();
    // The medicine of the row added to the scheme or taken out of it, after its question.
    void DBGridEh1DblClick(int row);
    // Every listed medicine at once, after its question.
    void btAddOrMoveAllClick();
    void btModifyClick();
    void btAllClick();

    RowSet& medicines() { return *medicines_; }
    RowSet& schemes() { return *schemes_; }

    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* DBLookupComboboxEh_FA;
    QTreeWidget* tv_lb;
    QTabBar* TC;
    QWidget* Panel_TJ;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    std::array<QComboBox*, 3> ComboBox_JG{};
    std::array<QLineEdit*, 3> Edit_JG{};
    QPushButton* btHZ;
    QPushButton* btAddOrMoveAll;
    QPushButton* btModify;
    QPushButton* btAll;
    QPushButton* btExit;
    DataGrid* DBGridEh1;

    QString DeptCode;
    QString SchemeCode;
    QString CategoryCode;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadSchemes();
    void openList(const QString& scheme, bool bound);
    void applyFilter();
    void computeMargins();
    void shapeGrid();
    bool change(const QStringList& codes);
    TFormDM& dm_;
    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<RowSet> schemes_;
    std::unique_ptr<RowSet> medicines_;
    RowSetModel* model_;
    bool listed_ = false;  // a scheme's list, not the empty one
};

}  // namespace inventory
