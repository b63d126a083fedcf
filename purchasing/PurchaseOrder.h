// The purchase order's own rules, without a window: its settlement line (DHD_JS, at most one row
// whose JSJE is always the prepayment YJS), its checks before saving, and the approval's posting of
// the prepayment to the supplier's advance balance (YUFYE). Its kind (tables, the unapproval's
// refusals, which stand again inside the posting's transaction) is declared in PurchaseKinds.cpp.
#pragma once

#include "GoodsDocument.h"
#include "PurchaseKinds.h"

#include <QString>

class RowSet;

namespace purchasing {

// The order's header check at save: the settlement method required, YJS not above ZHJ (the focus
// field named), the summary ZY from the first line's medicine (cut to 50).
PendingMessage CheckOrderHeader(GoodsDocument& order, QString& focusField);

// The prepayment posting inside the approval's transaction, after the claim (and, unapproving,
// after the kind's unapproval rules): WJS := YJS (0 without a prepayment) and the supplier's YUFYE
// moved by YJS, the supplier row read for update.
void PostOrderPrepayment(GoodsDocument& order, bool approve);

// A settlement method chosen: JSFSBM, JSFSMC and the one settlement line from the method's row of
// `methods` (accounts copied), its JSJE the prepayment.
void OrderMethodChosen(GoodsDocument& order, const RowSet& methods, int method);
// YJS changed: the settlement line (when there is one) follows.
void OrderPrepaymentChanged(GoodsDocument& order);

}  // namespace purchasing
