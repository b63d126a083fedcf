// The windows of the insurance code tables: the divisions (BM_XZQH) as a tree with the chosen
// node's children in a grid, a single tab of the main window; the medical types (BM_YLLB) and
// clearing institutions (BM_QSJG) as flat code tables in modal dialogs. Each keeps its edits
// until 保存 writes them in one transaction.
#pragma once

#include "NationDivisions.h"

#include "CodeTableDialog.h"
#include "ui/ChildForm.h"

class DataGrid;
class IdTreeEditor;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormDM;

namespace nation {
masterdata::CodeTableDescription MedicalTypeDescription();
masterdata::CodeTableDescription ClearingInstitutionDescription();
}  // namespace nation

class TFormYB_XZQH : public TChildForm {
    Q_OBJECT
public:
    TFormYB_XZQH(QWidget* owner, TFormDM& dm);

    nation::DivisionTable& table() { return table_; }

    // True when saved (the node's children in the tree read again).
    bool tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    void tbExitClick() { close(); }

    QTreeWidget* tv_lb;
    DataGrid* DBGridEh1;
    QPushButton* tbSave;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbExit;
    QPushButton* nvFirst;
    QPushButton* nvPrior;
    QPushButton* nvNext;
    QPushButton* nvLast;
    QPushButton* nvInsert;
    QPushButton* nvDelete;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormDM& dm_;
    nation::DivisionTable table_;
    IdTreeEditor* editor_ = nullptr;
};

class TFormYB_YLLB : public masterdata::TCodeTableDialog {
    Q_OBJECT
public:
    TFormYB_YLLB(QWidget* owner, TFormDM& dm);
};

class TFormYB_QSJG : public masterdata::TCodeTableDialog {
    Q_OBJECT
public:
    TFormYB_QSJG(QWidget* owner, TFormDM& dm);
};

namespace nation {
// The division window of the main window: the open one brought forward, or a new tab.
QWidget* ShowXZQH(QWidget* owner);
}  // namespace nation

// Registers the three windows, and the division window under the menu's "TYB_Nation.ShowXZQH".
void RegisterNationalCodeTableWindows();
