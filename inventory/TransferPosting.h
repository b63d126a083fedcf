// The transfer (调拨单, DBD) without its window: its declaration, the save and unapproval rules and
// the posting of its approval, the sending row and (when the receiving side need not confirm) the
// receiving row.
//
// Promises: the approval is one transaction after the claim (SH from F to T; back only while not
// booked and, as stored, not received or accepted where that blocks), posting the header and
// lines as stored. Both legs reach the line's own receipt batch, and the rows of both legs are
// locked in one key order, so transfers A→B and B→A at the same moment both post. The receiving
// row is reversed exactly when the stored YS says the goods are in its stock. The approval writes
// the incoming trace codes (DRD) afresh, never a second set. No question inside the transaction:
// the near-expiry question is asked before it.
#pragma once

#include "DocumentKinds.h"
#include "StockPosting.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QWidget;
class RowSet;
struct SystemSettings;

namespace inventory {

const DocumentKindDecl& TransferKind();

struct TransferSettings : documents::PostingSettings {
    bool receiptRequired = false;  // GG_XTBL QR_DBD: the receiving side confirms and accepts
    bool reviewRequired = false;   // FH_NEED: the reviewer's count must match
    int nearExpiryMonths = 0;      // Limit_JXQX: an approval refuses batches expiring within it
};
TransferSettings TransferSettingsOf(const SystemSettings& settings);

// Posts (approve) or reverses the stored transfer inside the caller's transaction, after its
// claim. operatorName and day sign the receipt and acceptance an approval sets itself (without
// receiptRequired). Throws PostingError (negative stock, a stopped batch, a department gone) or
// db::DbError.
void PostTransfer(db::Connection& connection, const TransferSettings& settings, const QString& id, bool approve,
                  const QString& operatorName, const QDateTime& day);

// Replaces the transfer's incoming trace codes (DRD) by a copy of every outgoing one (DCD), booked
// in at inDept an hour after it left; a code without receipt batch takes its stored line's (by UID).
void WriteIncomingTraceCodes(db::Connection& connection, const QString& id, const QString& inDept);

// The near-expiry warnings of the stored lines, last to first: for every stocked line whose
// expiry less its near-expiry period lies before the document's date, the question the approval
// asks ("当前行的药品N天后即将过期！，您确信要调拨吗？").
QStringList NearExpiryQuestions(db::Connection& connection, const QString& id);

// What a kept line still lacks at save (reviewWindow: the review centre's window approves), as
// the refusal's text; empty when complete. Checks in this order, a later failing one replacing an
// earlier one: 数量, 生产批号 ("A"), 追溯码 (JG "T" under JG_NEED), and on approval 有效期至, expired
// or within the near-expiry months, and in the review window the review columns and FHSL = SL.
QString TransferLineRefusal(const RowSet& lines, int row, const TransferSettings& settings, bool approving,
                            bool reviewWindow, const QDateTime& day);

// Fills the kind's hooks: the header check (调出部门, 调出仓库, 调入部门, 调入仓库, 库管员), the line
// check, the unapproval refusals (in the claim), the near-expiry questions before
// the approval's transaction (No stops it, without a message) and the posting.
void UseTransferRules(DocKind& kind, const TransferSettings& settings, bool reviewWindow = false);

}  // namespace inventory
