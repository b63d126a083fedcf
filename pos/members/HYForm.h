// The member register "VIP会员管理": members (partners of kind 3) listed by category and page,
// found by search, department, birthday and the kept query condition, edited in the list and
// saved together; the member actions (card issue, top-up, points redemption, card list,
// consumption history) start from the current row. The rules of a member row and the list's
// condition are plain functions below, so a test reaches them without the window.
#pragma once

#include "db/RowSet.h"
#include "session/Rights.h"
#include "ui/ChildForm.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormDM;
struct PendingMessage;

namespace members {

// What the list shows: enabled members of the category, the department (a code prefix, or "%":
// all, kept to the operator's departments when limited), one birthday day, the search and the
// kept query condition.
struct MemberListQuery {
    QString category;       // "%" the root
    QString dept = QStringLiteral("%");
    SqlFilter permittedDepts;  // the operator's departments on LLBM (empty: not limited)
    bool birthday = false;
    QDate birthdayDay;
    SqlFilter search;
    SqlFilter kept;
};
SqlFilter MemberListCondition(const db::Dialect& d, const MemberListQuery& q);

// The page size a stored one becomes: with ForcePage, 0 or one above the cap is the cap.
int MemberPageSize(int stored, bool forcePage, int cap);

// After an edit of column on the row: SYJF = LJJF - DXJF, CARD_YE = CARD_CZ - CARD_XF, a level
// copies its price, discount and flags (BM_HYJB, code matched in any case), a name its initials.
void MemberEdited(db::Connection& c, RowSet& rows, int row, const QString& column);

// A new member's values: the code after lastCode within the category (empty when none can be
// made), the category, the sex and level of the row last shown, the operator's department.
struct NewMember {
    QString category, lastCode, sex, level, dept;
    QDate today;
};
void SetNewMemberValues(db::Connection& c, RowSet& rows, int row, const NewMember& m);
// A row an import appended: the category (not the root nor an unclassified node), kind 3, enabled.
void MarkImportedMember(db::Connection& c, RowSet& rows, int row, const QString& category);

// Why the member may not be deleted (the message kept in refusal): its balances do not add up to
// zero, or its code is used in a document. False when it may go.
bool MemberDeleteRefused(db::Connection& c, const QString& code, PendingMessage& refusal);

// The first row without 类别 or 编码 (编码 named when both are missing): -1 when all are filled.
int FirstIncompleteMember(const RowSet& rows, QString& label);

}  // namespace members

class MemberModel;

class TFormHY : public TChildForm {
    Q_OBJECT
public:
    TFormHY(QWidget* owner, TFormDM& dm);
    // A named variant: the name is the layout key and the settings section; not a tab, it is
    // part of the dialog that hosts it.
    TFormHY(QWidget* owner, TFormDM& dm, const QString& name, bool asTab);
    ~TFormHY() override;

    // 汇总 and every reload: the rights, the save question, the condition, the page.
    void tbHZClick();
    bool tbSaveClick();
    void tbImportClick();
    void tbExcelClick();
    void tbPrintClick();
    void tbBLClick();
    void tbTJClick();
    void tbCard_SaleClick();
    void tbCZClick();
    void tbDFClick();
    void tbCard_ListClick();
    void AddMember();
    void DeleteMember();
    void GridDoubleClick();
    void toPage(int page);

    RowSet& Rows() { return rows_; }
    int currentRow() const;
    void setCurrentRow(int row);
    QString Category() const { return category_; }
    int PageSize() const { return pageSize_; }
    int PageNo() const { return pageNo_; }
    int PageCount() const { return pageCount_; }
    int RecordCount() const { return recordCount_; }
    const SqlFilter& KeptCondition() const { return kept_; }

    QPushButton *tbSave, *tbImport, *tbExcel, *tbPrint, *tbBL, *tbTJ, *tbHZ, *tbCard_Sale, *tbCZ, *tbDF, *tbCard_List,
        *tbExit;
    QToolButton *nvFirst, *nvPrior, *nvNext, *nvLast, *nvInsert, *nvDelete;
    QTreeWidget* tv_lb;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QComboBox* DBLookupComboboxEh_BM;
    QCheckBox* CheckBox_Birthday;
    QLineEdit* Edit_Birthdy_Alert_Dates;
    QCheckBox* CheckBox_Sum;
    QLineEdit* Edit_PageSize;
    QPushButton *btFirstPage, *btPriorPage, *btNextPage, *btLastPage;
    QLabel* lbPageTotal;
    DataGrid* DBGridEh1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree();
    void nodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void nodeClicked(QTreeWidgetItem* item);
    void shapeGrid();
    void rowMoved(int row);
    void openForMember(const QString& className, const QString& right, const QString& caption);
    QString currentCode() const;
    QString chosenDept() const;
    void requestClose();

    bool hosted_ = false;
    TFormDM& dm_;
    RowSet rows_;
    RowSet depts_;
    MemberModel* model_ = nullptr;
    QHash<QString, QString> levelNames_;
    QHash<QString, QString> deptNames_;
    QString category_;
    QString lastSex_, lastLevel_, defaultLevel_;
    SqlFilter kept_;
    int pageSize_ = 0, pageNo_ = 1, pageCount_ = 0, recordCount_ = 0;
    bool loading_ = false;
};

// The same member register at the till (key 5 of the launcher), modal: layout and page size under
// "FormHY_POS"; closing asks about unsaved edits as the register does.
class TFormHY_POS : public QDialog {
    Q_OBJECT
public:
    TFormHY_POS(QWidget* owner, TFormDM& dm);
    ~TFormHY_POS() override;
    TFormHY& form() { return *form_; }
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormHY* form_;
};

// Registers TFormHY (the back office's tab) and TFormHY_POS (the till's dialog).
void RegisterMembersWindow();
