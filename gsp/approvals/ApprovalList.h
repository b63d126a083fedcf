// The list tab of an approval register (first-time medicines, suppliers, purchasers): one row per
// medicine or partner, a category tree, the approval-state buttons 全部/已审核/待审核, a filter of
// the rows held (过滤(F1)), and 新增/编辑/导出/打印 under the approval kind's rights. Driven by an
// ApprovalListDescription; the sheet it opens is the description's.
#pragma once

#include "RegisterFrame.h"  // RegisterColumn

#include "print/TablePrint.h"
#include "ui/ChildForm.h"

#include <QDialog>

#include <functional>
#include <memory>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;
class QTreeWidget;
class RowSetModel;
class TFormDM;

namespace gsp {

struct ApprovalListDescription {
    QString name;     // the component name and layout key: "FormGSP_FirstMedicine_List"
    QString caption;  // "首营品种审批记录"
    QString kind;     // the rights of 新增, 导出, 打印: "SYPZSPB"; empty: none asked
    QString key;      // the row's key column: "YPBM"
    // The select of the rows with its joins and fixed conditions ("... where F.YPBM=Y.BM"); the
    // category, the state and the order are added to it.
    QString select;
    QString categoryColumn;  // "Y.LB": the tree node's code and its sub-categories
    QString approverColumn = QStringLiteral("F.SHR");
    QString orderBy;  // "Y.BM"
    QList<RegisterColumn> columns;
    QStringList startsWith;  // the filter: a row whose column starts with the text …
    QStringList contains;    // … or whose column contains it
    db::Name tree;           // "BM_YPLB"
    QString treeRoot;        // "药品类别"
    // A partner list: the tree is the partner categories of this kind (root "*"), not `tree`.
    int partnerKind = 0;
    // The partner's department column ("W.LLBM"): the list then has the department box, "%" 全部
    // standing for the operator's permitted departments. Empty: no box.
    QString departmentColumn;
    // false: a list of records without approval (no state buttons, no state column).
    bool approvalStates = true;
    int printOrientation = 0;  // 0 portrait, 1 landscape
    // The sheet of a row (code) or of a new one (empty code), run modally by the list.
    std::function<QDialog*(QWidget* owner, TFormDM& dm, const QString& code)> makeSheet;
};

class TApprovalListForm : public TChildForm {
    Q_OBJECT
public:
    TApprovalListForm(QWidget* owner, TFormDM& dm, const ApprovalListDescription& d);
    ~TApprovalListForm() override;

    void tbHZClick();
    void tbAddClick();
    void tbEditClick();
    void tbDCClick();
    void tbPrintClick();
    void Edit_FilterContentChange();
    RowSet& rows() { return rows_; }
    int currentRow() const;
    void setCurrentRow(int row);
    QString category() const { return category_; }
    const TablePrintOptions& printOptions() const { return printOptions_; }

    QPushButton* tbHZ;
    QPushButton* tbAdd;
    QPushButton* tbEdit;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbSZBL;
    QPushButton* tbExit;
    QComboBox* DBLookupComboboxEh_BM = nullptr;  // only with a department column
    QRadioButton* rb0;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QLineEdit* Edit_FilterContent;
    QTreeWidget* tv_lb;
    QToolBar* DBNavigator1;  // first, prior, next, last
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runSheet(const QString& code);

    TFormDM& dm_;
    const ApprovalListDescription& d_;
    RowSet rows_;
    RowSet departments_;
    std::unique_ptr<RowSetModel> model_;
    TablePrintOptions printOptions_;
    QString category_ = QStringLiteral("%");
};

}  // namespace gsp
