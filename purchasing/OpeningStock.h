// The opening stock document (期初药品库存单, kind QCKCD over QCKCD_ZB, QCKCD_MX and the trace
// codes of JG_JGDTB): a new shop's stock by department, warehouse and batch, with what is lent
// out and borrowed in. Its rules on the goods document, without the window.
//
// Promises: the approval is one transaction that the claim opens (SH from F to T, the reverse to
// unapprove) and that works from the header and lines as stored. Stock rows are locked in key
// order before the walk (made first when missing), then the medicines whose shelf life the
// approval rewrites; lines go last to first. A receipt batch the posting derived is written back
// to its line, so unapproval reverses the same row whatever RKPH_Auto says by then. The regional
// upload runs before the save's transaction, never inside.
#pragma once

#include "StockPosting.h"

#include "GoodsDocument.h"
#include "PurchaseKinds.h"

#include <functional>

class InsuranceModule;
class QWidget;
struct SystemSettings;

namespace purchasing {


// What the opening stock's rules take of the login.
struct OpeningStockRules : documents::PostingSettings {
    std::function<InsuranceModule*()> insurance;  // the started module; null: none
};

OpeningStockRules MakeOpeningStockRules(const SystemSettings& settings);

// Fills the kind's hooks: the line checks and summary of a save, the regional upload before a
// silent save (export, approval) and the posting.
void UseOpeningStockRules(DocKind& kind, OpeningStockRules rules);

// Posts (approve) or reverses the stored opening stock inside the caller's transaction, after its
// claim. Throws PostingError (negative stock, an average cost out of range) or db::DbError.
void PostOpeningStock(db::Connection& connection, const OpeningStockRules& rules, const QString& id, bool approve);

}  // namespace purchasing
