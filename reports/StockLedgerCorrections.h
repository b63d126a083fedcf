// The stock ledger's two repairs, over the ledger's last run (StockLedgerState): overwriting one
// stock row with the ledger's closing balance, and giving the lines of one approved document a new
// average cost with the difference carried into its totals and its stock rows.
//
// Promises: each runs in one transaction and either writes whole or leaves nothing; the stock rows
// are taken through LockStockRows in key order, the document's header is read again for update
// and refused when it is no longer approved or has been booked meanwhile. A refusal or a figure
// that does not fit throws PostingError with the text to show after the rollback; nothing here
// shows a message. No other document and no other stock row is touched.
#pragma once

#include "StockLedger.h"

#include <QString>

namespace db {
class Connection;
}

namespace reports {

// The refusal of an overwrite before its question (the department, the warehouse, the batch of a
// batch-costed medicine), or empty.
QString OverwriteRefusal(const StockLedgerState& state, const QString& costMethod);

// Sets the one stock row of the run's department, warehouse, medicine and batches to the closing
// balance: KCSL, KYSL = KCSL - YDSL - JCSL + JRSL, KCJE and, above 0.0001, CBJJ = KCJE / KCSL. A
// missing row is made (warehouse name warehouseName). More than one matching row is refused.
// Returns the log entry naming the row with its old and new figures.
QString OverwriteStockRow(db::Connection& connection, int priceDecimals, const StockLedgerState& state,
                          const QString& warehouseName);

// The kinds whose cost can be re-apportioned, as the refusal names them.
inline const QString kReapportionKinds = QStringLiteral("销售出库单.销售退货单.调拨单.报损单.报溢单.盘点单及期初库存单");

// What a ledger row points at.
struct ReapportionTarget {
    QString LX;    // the kind's name
    QString ID;    // the document
    QString SCPH;  // the row's production batch; empty: every line of the medicine
};

// The refusal before the cost is asked for (a kind not among the seven, a booked document), or
// empty; reads the header without a lock.
QString ReapportionRefusal(db::Connection& connection, const ReapportionTarget& target);

// Gives every matching line the new average cost N: d = R2(cost - SL * N) per line, the line's cost
// less d, its margin (or transfer difference) plus d; the header's totals by the sum D; each
// line's own stock row by +d for kinds that took stock out and -d for those that brought it in,
// and for a transfer the receiving row by -d. No matching line: refused, nothing written.
// Returns the log entry naming the document with the old and new costs.
QString ReapportionCost(db::Connection& connection, int priceDecimals, const StockLedgerState& state,
                        const ReapportionTarget& target, double newCost);

}  // namespace reports
