// The purchase acceptance (采购验收单, kind YSD over YSD_ZB, YSD_MX and the lines' inspection
// pictures YSD_TP): what the acceptor records per line (sampling results, certificates, quality,
// conclusion, the qualified quantity HGSL) and the rules on it. No window.
//
// Its approval posts nothing: the claim sets SH and SHR only. The one rule across the checks is
// that the qualified quantity never exceeds the received one; HGSL follows SL on every change of
// the received quantity, so it is lowered after the quantity is final.
#pragma once

#include "GoodsDocument.h"
#include "PurchaseKinds.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class RowSet;

namespace purchasing {

// A box of the check panel "当前行药品验收情况：": its label, its line column, the two values it
// offers (none: a number, or read-only for YSR2) and a new line's value (null: empty; "SL": the
// received quantity).
struct AcceptanceCheck {
    QString label;
    QString column;
    QStringList offered;
    QString initial;
};
const QList<AcceptanceCheck>& AcceptanceChecks();

// The check values of a new line.
void SetAcceptanceLineDefaults(RowSet& lines, int row);
// HGSL := SL (on every change of the received quantity, whatever the recalculation guard).
void ResetQualifiedQuantity(RowSet& lines, int row);
// Whether typed text of a line field is stored: SCPH only on a line of stock mode "A", YXQZ only
// on a line with a shelf life; every other field is.
bool AcceptanceTypedTextTaken(const RowSet& lines, int row, const QString& field);
// The line check at save, its rules in this order, each failing one replacing the finding before
// it: quantity 0 (not for mode "N"), batch on "A", expiry with a shelf life, expiry before the
// document date, HGSL above SL. The finding as its message ("当前行的[数量]还没有填写呢！",
// "当前行的药品已过期！！"); empty when the line passes.
PendingMessage AcceptanceLineFinding(const RowSet& lines, int row, const QDate& documentDate);

}  // namespace purchasing
