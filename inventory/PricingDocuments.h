// The pricing documents without their windows: the price adjustment (调价单, TJD), which writes
// its lines' new sale prices into the catalogue (LX "0") or into the stock department's price
// list (LX "1") at approval and their old ones at unapproval, and the promotion (促销单, CXD),
// whose approval only puts it in force for the sales' promotion price (GetPromotionPrice).
//
// Promises: each approval or unapproval is one transaction whose first statement claims the
// stored header (SH from F to T or back, SHR the operator), so of two workstations only one writes
// a price. The prices come from the lines as stored, the target rows are read for update in the
// one lock order (the medicines, then their department prices) before any is written, lines last
// to first (so the lowest NB of one medicine stands), an empty price as 0. A medicine gone from the
// catalogue is skipped; a department price row missing is made (and stays after unapproval).
#pragma once

#include "DocumentKinds.h"

#include "db/SqlText.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace inventory {

// The eight sale prices of a line, in their order (PFJ, LSJ, HYJ, P1 … P5); the line's old ones
// carry "_OLD".
const QList<db::Name>& SalePriceKinds();

const DocumentKindDecl& PriceAdjustmentKind();
const DocumentKindDecl& PromotionKind();

// The department a price adjustment's list prices are kept under: the department's own code, its
// parent's for a clinic section, empty for an unknown code.
QString PriceListDepartment(db::Connection& connection, const QString& dept);

// Inside the caller's transaction, after its claim: the stored adjustment's prices written into
// its target, the new ones (approve) or the old ones.
void WritePriceAdjustment(db::Connection& connection, const QString& id, bool approve);

// Approves (the new prices) or unapproves (the old prices) the stored adjustment in its own
// transaction. False, nothing written, when the claim finds the document gone or already in that
// state; throws db::DbError, or PostingError for a department list of an unknown department,
// after the rollback.
bool PostPriceAdjustment(db::Connection& connection, const QString& id, bool approve, const QString& approver);

// Approves or unapproves the stored promotion: only SH and SHR, by the claim; false as above.
bool PostPromotion(db::Connection& connection, const QString& id, bool approve, const QString& approver);

}  // namespace inventory
