// The purchase order's own rules, without a window: its settlement line (DHD_JS, at most one row
// whose JSJE is always the prepayment YJS), its checks before saving, and the approval's posting of
// the prepayment to the supplier's advance balance (YUFYE), with the unapproval's refusals checked
// again inside the posting's transaction.
#pragma once

#include "GoodsDocument.h"

#include <QString>

class RowSet;

namespace db {
class Connection;
}

namespace purchasing {

// The order's kind with its rules: PurchaseOrderKind, the settlement line as side set, the checks
// (settlement method, YJS not above ZHJ) and the prepayment posting.
DocKind OrderDocumentKind();

// Why the stored order may not be unapproved: booked (PZH), its prepayment partly settled
// (WJS differs from YJS) or a stock-in refers to it; empty when it may.
QString OrderUnapprovalRefusal(db::Connection& c, const QString& id);

// The prepayment posting inside the approval's transaction, after the claim: WJS := YJS (0 without
// a prepayment) and the supplier's YUFYE moved by YJS, the supplier row read for update. Unapproving
// first checks OrderUnapprovalRefusal again; a refusal throws PostingError with its text.
void PostOrderPrepayment(GoodsDocument& order, bool approve);

// A settlement method chosen: JSFSBM, JSFSMC and the one settlement line from the method's row of
// `methods` (accounts copied), its JSJE the prepayment.
void OrderMethodChosen(GoodsDocument& order, const RowSet& methods, int method);
// YJS changed: the settlement line (when there is one) follows.
void OrderPrepaymentChanged(GoodsDocument& order);

}  // namespace purchasing
