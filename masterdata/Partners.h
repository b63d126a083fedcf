// Partners (BM_WLDW): suppliers, distributors, VIP members and ordinary customers in one table,
// told apart by DWLX. The window keeps one kind at a time under its partner categories, with the
// rights of the kind, the department limit of members and per-category codes.
#pragma once

#include "CodeTableForm.h"

#include "lists/ListPaging.h"

#include <QDate>
#include <QHash>
#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace masterdata {
// Captions of the kinds 1..4 ("供货商", "经销商", "VIP会员", "普通客户").
QString PartnerKindCaption(int kind);
// Kinds 2 and 3 share the member rights (HY_SEE, HY_BJ, HY_Delete).
inline bool IsMemberKind(int kind) { return kind == 2 || kind == 3; }
// The kind a window opens on: suppliers when they may be seen, else members, else ordinary
// customers (distributors are never first).
int FirstPartnerKind(bool seeSuppliers, bool seeMembers);
CodeTableDescription PartnerDescription();

struct PartnerDefaults {
    int kind = 4;
    QString dept;      // the operator's department
    QDate today;       // the database server's
    MemberLevel member;  // the default member terms
};
// A new partner's values after the frame's code, category and QY_FLAG.
void SetPartnerDefaults(RowSet& rows, int row, const PartnerDefaults& d);
// A row imported from a sheet: only category (unless "%"), kind and QY_FLAG; the code is the sheet's.
// A category or QY_FLAG the sheet gave stays; a row without initials takes its name's, through
// the table as a typed name does.
void MarkImportedPartner(CodeTable& table, int row, const QString& category, int kind);
int AppendImportedPartner(CodeTable& table, const QString& category, int kind);
// WLYE := YINSYE − YUSYE − YINFYE + YUFYE, the rule postings keep.
void RecomputePartnerBalance(RowSet& rows, int row);
// The list's condition besides node and search: the kind, and the department: a chosen one by code
// prefix; "%" with permitted (the operator's departments, for kinds 2-4 when limited) or nothing.
SqlFilter PartnerCondition(const db::Dialect& d, int kind, const QString& dept, const SqlFilter& permitted);
// The rules the partners window and the partner picker share: a new row's defaults by kind, the
// kind and department condition (kind() and dept() as shown now) and the deletion rule (members
// with HY_Delete whatever uses them, others only while no DWBM column holds the code).
struct PartnerRules {
    std::function<int()> kind;
    std::function<QString()> dept;
    std::function<QDate()> today;
    const MemberLevel* member = nullptr;
};
void InstallPartnerHooks(CodeTableHooks& h, TFormDM& dm, QWidget* owner, const PartnerRules& rules);
// The four kind buttons in a row, each calling click with its kind, enabled by the rights (tested
// without a message): SEE_GHS for suppliers, HY_SEE for distributors and VIP members.
struct PartnerKindButtons {
    QHBoxLayout* layout;
    bool seeSuppliers, seeMembers;
};
PartnerKindButtons MakePartnerKindButtons(QWidget* parent, TFormDM& dm, QList<QRadioButton*>& buttons,
                                          const std::function<void(int)>& click);
// A kind button's step: a kind the operator may see, after the save question (a failed save keeps
// the old kind and its edits); the edits of the old kind are dropped. True when kind changed.
bool SwitchPartnerKind(QList<QRadioButton*>& buttons, int& kind, int to, RowSet& rows, const std::function<bool()>& saveFirst);
// The department box's code ("%" = all).
QString ChosenDepartment(const QComboBox* box);
}  // namespace masterdata

class TFormZL_WLDW : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_WLDW(QWidget* owner, TFormDM& dm);

    bool Save() override;
    int Kind() const { return kind_; }
    // A kind button's click: asks about unsaved edits, then shows the kind from its root.
    void RB1Click(int kind);
    // The department the filter box shows ("%" = all).
    QString FilterDept() const;
    // Appends an imported row (the import dialog's target).
    int AppendImportedRow();
    // "导入": the rows of a sheet appended, each with the node's category, the kind and QY_FLAG,
    // pending until saved; no new-row checks.
    void Import();
    // "简拼": every listed row's initials from its name, the list written as it is.
    bool RegenerateInitials();

    QList<QRadioButton*> RB;  // 供货商, 经销商, VIP会员, 普通客户
    QComboBox* DBLookupComboboxEh_BM;
    QCheckBox* CheckBox1;  // 显示合计
    QCheckBox* CheckBox2;  // 显示更多属性
    QPushButton* tbImport;
    QPushButton* tbJP;
    QPushButton* btInsuranceSync;
    QTabWidget* PC;
    // Detail-page fields by column ("LLBM_P": the person page's department), bound to the current row.
    QHash<QString, QWidget*> editors;
    QPushButton* btChoiceJyfw;  // the business scopes' picker
    QPushButton* btGetDWBH;     // the traceability platform's enterprise id by the name
    void btChoiceJyfwClick();
    void btGetDWBHClick();
    // "医保同步": with suppliers shown, the list's rows as it holds them go to the running insurance
    // module (易联众), which tells the outcome; nothing for the other kinds.
    void btInsuranceSyncClick();

protected:
    SqlFilter searchCondition() override;
    QString listTitle() const override;
    void listOpened() override;
    bool nodeClicked(QTreeWidgetItem* item) override;
    void currentMoved(int row) override;
    void fillTree() override;
    bool mayAskToSave() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    void showKindPages();
    // A page's edit into the current row (not while the pages show a row).
    void pageEdited(const QString& column, const QString& text);
    void showRow(int row);
    // The liaison list: the department's buyers (suppliers) or sellers.
    void loadLiaisons(const QString& dept);

    int kind_ = 4;
    RowSet depts_;
    RowSet pageDepts_;
    RowSet employees_;
    QString liaisonDept_;
    bool showing_ = false;
    QList<QWidget*> pages_;
    MemberLevel member_;
    int companyPage_ = 0;
    int personPage_ = 1;
    QList<QWidget*> memberOnly_;
};
