// The purchase return's approval without the window: its posting and what follows the commit.
//
// Promises: the approval is one transaction that the claim opens (SH from F to T, or back, with
// SHR the operator) and that works from the header and lines as stored. The stock department is
// the stored department's (a clinic section posts into its parent), never a window's, so the
// unapproval reaches the rows the approval left whatever the window shows meanwhile. Each stocked
// line takes its quantity and its own amount JE out of the very row it names (its receipt batch as
// stored, never one derived), read for update in the one lock order — header, stock rows in key
// order (made first when missing), supplier — and refused when the available stock would go below
// 0 (unless ALLOW_FKC). The supplier's receivable YINSYE moves by the stored WJS. Unapproval puts
// back exactly what the approval took, and is refused once the return is booked (PZH) or settled
// by others (EJS differs from XJS): judged before the transaction and again inside it, so a
// voucher or a settlement made after loading still refuses it. No outside call and no message box
// inside the transaction: the national platform hears of the stock after the commit, and a
// failure there is only logged.
#pragma once

#include "StockPosting.h"

#include "GoodsDocument.h"

#include <functional>

class InsuranceModule;
class QWidget;
struct SystemSettings;

namespace purchasing {

// What the return's rules take of the login and of the window that shows the document.
struct PurchaseReturnRules : documents::PostingSettings {
    std::function<InsuranceModule*()> insurance;  // the started module; null: none
    // After the commit, before the national platform: the window's display and balances.
    std::function<void(GoodsDocument&, bool approve)> refresh;
    QWidget* owner = nullptr;  // of the insurance module's messages
};

// The rules of the settings (no window state: the insurance module and the display stay empty).
PurchaseReturnRules MakePurchaseReturnRules(const SystemSettings& settings);

// Fills the return kind's approval hooks: the unapproval's refusals (booked, settled), judged
// again inside the transaction, the posting and the after-commit steps.
void UsePurchaseReturnRules(DocKind& kind, PurchaseReturnRules rules);

// Posts (approve) or reverses the stored return inside the caller's transaction, after its claim.
// Throws PostingError (negative stock, an average cost out of range, a supplier without a row) or
// db::DbError.
void PostPurchaseReturn(db::Connection& connection, const PurchaseReturnRules& rules, const QString& id, bool approve);

}  // namespace purchasing
