// The chart of accounts (BM_KM): five class rows and up to three levels of accounts below each,
// linked to their parent by ID (the chain of codes), with sub-accounts extracted in bulk from
// partners, departments, employees or warehouses. The rules live in AccountRules, which the chart
// window and the account picker both install on their code table.
#pragma once

#include "CodeTableForm.h"

class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace masterdata {

// The five class rows (ID = BM = the class digit) made when missing.
void EnsureAccountClasses(db::Connection& c);
// A run of rising class digits within "1" to "5" ("1", "12", "345"): kept for the classes.
bool IsClassDigitRun(const QString& code);
// Why an account may not go (opening balances, payment methods, account roles, sub-accounts);
// empty when it may.
QString AccountBlocksDelete(db::Connection& c, const QString& id, const QString& code);
// The chart's code table (category kind over BM_KM, codes "001" on, the auxiliary flags "F").
CodeTableDescription AccountDescription(const QString& componentName);
// The class names ("资产类" …); the class digit is the index + 1.
const QStringList& AccountClassNames();
// "DW", "BM" or "YG" by the flags FZ_DW, FZ_BM, FZ_YG ("T"), the last set winning; empty for none.
QString AccountAuxKind(const QString& dw, const QString& bm, const QString& yg);

// The chart's rules over a code table of BM_KM whose node is the parent's ID (the class digit at
// the top) and whose level is the node's (0 the class, 1 to 3 the accounts): a new code runs on
// below the parent's code, no fourth level; a save refuses an empty side, the reserved runs of
// "12345", a code without the parent's code in front and an empty code, and fills ID, QC and CC
// from the parent; deletions are refused as AccountBlocksDelete says. The table must outlive it.
class AccountRules {
public:
    explicit AccountRules(CodeTable& table);

    struct Parent {
        QString id, code, fullName, side;
        int level = 0;  // of the node: 0 the class, 1..3 the account levels
    };
    Parent parent() const;

    // One auxiliary kind at most: the flag of a column just set to "T" clears the other two.
    void auxiliaryChanged(int row, int column);

    // Sub-accounts from a source ("供货商", "客户", "部门", "员工", "仓库或库房"): the parent's code
    // and the source's code, one per enabled source row not listed yet, pending until saved. Codes
    // too long for BM or for the chain in ID are left out and counted; nothing below the third level.
    struct Fill {
        QString refusal;  // the whole fill refused
        int added = 0;
        int skipped = 0;
    };
    static bool IsFillSource(const QString& kind);
    Fill fill(const QString& kind);

    // Clearing: every listed account goes (pending) unless one may not; then nothing goes and the
    // first such row comes back with its reason. -1 when all went.
    int clear(QString& reason);

private:
    CodeTable& table_;
    bool busy_ = false;
};

// What the chart window and the picker show alike.
// The tree of a class: root "全部(<class>)" with the class digit, its first-level accounts below
// (text "code.name", data ID). The last first-level account named preselectName is returned.
QTreeWidgetItem* FillAccountTree(db::Connection& c, QTreeWidget* tree, int classIndex,
                                 const QString& preselectName = {});
// The accounts whose FL is the node's data as its children (all read again, or only those missing
// when keepExisting: a node the user is on stays).
void LoadAccountChildren(db::Connection& c, QTreeWidgetItem* item, bool keepExisting = false);
// The type only for first-level accounts, no auxiliary flags from the third level on, pick lists.
void ShapeAccountColumns(DataGrid& grid, int level);
// The class tabs "&1.资产类" to "&5.损益类", put under the window's toolbar.
QTabBar* AddAccountClassTabs(QWidget* window);
// The list's pop-up: one "提取…" item per (caption, source) calling fill, then "清空科目(&Q)".
void AddAccountListMenu(QWidget* owner, DataGrid& grid, const QList<QPair<QString, QString>>& fills,
                        const std::function<void(const QString& kind)>& fill, const std::function<void()>& clear);
// The windows' "提取…" (the question, the fill, what was skipped or refused told) and "清空科目"
// (the question, the clearing, the refused row made current and its reason told; true when the
// rows went).
void FillSubAccounts(QWidget* owner, AccountRules& rules, const QString& kind);
bool ClearAccountList(QWidget* owner, AccountRules& rules, const std::function<void(int row)>& showRow);

}  // namespace masterdata

class TFormZL_KM : public masterdata::TCodeTableForm {
    Q_OBJECT
public:
    TFormZL_KM(QWidget* owner, TFormDM& dm);

    // The sub-accounts of the selected account from a source ("供货商", "客户", "部门", "员工"):
    // one per enabled source row not listed yet, pending until saved.
    void ExtractSubAccounts(const QString& kind);
    // "清空科目": every listed account, or none when one of them may not go.
    void ClearAccounts();
    void setClass(int index);

    QTabBar* TabControl1;

protected:
    void fillTree() override;
    bool nodeClicked(QTreeWidgetItem* item) override;
    void listOpened() override;
    void layoutChanged() override;
    void saved() override;

private:
    masterdata::AccountRules rules_;
};
