// The purchase limits of a sale, without a window: a medicine's own limit XGSL on a member's note,
// and the daily cap of the ephedrine class per identity number on every sale, at line entry and
// again inside the approval of a delivery note or a till sale.
//
// Promise: two sales to one identity number approved at the same moment never both pass the cap.
// The approval takes a lock keyed by the number (PostgreSQL: an advisory lock held to the end of
// the transaction; SQLite: its write transaction already excludes every other writer) before it
// reads what the buyer bought today, so the second one reads the first one's committed lines.
#pragma once

#include <QString>

class GoodsDocument;
class QWidget;

namespace db {
class Connection;
}

namespace sales {

// The text a line past its limit is refused with: "[name]" (for the ephedrine class followed by
// "属于含麻黄碱类复方制剂,每日" and a CR), the limit, what is bought in all, today and now, then what
// may still be bought (or that nothing may be today); numbers in their shortest form.
QString LimitMessage(const QString& medicine, const QString& unit, bool ephedrine, double limit, double boughtToday,
                     double thisSale);

// The limit of a line (0: none). A medicine's own XGSL holds for a member only; the ephedrine
// class is capped at the daily limit for everyone, a member's line at its own XGSL when it has one.
double LineLimit(const QString& specialClass, double XGSL, bool member);

// The delivery note's check of the edited line (its totals' daily-limit step). A member's line is
// held to its limit over the note's lines of the same medicine; an ephedrine-class line, for
// every customer, to its limit over the note's lines of the class plus what the note's identity
// number bought on today's approved sales. Past it: the message (caption "提示：", warning) once,
// the line's XS cleared and recalculated (the totals this runs do not check again), false.
bool CheckLimitQty(GoodsDocument& note, int row, bool member, QWidget* owner);

// Takes the transaction's lock of an identity number (see the promise above). Inside a
// transaction only.
void LockIdentityNumber(db::Connection& c, const QString& idNumber);

// Inside the approval transaction of the stored sale 'id' (XSD_ZB/XSD_MX, after its claim): when
// its ephedrine-class lines pass the cap with what its identity number bought on the other
// approved sales of today, the refusal (LimitMessage of the strictest line); else empty. The
// number is locked first.
QString EphedrineCapRefusal(db::Connection& c, const QString& id);

}  // namespace sales
