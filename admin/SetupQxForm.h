// The rights editor: the four rights texts of an employee (BM_YG) or of a permission group
// (BM_QXZ), the employee's group, and the push of a group's rights into its members.
#pragma once

#include "ui/ChildForm.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFormDM;
class TMyTreeView;
namespace db {
class Connection;
}

namespace RightsEditing {

struct DocumentKind {
    QString DJLX;
    QString DJMC;
};
// The kinds of the document grid: GG_TB_ZB rows with a BillName (first three letters of the
// table), then the ten fixed kinds.
QList<DocumentKind> DocumentKinds(db::Connection& c);
// The front-desk functions offered under "前台" (POS): key and text.
const QList<QPair<QString, QString>>& FrontDeskKeys();
// Writes the group's stored texts (QX_CD, QX_DJ, QX_QT, and QX_BM too with departments) into
// every employee whose QXZ is the group, in one transaction. Returns the employees changed.
int PushGroupRights(db::Connection& c, const QString& group, bool withDepartments);
// The logged-in operator's rights read again, with the flags that follow from them.
void ReloadOperatorRights(TFormDM& dm);

}  // namespace RightsEditing

class TFormSetupQX : public TChildForm {
    Q_OBJECT
public:
    TFormSetupQX(QWidget* owner, TFormDM& dm);

    enum class Mode { Employees, Groups };
    void setMode(Mode mode);
    Mode mode() const { return mode_; }

    // The left tree's node was chosen: a department loads its children, an employee or a group
    // its row into the pages.
    void chooseNode(QTreeWidgetItem* node);
    // The group drop-down changed (by the user): the group's texts into the employee's row.
    void groupChosen(int index);
    // "全选"/"全撤" on the current page.
    void selectAll(bool checked);
    // "保存[&S]": the pages' texts into the current row, stored.
    void tbSaveClick();
    // "更新当前权限组所属员工权限[&G]".
    void btUpdateMembersClick();
    // "权限组": the group window; the groups are read again when it closes.
    void tbGroupsClick();
    // Document grid: a right of a kind (1..7) checked or not.
    void setBillRight(int row, int digit, bool checked);
    bool billRight(int row, int digit) const;
    // The current row's value of a column (after loading or choosing a group).
    QString currentValue(const QString& column) const { return row_.value(column).toString(); }
    QString currentCode() const { return code_; }

    QRadioButton* rbEmployees;
    QRadioButton* rbGroups;
    QPushButton* tbSave;
    QPushButton* tbGroups;
    QPushButton* tbExit;
    QTreeWidget* tvLeft;
    QLabel* lbGroup;
    QComboBox* cbGroup;
    QPushButton* btUpdateMembers;
    QCheckBox* cbWithDepts;
    QTabWidget* pages;
    TMyTreeView* MyTreeView1;  // menu
    QTableWidget* gridBills;
    TMyTreeView* MyTreeView2;  // departments
    QTableWidget* gridOthers;
    QPushButton* btAll;
    QPushButton* btNone;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillLeftTree();
    void readGroups();
    void loadEditors();
    void clearEditors();
    void buildMenuTree();
    void billChanged(int row, int column);

    TFormDM& dm_;
    Mode mode_ = Mode::Employees;
    QString code_;                 // the employee or group on the pages; empty: none
    QMap<QString, QVariant> row_;  // its row as read (and as a chosen group changed it)
    QList<RightsEditing::DocumentKind> kinds_;
    QList<QPair<QString, QString>> others_;  // GG_QX: key, name (in BM order)
    bool departmentChosen_ = false;
    int settingUp_ = 0;
    QPointer<QWidget> groupsWindow_;  // the group window opened from here
};
