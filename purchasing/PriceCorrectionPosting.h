// The price correction's posting on the goods document, without the window: its approval
// re-values the batches its lines name and turns the open amount into the supplier's receivable.
//
// Promises: the approval is one transaction that the claim opens (SH from F to T; unapproval also
// needs PZH empty and EJS equal to XJS, in the claim and again inside the posting) and that works
// from the header and lines as stored, never from a window's copy; its stock department is the
// stored department's (a clinic section's parent), never a window's. Each line not of cost method
// "N", last to first, takes its JE out of KCJE on the very row it names (stock department,
// warehouse, medicine, batch and the line's own receipt batch, never one derived), KCJE/KCSL
// becoming CBJJ while KCSL is above 0 (a batch sold out keeps its CBJJ and carries the difference),
// the line's SCRQ, YXQX, YXQZ written onto the row both ways; no quantity moves, so nothing is
// refused for stock; a row gone meanwhile is made with no quantity. The rows are read for update
// in key order with the other postings', so a sale of the same batch at the same moment waits
// and both changes stay. The supplier's YINSYE moves by the stored WJS (WLYE with it). Unapproval
// puts back exactly what the approval took.
#pragma once

#include "StockPosting.h"

#include "GoodsDocument.h"

#include <functional>

struct SystemSettings;

namespace purchasing {

// What the posting takes of the login and of the window that shows the document.
struct PriceCorrectionRules : documents::PostingSettings {
    // After the commit: the window's display (its state and the supplier's balances).
    std::function<void(GoodsDocument&, bool approve)> refresh;
};

PriceCorrectionRules MakePriceCorrectionRules(const SystemSettings& settings);

// The unapproval's refusals, in this order: booked (PZH), settled by later documents (EJS ≠ XJS).
const QList<UnapprovalRule>& PriceCorrectionUnapprovalRules();

// Fills the kind's approval hooks: the unapproval's refusals (PriceCorrectionUnapprovalRules),
// judged before the transaction and again inside it, the posting and the after-commit display.
void UsePriceCorrectionRules(DocKind& kind, PriceCorrectionRules rules);

// Posts (approve) or reverses the stored correction inside the caller's transaction, after its
// claim. Throws PostingError (a refused unapproval, a gone document or supplier, an average cost
// out of range) or db::DbError.
void PostPriceCorrection(db::Connection& connection, const PriceCorrectionRules& rules, const QString& id, bool approve);

}  // namespace purchasing
