// The chart of accounts (BM_KM): five class rows and up to three levels of accounts below each,
// linked to their parent by ID (the chain of codes), with sub-accounts extracted in bulk from
// partners, departments or employees.
#pragma once

#include "CodeTableForm.h"

class QTabBar;

namespace masterdata {

// The five class rows (ID = BM = the class digit) made when missing.
void EnsureAccountClasses(db::Connection& c);
// A run of rising class digits within "1" to "5" ("1", "12", "345"): kept for the classes.
bool IsClassDigitRun(const QString& code);
// Why an account may not go (opening balances, payment methods, account roles, sub-accounts);
// empty when it may.
QString AccountBlocksDelete(db::Connection& c, const QString& id, const QString& code);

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
    struct Parent {
        QString id, code, fullName, side;
        int level = 0;  // of the node: 0 the class, 1..3 the account levels
    };
    Parent parent();
    void loadChildren(QTreeWidgetItem* item);
    void auxiliaryChanged(int row, int column);
    bool busy_ = false;
};
