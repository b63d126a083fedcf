// The delivery note's approval and its reversal, without the window: one transaction that the claim
// opens (SH from F to T; the reversal also needs PZH empty and EJS equal to XJS as stored), working
// from the note as stored.
//
// Promises: the stock rows of the lines (on the stock department, in key order, made first when
// missing), the sales order's header (read for update: only an approved order is released from)
// and its reservation rows are locked before the order's lines and the customer's row, so
// postings that share batches queue and never deadlock. An outgoing line takes
// its goods out of the row of its own receipt batch. What a line released of its order is kept
// with the line (SFSL), so the reversal gives back exactly that; a line whose order had nothing
// open changes neither. The receivable moves by the stored WJS, the member's values by the stored
// amounts; only free vouchers are marked used and a voucher taken meanwhile refuses the approval;
// the reversal frees only the note's own. No message box, web call or message inside the
// transaction: what follows runs after the commit.
#pragma once

#include "DocumentPosting.h"
#include "GoodsDocument.h"
#include "StockPosting.h"

#include <QDate>
#include <QStringList>
#include <functional>

struct SystemSettings;

namespace sales {

struct SalesDeliveryRules : documents::PostingSettings {
    int pointsDecimals = 0;  // of the member's points
    QDate sessionDate;       // a card payment is checked against the card's expiry on this day
    // The header department's stock department (a section's store); empty: the header's BMBM.
    std::function<QString()> stockDepartment;
    // Inside the transaction, after the member's values: the automatic prescription of a retail
    // sale of prescription medicines (none yet). prescription: a line of positive quantity sells
    // one; saleType: the header's LX.
    std::function<void(db::Connection&, const QString& id, bool approve, bool prescription, const QString& saleType)>
        automaticPrescription;
    // After the commit: the window's display, then the member's notice.
    std::function<void(GoodsDocument&, bool approve)> refresh;
    // After the transaction, committed or not: the online store's stock of the note's medicines.
    std::function<void(GoodsDocument&)> syncStore;
};

SalesDeliveryRules MakeSalesDeliveryRules(const SystemSettings& settings);

// Fills the delivery note kind's posting hook and what follows its transaction: after a commit
// refresh then syncStore, after a rollback syncStore.
void UseSalesDeliveryRules(DocKind& kind, SalesDeliveryRules rules);

// The voucher numbers a note's settlement lines paid with (LX 4, PH joined by ","), in line order.
QStringList VoucherNumbers(db::Connection& connection, const QString& id);
// The same read as a statement's text (:id, :lx) for a caller that runs it as the query of a
// statement of its own, its values, and the numbers of the rows it gave.
const QString& VoucherNumbersText();
void BindVoucherNumbers(db::Query& q, const QString& id);
QStringList VoucherNumbersOf(db::Query& q);

// Whether a stored line of the posting (its lines read with TSFL) is of the ephedrine class: only
// then has the buyer's daily cap anything to judge, and its reads are spared otherwise.
bool HoldsEphedrineLines(const documents::PostingRun& run);

// Posts (approve) or reverses the stored note inside the caller's transaction, after its claim.
// Throws PostingError (negative stock, a stopped batch, a voucher taken, points or card balance
// short) or db::DbError.
void PostSalesDelivery(db::Connection& connection, const SalesDeliveryRules& rules, const QString& id, bool approve);

}  // namespace sales
