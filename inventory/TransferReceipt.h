// The receiving side of a transfer whose receipt is confirmed (GG_XTBL QR_DBD): the receipt, which
// records transport and temperatures and moves no stock, and the acceptance, which posts the
// incoming leg into the receiving department's stock. Both without a window.
//
// Promises: each call is one transaction that begins with a claim on the stored header (receipt
// QR F→T where SH is "T", back only while YS is not "T"; acceptance YS F→T where SH and QR are "T",
// and back), so of two workstations acting on one transfer, or an acceptance against the
// transfer's unapproval, exactly one goes through; the loser changes nothing. The acceptance locks
// the rows it reaches in the one key order, reaches the line's own receipt batch (as the approval
// does) and replaces the incoming trace codes, so every sequence of steps leaves one set; its
// cancellation takes back exactly the quantities, amount and codes it added. A refusal or database
// error rolls back everything: the goods stay in transit, to be accepted again.
#pragma once

#include "TransferPosting.h"

#include "session/Rights.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

class RowSet;

namespace inventory {

// The lists of the receiving windows: approved transfers awaiting receipt or received (the
// receipt), received ones awaiting acceptance or accepted (the acceptance).
enum class ReceivingList { AwaitingReceipt, Received, AwaitingAcceptance, Accepted };
// Opens the headers of the list (DBD_ZB, by RQ and ID) whose receiving department DRBMBM is dept
// or begins with it ("%": any), always within the operator's departments ('permitted', the
// GetDepartmentFilterSql condition on DRBMBM with "and"), dated from..to.
void OpenReceivingList(RowSet& rows, ReceivingList list, const QString& dept, const SqlFilter& permitted,
                       const QDate& from, const QDate& to);

// The values the receiving windows edit on one line (by its NB), written with the state change.
// Only the receiving columns are taken (kReceivingLineColumns); others are refused.
struct ReceivingLineEdit {
    int NB = 0;
    QVariantMap values;
};
extern const QStringList kReceivingLineColumns;

// The transport data of a confirmation; given false keeps the stored columns (the dialog was
// cancelled). The times are texts as typed: empty empties the column.
struct ReceiptTransport {
    bool given = false;
    QString tool;
    QString departTime;
    QString arriveTime;
};

// Texts of the refusals.
inline const QString kAcceptedBeforeReceiptCancel =
    QStringLiteral("该单已确认验收，取消收货前，请先取消验收！");

// Confirms (receive) or cancels the receipt of the stored transfer: QR, QRR := operatorName,
// QRRQ := day, the transport (confirmation only) and the line edits; a cancellation deletes the
// incoming trace codes. Throws PostingError (the claim found another state) or db::DbError.
void ConfirmTransferReceipt(db::Connection& connection, const QString& id, bool receive, const QString& operatorName,
                            const QDateTime& day, const ReceiptTransport& transport,
                            const QList<ReceivingLineEdit>& lines = {});

// Accepts (posts the incoming leg, books the incoming codes) or cancels the acceptance of the
// stored, received transfer; YS, YSR := operatorName, YSRQ := day and the line edits. Throws
// PostingError (the claim, negative stock "确认验收后，调入仓库…") or db::DbError.
void PostTransferAcceptance(db::Connection& connection, const TransferSettings& settings, const QString& id,
                            bool accept, const QString& operatorName, const QDateTime& day,
                            const QList<ReceivingLineEdit>& lines = {});

// A typed time of the transport dialog as stored (null for an empty or unreadable text).
QVariant ReceiptTimeValue(const QString& text);

}  // namespace inventory
