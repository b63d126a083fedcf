// The sales return's approval and its reversal, without the window: one transaction that the
// claim opens (SH from F to T; the reversal also needs PZH empty and EJS equal to XJS as stored),
// working from the return as stored.
//
// Promises: every stocked line puts its goods back into its stock row on the stock department
// (rows locked in key order before the customer's row, made when missing), whatever the sign of
// its quantity, and the reversal takes them out again: refused when that leaves the row's
// available stock below zero unless negative stock is allowed. The receipt batch follows the
// receipt-batch rule of "XTD" and is kept on the line, so the reversal reaches the same row; a row
// made by the posting gets the return's date as its receipt date (RKRQ), an existing row keeps
// its own; SCRQ, YXQX and YXQZ are the line's. What the business owes the customer (YINFYE) moves
// by the stored WJS, the member's values back by the stored amounts. No message box, web call or
// message inside the transaction: what follows runs after the commit.
#pragma once

#include "GoodsDocument.h"
#include "StockPosting.h"

#include <QDate>
#include <functional>

struct SystemSettings;

namespace sales {

struct SalesReturnRules : documents::PostingSettings {
    int pointsDecimals = 0;  // of the member's points
    QDate sessionDate;       // the member's last consumption day on a reversal
    // The header department's stock department (a section's store); empty: the header's BMBM.
    std::function<QString()> stockDepartment;
    // After the commit: the window's display.
    std::function<void(GoodsDocument&, bool approve)> refresh;
};

SalesReturnRules MakeSalesReturnRules(const SystemSettings& settings);

// Fills the return kind's posting hook and, after a commit, refresh.
void UseSalesReturnRules(DocKind& kind, SalesReturnRules rules);

// Posts (approve) or reverses the stored return inside the caller's transaction, after its claim.
// Throws PostingError (negative stock, points short, a customer without a row) or db::DbError.
void PostSalesReturn(db::Connection& connection, const SalesReturnRules& rules, const QString& id, bool approve);

}  // namespace sales
