// The sales order's approval and reversal, without the window: inside the transaction of the
// order's claim (SH from F to T; the reversal also needs PZH empty, WJS equal to YJS and no
// delivered line, as stored), working from the order as stored.
//
// Approval reserves: one reservation row of KC_KCDTB per medicine of the order (BMBM the order's
// stock department: a clinic section's store, where a note from it posts; CKBM and RKPH empty,
// CKMC "预定" when new, SCPH the order's number) takes the sum of its lines (YDSL up, KYSL down); lines of cost method "N" are skipped. The prepayment: WJS is
// emptied, then with YJS above 0 set to YJS and the customer's YUSYE moved by the stored YJS.
//
// Promises: the reservation rows are read for update in key order (made first when missing), then
// the order's lines, then the customer's row: a delivery note released from the order takes them
// in the same order, so the two queue and neither loses the other's change. An order from which a
// note has delivered (a line's YFSL above 0) is not reversed (kOrderDelivered), judged again after
// the reservation rows and before any medicine lock, so a reservation row keeps YDSL >= 0 and
// KYSL <= 0 and a refused reversal never waits for a medicine. No message box inside.
#pragma once

#include "GoodsDocument.h"

namespace sales {

extern const QString kOrderDelivered;

// The unapproval rules of the order in the claim: booked, prepayment used, delivered.
QList<UnapprovalRule> SalesOrderUnapprovalRules();

// Posts (approve) or reverses the stored order inside the caller's transaction, after its claim.
// Throws PostingError (a gone order or customer, a delivered order) or db::DbError.
void PostSalesOrder(db::Connection& connection, const QString& id, bool approve);

}  // namespace sales
