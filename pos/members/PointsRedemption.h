// The points redemption (兑现积分单, DFD): a member gives up points for a gift; its kind and posting,
// without the window. No stock and no money move.
//
// Promises: the approval, after its claim, reads the member row for update and moves the stored
// points from SYJF to DXJF; it refuses (nothing written) when SYJF is below them by then (points
// spent at the till since the document was typed). The unapproval moves exactly the same points
// back. A member whose row is gone refuses both.
#pragma once

#include "DocumentKinds.h"

namespace members {

const DocumentKindDecl& RedemptionKind();

// The redemption's posting from the stored header, inside the caller's transaction after the claim.
void PostRedemption(db::Connection& c, const QString& id, bool approve);

// The refusal of more points than the member has left.
extern const QString kMorePointsThanLeft;

}  // namespace members
