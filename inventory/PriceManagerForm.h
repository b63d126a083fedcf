// The price management (定价管理): a tab that sets the sale prices of many medicines at once, for
// the medicine master ("全部") or as one department's price list. The list is a category's
// medicines under three price conditions and the sales class, filtered in memory; prices are typed
// in the grid or derived from a base price by a percentage per column (调价), and saved together.
// Reloading (another category or department, 汇总) drops pending edits without asking. The rules
// live in PriceManager.
#pragma once

#include "ui/ChildForm.h"

#include <array>
#include <memory>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RowSet;
class RowSetModel;
class TFormDM;

namespace inventory {

class TFormPriceManager : public TChildForm {
    Q_OBJECT
public:
    TFormPriceManager(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormPriceManager() override;

    void btSumClick();
    void btAdjustClick();
    void btSaveClick();
    void spClearClick();
    void btColumnClick();
    void DepartmentChosen();
    // The chosen department's code ("%" for all).
    QString departmentCode() const;

    RowSet& medicines() { return *medicines_; }

    QTreeWidget* tv_lb;
    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QComboBox* ComboBox_YXFL;
    std::array<QComboBox*, 3> ComboBox_JG{};
    std::array<QLineEdit*, 3> Edit_JG{};
    QComboBox* ComboBox_JZJ;
    std::array<QLineEdit*, 8> Edit_Percent{};  // Edit_PFJ, Edit_LSJ, Edit_HYJ, Edit_P1 .. Edit_P5
    QPushButton* spClear;
    QPushButton* btSum;
    QPushButton* btAdjust;
    QPushButton* btSave;
    QPushButton* btColumn;
    QPushButton* btExit;
    DataGrid* DBGridEh1;

    QString CategoryCode;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void shapeGrid();
    void applyFilter();
    TFormDM& dm_;
    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<RowSet> medicines_;
    RowSetModel* model_;
};

}  // namespace inventory
