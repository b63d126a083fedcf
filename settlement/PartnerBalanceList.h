// The partner balance list, read without a window: the partners of BM_WLDW narrowed by type
// (DWLX), debt direction (WLYE), department (LLBM) and a search text, with the sums of their
// four stored balances and of the net balance. Every value is bound; the department and search
// columns come from code.
#pragma once

#include "session/Rights.h"  // SqlFilter

#include <QString>

class TFormDM;
namespace db {
class Connection;
}

namespace settlement {

struct PartnerBalanceFilter {
    int type = 0;  // 0 every type the operator may see, else DWLX 1 supplier … 4 plain customer
    int debt = 0;  // 0 any, 1 we owe the partner (WLYE < 0), 2 it owes us (> 0), 3 nothing either way
    QString department = QStringLiteral("%");   // "%": none chosen
    QString searchField, searchText;            // a caption of FillPartnerSearchFields kind 0
};

// Whether the operator may list suppliers (SEE_GHS) and dealers and members (HY_SEE).
bool MaySeeSuppliers(const TFormDM& dm);
bool MaySeeMembers(const TFormDM& dm);

// The list's condition, without "where" (empty: every partner). Under every type the types the
// operator may not see are left out and, while members are kept to their departments, partners
// other than suppliers keep to the operator's departments; a chosen department counts for one
// type only, as the department and those below it, and never reaches past the operator's own.
SqlFilter PartnerBalanceCondition(const TFormDM& dm, const PartnerBalanceFilter& filter);

struct PartnerBalanceSums {
    double YUSYE = 0, YUFYE = 0, YINSYE = 0, YINFYE = 0, WLYE = 0;
};
// One aggregate over every partner the condition keeps (an empty sum is 0).
PartnerBalanceSums SumPartnerBalances(db::Connection& c, const SqlFilter& condition);

// The total column's text for a net balance under the debt direction: any, the balance (in
// brackets when below 0, without its sign); we owe, the balance negated; it owes us, as it is;
// nothing owed, empty. Two decimals, 0 empty.
QString PartnerTotalText(double wlye, int debt);

}  // namespace settlement
