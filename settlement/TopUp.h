// The member top-up (充值单, CZD) and the transfer between the business's own money accounts
// (转账单, ZZD): their kinds and postings, without the windows.
//
// Promises: the top-up's approval moves the member's CARD_CZ, CARD_YE and YUSYE by the stored HJ
// (the amount paid plus the bonus) on the member row read for update inside the approval's
// transaction, then WLYE by the one formula; its unapproval takes the same amount off, whatever the
// card holds by then. The notices to the member go out only after the commit, never from a
// posting. The transfer's approval changes its state alone.
#pragma once

#include "DocumentKinds.h"
#include "GoodsDocument.h"

class RowSet;

namespace settlement {

const DocumentKindDecl& TopUpKind();
const DocumentKindDecl& TransferKind();

// The top-up's posting from the stored header (after the claim): PostingError when its member is
// gone.
void PostTopUp(db::Connection& c, const QString& id, bool approve);

// After an approval committed: the top-up SMS with the member row as stored now and the stored
// HJ, then, with [SMS] msgCz, the WeChat notice. header: the top-up's row as stored.
void SendTopUpNotices(db::Connection& c, const RowSet& header, bool weChatNotice);

// The transfer's summary text: paid-from name "=>" paid-into name.
QString TransferSummaryText(const QVariantMap& header);

}  // namespace settlement
