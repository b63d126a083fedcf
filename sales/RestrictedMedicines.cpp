/*
 * Holds a sale to its purchase limits, first while a line is edited and again on the stored sale
 * during approval. Both paths take a line's limit from LineLimit, add up this sale's quantities,
 * for the ephedrine class also what the identity number already bought today, and word the refusal
 * with LimitMessage. CheckLimitQty works on the open document and empties the offending dose
 * count, while EphedrineCapRefusal reads the saved rows and only returns a text.
 */
#include "RestrictedMedicines.h"

#include "PrescriptionRules.h"

#include "GoodsDocument.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"

#include <QScopeGuard>

namespace sales {

namespace {

// Quantities are added exactly, at more places than any quantity column keeps.
constexpr int kQuantityScale = 6;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString shortest(double v) { return FloatToGeneralText(RoundChecked(nullptr, kQuantityScale, QString(), v)); }

// Rounding the difference before the test keeps binary residue from refusing a sale that is
// exactly at its limit: 0.30000000000000004 against 0.3 rounds to 0 and is not above.
bool above(double total, double limit) { return RoundChecked(nullptr, kQuantityScale, QString(), total - limit) > 0; }

}  // namespace

QString LimitMessage(const QString& medicine, const QString& unit, bool ephedrine, double limit, double boughtToday,
                     double thisSale)
{
    const double total = FixedSum(kQuantityScale).add(boughtToday).add(thisSale).value();
    // With limit 2, 1 bought today and 2 in this sale, total is 3 and left is 1. The present sale
    // is not subtracted, since it is the quantity being refused; zero or less selects the closing
    // sentence that nothing more may be bought.
    const double left = FixedSum(kQuantityScale).add(limit).subtract(boughtToday).value();
    QString m = u'[' + medicine + u']';
    if (ephedrine)
        m += QStringLiteral("属于含麻黄碱类复方制剂,每日") + u'\r';
    m += QStringLiteral("限购") + shortest(limit) + unit + QStringLiteral("，实际购买") + shortest(total) + unit +
         QStringLiteral("。") + u'\r' + QStringLiteral("其中：本日购买") + shortest(boughtToday) + unit +
         QStringLiteral("，本次购买") + shortest(thisSale) + unit + QStringLiteral("。") + u'\r';
    m += left > 0 ? QStringLiteral("本次最多允许购买") + shortest(left) + unit + QStringLiteral("。")
                  : QStringLiteral("本日已不能再购买该药品。");
    return m;
}

// A result of 0 means no limit, so XGSL 0 leaves a member's ordinary line free, while in the
// ephedrine class it falls back to kEphedrineDailyLimit. For a non-member XGSL 5 is ignored: an
// ordinary medicine gets 0, an ephedrine one the class cap.
double LineLimit(const QString& specialClass, double XGSL, bool member)
{
    if (IsEphedrineClass(specialClass))
        return member && XGSL != 0 ? XGSL : kEphedrineDailyLimit;
    return member ? XGSL : 0;
}

bool CheckLimitQty(GoodsDocument& note, int row, bool member, QWidget* owner)
{
    // The refusal's own recalculation of the emptied line runs the totals, and so this check,
    // again: the note's other lines may still pass the limit, and that is told once.
    static thread_local const GoodsDocument* refusing = nullptr;
    RowSet& lines = note.lines();
    if (refusing == &note || !note.isOpen() || row < 0 || row >= lines.count())
        return true;
    auto value = [&](const char* c) { return lines.value(row, QString::fromLatin1(c)); };
    const QString special = text(value("TSFL"));
    const bool ephedrine = IsEphedrineClass(special);
    const double limit = LineLimit(special, value("XGSL").toDouble(), member);
    const QString medicine = text(value("YPBM"));
    // An empty YPBM would match every other line without a code, so such a line is passed; the
    // class comparison does not need the code.
    if (limit == 0 || (!ephedrine && medicine.isEmpty()))
        return true;

    FixedSum now(kQuantityScale);
    for (int r = 0; r < lines.count(); ++r) {
        const bool same = ephedrine ? IsEphedrineClass(text(lines.value(r, QStringLiteral("TSFL"))))
                                    : text(lines.value(r, QStringLiteral("YPBM"))) == medicine;
        if (same)
            now.add(lines.value(r, QStringLiteral("SL")).toDouble());
    }
    // Without an identity number nothing bought earlier can be told apart: this note alone counts.
    const QString number = text(note.headerValue(QStringLiteral("SFZH")));
    const double today =
        ephedrine && !number.isEmpty() ? EphedrineBoughtToday(note.context().connection, number, note.currentId()) : 0;
    if (!above(FixedSum(kQuantityScale).add(now.value()).add(today).value(), limit))
        return true;

    MsgBox(owner, LimitMessage(text(value("YPMC")), text(value("JLDW")), ephedrine, limit, today, now.value()),
           QStringLiteral("提示："), mb::IconWarning);
    // The dose count is to be entered again: the line follows its emptied XS as a typed one does.
    lines.setValue(row, QStringLiteral("XS"), QVariant());
    // Set before LineFieldChanged, whose totals call back into this check, and reset by the scope
    // guard on every exit, exceptions included. A pointer left behind would switch the check off
    // for that note on this thread.
    refusing = &note;
    const auto done = qScopeGuard([] { refusing = nullptr; });
    note.LineFieldChanged(row, QStringLiteral("XS"), owner);
    return false;
}

void LockIdentityNumber(db::Connection& c, const QString& idNumber)
{
    const QString sql = c.dialect().transactionLock();
    if (!sql.isEmpty())
        db::exec(c, sql, {{QStringLiteral("key"), QStringLiteral("SFZH:") + idNumber}});
}

QString EphedrineCapRefusal(db::Connection& c, const QString& id)
{
    RowSet head(c);
    // The left join keeps a sale whose DWBM has no BM_WLDW row; DWLX is then null, reads as 0, and
    // the buyer counts as no member.
    head.Open(QStringLiteral("select Z.SFZH, W.DWLX from XSD_ZB Z left join BM_WLDW W on W.BM=Z.DWBM where Z.ID=:id"),
              {{QStringLiteral("id"), id}});
    if (head.count() == 0)
        return {};
    const QString number = text(head.value(0, 0));
    // A medicine's own limit is a member's (DWLX 3): anyone else is held to the class's cap.
    const bool member = head.value(0, 1).toInt() == 3;
    struct Line {
        QString name, unit;
        double limit;
    };
    QList<Line> restricted;
    FixedSum now(kQuantityScale);
    db::Query q(c, QStringLiteral("select YPMC, JLDW, SL, XGSL from XSD_MX where ID=:id and TSFL=:tsfl order by NB"));
    q.bind(QStringLiteral("id"), id).bind(QStringLiteral("tsfl"), QStringLiteral("含麻黄碱类复方制剂")).exec();
    while (q.next()) {
        restricted << Line{text(q.value(0)), text(q.value(1)),
                           LineLimit(QStringLiteral("含麻黄碱类复方制剂"), q.value(3).toDouble(), member)};
        now.add(q.value(2).toDouble());
    }
    if (restricted.isEmpty() || now.value() <= 0)
        return {};
    // The strictest of the lines' limits is the sale's.
    const Line* strictest = &restricted.front();
    // The chosen limit is compared with the sum of the class's lines, not line by line: limits 3
    // and 2 with quantities 2 and 1 give 3 against 2, a refusal. On equal limits the first line by
    // NB names the message.
    for (const Line& l : restricted)
        if (l.limit < strictest->limit)
            strictest = &l;
    double today = 0;
    // Sales without a number would all queue on one key, so they skip the lock and count only
    // their own lines.
    if (!number.isEmpty()) {
        LockIdentityNumber(c, number);
        today = EphedrineBoughtToday(c, number, id);
    }
    if (!above(FixedSum(kQuantityScale).add(now.value()).add(today).value(), strictest->limit))
        return {};
    return LimitMessage(strictest->name, strictest->unit, true, strictest->limit, today, now.value());
}

}  // namespace sales
