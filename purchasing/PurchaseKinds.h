// The declarations of purchasing's document kinds, each written once in PurchaseKinds.cpp: the
// purchase order (DHD), the receipt (SHD), the acceptance (YSD), the stock-in (RKD), the opening
// stock (QCKCD), the purchase return (THD) and the price correction (CJD). Each is registered with DocumentKinds on first
// use; the windows, the rules and the window registry's openers read them.
#pragma once

#include "DocumentKinds.h"

#include <QList>
#include <QString>

class RowSet;

namespace purchasing {

// The order with its settlement line DHD_JS, its header check, the prepayment posting and the
// unapproval's refusals (booked, settled, referred to by a stock-in), checked inside the posting.
const DocumentKindDecl& OrderDocumentKind();
// The order's tables and labels alone, without its settlement line and rules.
DocKind PurchaseOrderKind();
// The receipt: the receiver post, the defaults of the checks and the line check (which replaces
// the positive-quantity rule).
const DocumentKindDecl& ReceiptKind();
// The acceptance: tables (the pictures a side set, deleted first), labels, the acceptor's post, a
// new line's check values and the five-rule line check.
const DocumentKindDecl& AcceptanceKind();
// The stock-in: settlement lines and trace codes, its copy sources and the unapproval's refusals
// (booked, settled), which the claim tests; its rules (UseStockInRules) need the window.
const DocumentKindDecl& StockInKind();
// The opening stock: trace codes, the quantity rule off; its rules (UseOpeningStockRules) need
// the login's settings.
const DocumentKindDecl& OpeningStockKind();
// The purchase return: settlement lines and outgoing trace codes, reviewed in the approval
// centre; its checks (UsePurchaseReturnChecks) need the window's review state.
const DocumentKindDecl& PurchaseReturnKind();
// The price correction: settlement lines, its line rule and totals, the return's save checks and
// the unapproval's refusals (booked, settled), also inside the posting; its posting
// (UsePriceCorrectionRules) needs the login's settings.
const DocumentKindDecl& PriceCorrectionKind();
// Every kind above, registered.
QList<const DocumentKindDecl*> PurchaseKinds();

// What a receipt line still lacks, by three rules in this order, a later one overriding an
// earlier: "数量" (a stocked line, CB not "N", with SL 0), "生产批号" (CB "A" without SCPH),
// "有效期至" (YXQX above 0 without YXQZ). Empty when the line is complete; a negative quantity
// passes.
QString MissingReceiptLineItem(const RowSet& lines, int row);

}  // namespace purchasing
