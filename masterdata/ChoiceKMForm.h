// The account picker: the chart of accounts of one class as a tree and the sub-accounts of the
// selected node as an editable list, with the chart window's rules (AccountRules). It hands back
// a stored account only: a class node or a row not saved yet chooses nothing.
#pragma once

#include "Accounts.h"
#include "CodeTablePicker.h"

class QTabBar;

class TFormChoiceKM : public masterdata::TCodeTablePicker {
    Q_OBJECT
public:
    // accountClass "1" to "5" selects that class's tab (empty: the first); accountName is the
    // first-level account selected when the class has one of that name.
    TFormChoiceKM(QWidget* owner, TFormDM& dm, const QString& accountClass, const QString& accountName);

    bool Save(bool silent = false) override;
    // "提取供货商", "提取客户", "提取员工", "提取仓库或库房" by the source's name.
    void ExtractSubAccounts(const QString& kind);
    // "清空科目(&Q)".
    void ClearAccounts();
    // "刷新(&R)" and a new tab: the tree built again, the named account selected when there.
    void RebuildTree();
    // Takes the tree's node (fromTree) or the list's current row; closes with OK when it is a
    // stored account. False when nothing was chosen.
    bool ChooseAccount(bool fromTree);

    masterdata::AccountRules& rules() { return rules_; }

    QTabBar* TabControl1;
    QString PreselectName;
    // The result: the account's ID (the chain of codes), its full name and its auxiliary kind.
    QString ChosenID, ChosenFullName, AuxKind;
    QString FZ_DW, FZ_BM, FZ_YG;

protected:
    masterdata::CodeTableModel* makeModel() override;
    void fillTree() override;
    void loadChildren(QTreeWidgetItem* item) override;
    void listOpened() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Another tab: asks about unsaved edits once (a failed save stays on the class shown).
    void classChanged(int index);

    masterdata::AccountRules rules_;
    int shownClass_ = 0;
    QTreeWidgetItem* listNode_ = nullptr;  // the node whose children the list shows
    QTreeWidgetItem* preselected_ = nullptr;
};
