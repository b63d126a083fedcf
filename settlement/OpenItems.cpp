/*
 * Lists what a partner still has open, spreads an amount over it, and moves amounts between WJS
 * (open) and EJS (settled) on the source rows. The receipt and payment families are plain data:
 * their OpenSource entries supply the tables and conditions from which the SQL is built.
 * SettleOpenItems cuts the sorted targets into runs of one table and sends a run either to
 * settleTogether as one statement or line by line to SettleOpenItem. A step that changes no row is
 * looked into again to choose the message and ends in OpenItemRefused. Steps done before that stay
 * executed, so undoing them is up to the caller's transaction.
 */
#include "OpenItems.h"

#include "db/FixedPoint.h"

#include <QSet>

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace settlement {

namespace {

// Null and blank text both come out as the empty string, so callers test isEmpty() alone.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Rounds twice on purpose: 1.15 * 100 is 114.99999999999999 as a double, and llround makes it 115
// where a plain cast would give 114.
qint64 cents(double v) { return qint64(std::llround(RoundToScale(kAmountScale, v) * 100)); }
double fromCents(qint64 c) { return FixedSum(kAmountScale).addUnits(c).value(); }

// The sources stand in the order in which ListOpenItems returns their items. Two of them share
// QCWLD_ZB and differ by openingKind, so their kinds carry a suffix: find() returns the first
// match and needs each kind to be unique.
SettlementFamily receipt()
{
    SettlementFamily f;
    f.K = QStringLiteral("SKD");
    f.caption = QStringLiteral("收款单");
    f.headerTable = db::Name("SKD_ZB");
    f.linesTable = db::Name("SKD_MX");
    f.settlementTable = db::Name("SKD_JS");
    f.amountLabel = QStringLiteral("实收金额");
    f.totalLabel = QStringLiteral("收款合计");
    f.lineAmountLabel = QStringLiteral("本次收款");
    f.advanceBox = QStringLiteral("本款是预收款");
    f.onBehalfBox = QStringLiteral("本款是代收款");
    f.iniSection = QStringLiteral("SKD");
    f.iniKey = QStringLiteral("DSK");
    f.pickerKind = QStringLiteral("KH");
    f.sources = {
        {QStringLiteral("DHD"), db::Name("DHD_ZB"), false, false, {}, true},
        {QStringLiteral("XSD"), db::Name("XSD_ZB"), false, false, {}, false},
        {QStringLiteral("THD"), db::Name("THD_ZB"), false, false, {}, false},
        {QStringLiteral("FKD"), db::Name("FKD_ZB"), true, true, {}, true},
        {QStringLiteral("SRD"), db::Name("SRD_ZB"), true, false, {}, false},
        {QStringLiteral("QCWLD-YS"), db::Name("QCWLD_ZB"), false, false, QStringLiteral("应收账款"), false},
        {QStringLiteral("QCWLD-YF"), db::Name("QCWLD_ZB"), false, false, QStringLiteral("预付账款"), true},
    };
    // The same column names change sides between the families: YSE is the debt here and the
    // advance in payment(). Code shared by both must go through debtColumn and advanceColumn.
    f.debtColumn = QStringLiteral("YSE");
    f.debtLabel = QStringLiteral("应收额");
    f.advanceColumn = QStringLiteral("YFE");
    f.advanceLabel = QStringLiteral("预付额");
    f.debtBalance = QStringLiteral("YINSYE");
    // Two different balances: advanceBalance belongs to the advances among the lines,
    // advanceDocBalance to a document that is itself an advance.
    f.advanceBalance = QStringLiteral("YUFYE");
    f.advanceDocBalance = QStringLiteral("YUSYE");
    f.summary = QStringLiteral("收款：");
    f.advanceSummary = QStringLiteral("预收：");
    f.amountHotKey = 331;
    return f;
}

// Mirror of receipt(): the supplier's side, with debt and advance columns and the two advance
// balances exchanged. A field added to one family needs its counterpart here.
SettlementFamily payment()
{
    SettlementFamily f;
    f.K = QStringLiteral("FKD");
    f.caption = QStringLiteral("付款单");
    f.headerTable = db::Name("FKD_ZB");
    f.linesTable = db::Name("FKD_MX");
    f.settlementTable = db::Name("FKD_JS");
    f.amountLabel = QStringLiteral("实付金额");
    f.totalLabel = QStringLiteral("付款合计");
    f.lineAmountLabel = QStringLiteral("本次付款");
    f.advanceBox = QStringLiteral("本款是预付款");
    f.onBehalfBox = QStringLiteral("本款是代付款");
    f.iniSection = QStringLiteral("FKD");
    f.iniKey = QStringLiteral("DFK");
    f.pickerKind = QStringLiteral("GHS");
    f.sources = {
        {QStringLiteral("XDD"), db::Name("XDD_ZB"), false, false, {}, true},
        {QStringLiteral("RKD"), db::Name("RKD_ZB"), false, false, {}, false},
        {QStringLiteral("XTD"), db::Name("XTD_ZB"), false, false, {}, false},
        {QStringLiteral("SKD"), db::Name("SKD_ZB"), true, true, {}, true},
        {QStringLiteral("ZCD"), db::Name("ZCD_ZB"), true, false, {}, false},
        {QStringLiteral("QCWLD-YF"), db::Name("QCWLD_ZB"), false, false, QStringLiteral("应付账款"), false},
        {QStringLiteral("QCWLD-YS"), db::Name("QCWLD_ZB"), false, false, QStringLiteral("预收账款"), true},
    };
    f.debtColumn = QStringLiteral("YFE");
    f.debtLabel = QStringLiteral("应付额");
    f.advanceColumn = QStringLiteral("YSE");
    f.advanceLabel = QStringLiteral("预收额");
    f.debtBalance = QStringLiteral("YINFYE");
    f.advanceBalance = QStringLiteral("YUSYE");
    f.advanceDocBalance = QStringLiteral("YUFYE");
    f.summary = QStringLiteral("付款：");
    f.advanceSummary = QStringLiteral("预付：");
    f.amountHotKey = 332;
    return f;
}

// Why a settle step changed no row, re-read: an opening line that is there had too little open.
[[noreturn]] void refuseOpeningLine(db::Connection& c, const SettleTarget& t, const QString& tooMuch)
{
    // The header's approval is not asked again, since both callers have checked it under lock
    // before they get here. With 30 open and 50 to settle the line is found and the answer is
    // tooMuch; a line deleted or of another partner counts 0 and reads as gone.
    const QVariant found = db::scalar(c, QStringLiteral("select count(*) from QCWLD_MX where ID=:id and XH=:xh and KXLX=:kx and DWBM=:dw"),
                                      {{QStringLiteral("id"), t.openingId}, {QStringLiteral("xh"), t.openingLine},
                                       {QStringLiteral("kx"), t.source->openingKind}, {QStringLiteral("dw"), t.partner}});
    // The message names t.id rather than the opening document's number, and t.line tells the
    // caller which line was refused.
    throw OpenItemRefused(found.toLongLong() > 0 ? tooMuch : SourceGoneText(t.id), t.line);
}

// The same for a document: one still approved had too little open (a take-back needs none).
[[noreturn]] void refuseDocument(db::Connection& c, const SettleTarget& t, bool settle, const QString& tooMuch)
{
    // SH='T' is part of the count, so a deleted document and one no longer approved give the same
    // message.
    const QVariant approved = db::scalar(c, QStringLiteral("select count(*) from ") + t.source->table.sql(c.dialect()) +
                                                QStringLiteral(" where ID=:id and DWBM=:dw and SH='T'"),
                                         {{QStringLiteral("id"), t.id}, {QStringLiteral("dw"), t.partner}});
    throw OpenItemRefused(approved.toLongLong() > 0 && settle ? tooMuch : SourceGoneText(t.id), t.line);
}

// An array literal of the texts, bound as one value.
QString textArray(const QStringList& items)
{
    // An empty list gives "{}", an array without elements. The texts go through AppendArrayElement
    // because a comma or brace inside one would otherwise break the literal.
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += u',';
        db::AppendArrayElement(out, items[i]);
    }
    return out + u'}';
}

// The amount's text in cents ("-0.01"): exact, whatever the double holds.
QString centsText(qint64 units)
{
    // The sign is put on separately because −1 / 100 is 0 in integers and would lose it: −1
    // becomes "-0.01". The padding keeps 1205 as "12.05" and not "12.5".
    const QString whole = QString::number(std::abs(units) / 100);
    return (units < 0 ? QStringLiteral("-") : QString()) + whole + u'.' + QString::number(std::abs(units) % 100).rightJustified(2, u'0');
}

// The settle step's sets and, settling, its guard, over target_row and batch_rows.x (signed:
// a take-back moves by the negative amount).
QStringList setsOfStep()
{
    // With EJS 20 and WJS 80, x = 30 gives 50 and 50, and x = −30 afterwards gives 20 and 80
    // again. The sum of the two stays the same, and a null counts as 0.
    return {QStringLiteral("EJS=round(coalesce(target_row.EJS,0)+batch_rows.x,2)"),
            QStringLiteral("WJS=round(coalesce(target_row.WJS,0)-batch_rows.x,2)")};
}
// The open amount must have the sign of x and be at least as large: −30 passes on −50, while 30 on
// −50 or 30 on 20 does not. A zero x passes neither half, which is why such targets are left out
// beforehand.
const QString kGuard = QStringLiteral("(batch_rows.x>0 and round(coalesce(target_row.WJS,0),2)>=batch_rows.x or "
                                      "batch_rows.x<0 and round(coalesce(target_row.WJS,0),2)<=batch_rows.x)");

// Several targets of one table, each row named once, on PostgreSQL.
void settleTogether(db::Connection& c, const std::vector<const SettleTarget*>& rows, bool settle, const QString& tooMuch)
{
    // Table and conditions come from the first row and hold for the whole batch; so does the
    // partner, hence the targets of one call must belong to one partner.
    const OpenSource& s = *rows.front()->source;
    const db::Dialect& d = c.dialect();
    const QString partner = rows.front()->partner;
    QStringList ids, amounts, lines, kinds;
    for (const SettleTarget* t : rows) {
        // Sent as decimal text built from whole cents, so the database receives exactly two
        // decimals and no binary remainder.
        const qint64 units = qint64(std::llround(RoundToScale(kAmountScale, t->amount) * 100));
        amounts << centsText(settle ? units : -units);
        if (s.isOpening()) {
            ids << t->openingId;
            lines << QString::number(t->openingLine);
            // Kept per row, since a run of opening lines may mix kinds that share the table.
            kinds << t->source->openingKind;
        } else {
            ids << t->id;
        }
    }
    QStringList where;
    QList<QPair<QString, QString>> arrays;
    if (s.isOpening()) {
        // The opening documents' headers first, as their own unapproval holds them.
        QStringList headers = ids;
        // Several lines often belong to one opening document. The headers are locked in bytewise
        // ID order, so two postings that run at once take them in the same order and do not wait
        // for each other in a circle.
        headers.removeDuplicates();
        QSet<QString> approved;
        db::Query h(c, QStringLiteral("select ID, SH from QCWLD_ZB where ID = any(CAST(:ids AS text[])) order by ") +
                           d.bytewise(QStringLiteral("ID")) + d.forUpdate());
        h.bind(QStringLiteral("ids"), textArray(headers)).exec();
        // Read under the lock, so the approval cannot change before this transaction ends. A
        // header that is gone never enters the set and is refused below like an unapproved one.
        while (h.next())
            if (text(h.value(1)) == QLatin1String("T"))
                approved.insert(text(h.value(0)));
        for (const SettleTarget* t : rows)
            if (!approved.contains(t->openingId))
                throw OpenItemRefused(SourceGoneText(t->id), t->line);
        // Locks the lines in (ID, XH) order before the update, which by itself promises no order
        // in which it visits its rows.
        db::Query l(c, QStringLiteral("select 1 from QCWLD_MX where (ID, XH) in (select * from unnest(CAST(:ids AS text[]), "
                                      "CAST(:xh AS int[]))) order by ") +
                           d.bytewise(QStringLiteral("ID")) + QStringLiteral(", XH") + d.forUpdate());
        l.bind(QStringLiteral("ids"), textArray(ids)).bind(QStringLiteral("xh"), QStringLiteral("{") + lines.join(u',') + u'}').exec();
        // Nothing is taken from the rows; the select is there for its locks.
        while (l.next()) {
        }
        // The arrays run in parallel: element i of each describes rows[i], so they must be equally
        // long and in the same order.
        arrays = {{QStringLiteral("id"), QStringLiteral("text")}, {QStringLiteral("xh"), QStringLiteral("int")},
                  {QStringLiteral("x"), QStringLiteral("numeric")}, {QStringLiteral("kx"), QStringLiteral("text")}};
        where = {QStringLiteral("target_row.ID=batch_rows.id"), QStringLiteral("target_row.XH=batch_rows.xh"),
                 QStringLiteral("coalesce(target_row.KXLX,'')=batch_rows.kx"), QStringLiteral("coalesce(target_row.DWBM,'')=:dw")};
    } else {
        // Only locks, in key order; approval and partner are checked by the conditions of the
        // update itself.
        db::Query l(c, QStringLiteral("select 1 from ") + s.table.sql(d) + QStringLiteral(" where ID = any(CAST(:ids AS text[])) order by ") +
                           d.bytewise(QStringLiteral("ID")) + d.forUpdate());
        l.bind(QStringLiteral("ids"), textArray(ids)).exec();
        while (l.next()) {
        }
        arrays = {{QStringLiteral("id"), QStringLiteral("text")}, {QStringLiteral("x"), QStringLiteral("numeric")}};
        where = {QStringLiteral("target_row.ID=batch_rows.id"), QStringLiteral("coalesce(target_row.DWBM,'')=:dw"),
                 QStringLiteral("target_row.SH='T'")};
        if (s.advancesOnly)
            where << QStringLiteral("target_row.BJ='T'");
    }
    // A take-back must go without the guard: its x is negative, so on a source with 20 still open,
    // taking back 30 would fail at 20 <= −30.
    if (settle)
        where << kGuard;
    QStringList casts, names;
    for (const auto& [name, type] : arrays) {
        casts << QStringLiteral("CAST(:%1 AS %2[])").arg(name, type);
        names << name;
    }
    // For openings the source's own table is the header QCWLD_ZB, while the amounts stand on the
    // lines, so QCWLD_MX is named here.
    db::Query u(c, db::ArraysUpdate(d, s.isOpening() ? db::Name("QCWLD_MX") : s.table, casts, names, setsOfStep(), where, true));
    u.bind(QStringLiteral("id"), textArray(ids)).bind(QStringLiteral("x"), QStringLiteral("{") + amounts.join(u',') + u'}');
    // These two placeholders exist only in the text for openings.
    if (s.isOpening())
        u.bind(QStringLiteral("xh"), QStringLiteral("{") + lines.join(u',') + u'}').bind(QStringLiteral("kx"), textArray(kinds));
    u.bind(QStringLiteral("dw"), partner).exec();
    // Holds indexes into rows. Even one miss throws, although the other rows of the batch have
    // been updated by then.
    const QList<int> missed = db::RowsNotWrittenOnce(u, int(rows.size()));
    if (missed.isEmpty())
        return;
    // The first in the order is the one the steps one by one would have stopped at.
    const SettleTarget& first = *rows[size_t(missed.front())];
    if (s.isOpening())
        refuseOpeningLine(c, first, tooMuch);
    refuseDocument(c, first, settle, tooMuch);
}

}  // namespace

// Returns null for a kind the family does not settle. The pointer leads into the family's own list
// and is valid only as long as that family.
const OpenSource* SettlementFamily::find(const QString& kind) const
{
    for (const OpenSource& s : sources)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

// An unknown kind counts as no advance.
bool SettlementFamily::isAdvance(const QString& kind) const
{
    const OpenSource* s = find(kind);
    return s && s->advance;
}

// Built at the first call and kept until the program ends, so pointers to its sources stay valid.
// SettleOpenItems compares such pointers by address; targets pointing into a copy of the family
// would not be taken as the same source.
const SettlementFamily& ReceiptFamily()
{
    static const SettlementFamily f = receipt();
    return f;
}

const SettlementFamily& PaymentFamily()
{
    static const SettlementFamily f = payment();
    return f;
}

// Returns approved items dated from the start day on, source after source and by date only within
// each source; a caller who wants one order by date must sort again. An empty department means no
// restriction.
QList<OpenItem> ListOpenItems(db::Connection& c, const SettlementFamily& family, const QString& partner,
                              const QString& department, const QDate& day, bool belowZero)
{
    // Compared with WJS rounded to cents, so a remainder of 0.001 is not listed as open.
    const QString open = belowZero ? QStringLiteral("<0") : QStringLiteral("<>0");
    QList<OpenItem> out;
    const db::Dialect& d = c.dialect();
    const QDateTime start(OpenItemsStart(c, day), QTime(0, 0));
    for (const OpenSource& s : family.sources) {
        QString sql;
        QList<QPair<QString, QVariant>> params{{QStringLiteral("dw"), partner}, {QStringLiteral("rq"), start}};
        // Bound only when the SQL below names :bm; the condition and the parameter depend on the
        // same test.
        if (!department.isEmpty())
            params.append({QStringLiteral("bm"), department});
        if (s.isOpening()) {
            // The first ten columns match those of the document query below, so one loop reads
            // both; M.ID, M.XH and Z.RQ follow as 10 to 12. The period is tested on the opening
            // document's date, while the item shows DJRQ from the line.
            sql = QStringLiteral("select M.DJID, M.DJRQ, M.ZY, M.YJS, M.EJS, M.WJS, M.JBRMC, M.ZDR, M.SHR, M.BZ, M.ID, M.XH, Z.RQ "
                                 "from QCWLD_ZB Z join QCWLD_MX M on Z.ID=M.ID "
                                 "where M.DWBM=:dw and Z.RQ>=:rq and Z.SH='T' and M.KXLX=:kx "
                                 "and round(coalesce(M.WJS,0),2)") + open +
                  (department.isEmpty() ? QString() : QStringLiteral(" and M.BMBM=:bm")) +
                  QStringLiteral(" order by M.DJRQ, ") + d.bytewise(QStringLiteral("M.DJID")) + QStringLiteral(", ") +
                  d.bytewise(QStringLiteral("M.ID")) + QStringLiteral(", M.XH");
            params.append({QStringLiteral("kx"), s.openingKind});
        } else {
            // The amount due stands in ZJE for some tables and in YJS for others; either way it is
            // read as column 3.
            sql = QStringLiteral("select ID, RQ, ZY, ") + (s.amountFromTotal ? QStringLiteral("ZJE") : QStringLiteral("YJS")) +
                  QStringLiteral(", EJS, WJS, JBRMC, ZDR, SHR, BZ from ") + s.table.sql(d) +
                  QStringLiteral(" where DWBM=:dw") + (department.isEmpty() ? QString() : QStringLiteral(" and BMBM=:bm")) +
                  QStringLiteral(" and RQ>=:rq and SH='T'") + (s.advancesOnly ? QStringLiteral(" and BJ='T'") : QString()) +
                  QStringLiteral(" and round(coalesce(WJS,0),2)") + open + QStringLiteral(" order by RQ, ") +
                  d.bytewise(QStringLiteral("ID"));
        }
        db::Query q(c, sql);
        for (const auto& [name, value] : params)
            q.bind(name, value);
        q.exec();
        while (q.next()) {
            OpenItem item;
            item.kind = s.kind;
            item.id = text(q.value(0));
            item.date = q.value(1).toDateTime();
            item.summary = text(q.value(2));
            // An own summary "A" on a line of 应收账款 becomes "期初往来余额-应收账款-A"; without one the text
            // ends after the kind.
            if (s.isOpening() && !family.plainOpeningSummary) {
                const QString own = item.summary;
                item.summary = QStringLiteral("期初往来余额-") + s.openingKind + (own.isEmpty() ? QString() : u'-' + own);
            }
            // openingId and openingLine are the key by which the settle step finds the row again;
            // item.id is the number of the document the line stands for.
            if (s.isOpening()) {
                item.openingId = text(q.value(10));
                item.openingLine = q.value(11).toInt();
                item.openingDate = q.value(12).toDateTime();
            }
            // A null amount converts to 0.
            item.YJS = q.value(3).toDouble();
            item.EJS = q.value(4).toDouble();
            item.WJS = q.value(5).toDouble();
            item.JBRMC = text(q.value(6));
            item.ZDR = text(q.value(7));
            item.SHR = text(q.value(8));
            item.BZ = text(q.value(9));
            out << item;
        }
    }
    return out;
}

QString SourceGoneText(const QString& id)
{
    return QStringLiteral("单据[") + id + QStringLiteral("]已不存在或未审核，不能结算！");
}

namespace {

// The two statements of one settled line, by what they depend on: a write-off of many lines
// settles one line a statement on SQLite, and making the texts anew for each was felt.
struct SettleTexts {
    // Both are made for each key, and SettleOpenItem runs the one that fits isOpening().
    QString opening, document;
};

const SettleTexts& settleTexts(const db::Dialect& d, const OpenSource& s, bool settle, bool positive)
{
    using Key = std::tuple<int, QString, bool, bool, bool>;
    // One map per thread needs no lock, and std::map leaves its elements in place when others are
    // added, so a returned reference stays valid.
    thread_local std::map<Key, SettleTexts> made;
    // The sign matters only to settling's guard.
    const Key key{int(d.kind()), s.table.sql(d), s.advancesOnly, settle, settle && positive};
    // Whatever changes the text must be part of the key; a new condition left out of it would hand
    // out the text made for another case.
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    // Settling moves the open amount towards zero and never past it; taking back needs nothing
    // more than an approved row (it gives back what this document took).
    QString guard;
    // Checked in the same statement that moves the amount, so nothing can come between the check
    // and the change. Settling 100 on an open 80 fails at 80 >= 100 and changes no row; −20 on −50
    // passes as −50 <= −20.
    if (settle)
        guard = positive ? QStringLiteral(" and round(coalesce(WJS,0),2)>=:g") : QStringLiteral(" and round(coalesce(WJS,0),2)<=:g");
    // Here the direction is in the text and the amount is bound with its own sign, unlike the
    // batch, which negates the amount.
    const QString sign = settle ? QStringLiteral("+") : QStringLiteral("-");
    const QString other = settle ? QStringLiteral("-") : QStringLiteral("+");
    const QString set = QStringLiteral(" set EJS=round(coalesce(EJS,0)") + sign + QStringLiteral(":a,2), WJS=round(coalesce(WJS,0)") +
                        other + QStringLiteral(":b,2)");
    SettleTexts t;
    // The kind and partner are checked, not searched by: the row is found by its key alone
    // (a plan on the partner's index would walk all the partner's lines for each one).
    t.opening = QStringLiteral("update QCWLD_MX") + set +
                QStringLiteral(" where ID=:id and XH=:xh and coalesce(KXLX,'')=:kx and coalesce(DWBM,'')=:dw") + guard;
    // The partner's own document only.
    t.document = QStringLiteral("update ") + std::get<1>(key) + set + QStringLiteral(" where ID=:id and coalesce(DWBM,'')=:dw and SH='T'") +
                 (s.advancesOnly ? QStringLiteral(" and BJ='T'") : QString()) + guard;
    return made.emplace(key, std::move(t)).first->second;
}

}  // namespace

// Settles or takes back one target, or throws OpenItemRefused; a normal return means that exactly
// one row moved or the amount was zero.
void SettleOpenItem(db::Connection& c, const SettleTarget& t, bool settle, const QString& tooMuch)
{
    const OpenSource& s = *t.source;
    const db::Dialect& d = c.dialect();
    const double x = RoundToScale(kAmountScale, t.amount);
    // Returns before the source is looked at, so a line without an amount is not refused even if
    // its source is gone.
    if (x == 0)
        return;
    const SettleTexts& texts = settleTexts(d, s, settle, x > 0);
    int changed = 0;
    if (s.isOpening()) {
        // The opening document's header first, as its own unapproval holds it.
        db::Query h(c, QStringLiteral("select SH from QCWLD_ZB where ID=:id") + d.forUpdate());
        h.bind(QStringLiteral("id"), t.openingId).exec();
        // The header stays locked, so the opening document cannot be unapproved between this check
        // and the update of its line.
        if (!h.next() || text(h.value(0)) != QLatin1String("T"))
            throw OpenItemRefused(SourceGoneText(t.id), t.line);
        db::Query u(c, texts.opening);
        u.bind("a", x).bind("b", x).bind("id", t.openingId).bind("xh", t.openingLine).bind("kx", s.openingKind).bind("dw", t.partner);
        // :g exists only in the settling texts; a take-back has no such placeholder to bind.
        if (settle)
            u.bind("g", x);
        u.exec();
        changed = u.rowsAffected();
        if (changed == 1)
            return;
        refuseOpeningLine(c, t, tooMuch);
    }
    // Needs no lock beforehand: SH='T' stands in the update's own condition, on the very row it
    // changes.
    db::Query u(c, texts.document);
    u.bind("a", x).bind("b", x).bind("id", t.id).bind("dw", t.partner);
    if (settle)
        u.bind("g", x);
    u.exec();
    if (u.rowsAffected() == 1)
        return;
    refuseDocument(c, t, settle, tooMuch);
}

// Expects the targets in (table, key) order. The order is kept, not made here, and it decides in
// which order rows are locked and which line is refused first.
void SettleOpenItems(db::Connection& c, const std::vector<SettleTarget>& sorted, bool settle, const QString& tooMuch)
{
    const bool together = c.kind() == db::Kind::PostgreSQL;
    for (std::size_t from = 0; from < sorted.size();) {
        // The run covers [from, to). Opening lines of different kinds may share one, since the
        // kind travels with each row.
        std::size_t to = from;
        // One table; its documents of one source (whose conditions the statement carries).
        while (to < sorted.size() && sorted[to].source->table == sorted[from].source->table &&
               (sorted[to].source->isOpening() || sorted[to].source == sorted[from].source))
            ++to;
        // The rows that change: a target of no amount changes none.
        std::vector<const SettleTarget*> rows;
        // Finds a source named by two lines. One UPDATE changes a row at most once, so such a run
        // must go step by step.
        QSet<QString> keys;
        bool once = true;
        for (std::size_t i = from; i < to; ++i) {
            const SettleTarget& t = sorted[i];
            if (RoundToScale(kAmountScale, t.amount) == 0)
                continue;
            rows.push_back(&t);
            const QString key = t.source->isOpening() ? t.openingId + u'\x1f' + QString::number(t.openingLine) : t.id;
            if (keys.contains(key))
                once = false;
            keys.insert(key);
        }
        // A row named twice moves twice, each step checked on what the one before left.
        if (together && once && rows.size() > 1)
            settleTogether(c, rows, settle, tooMuch);
        else
            for (const SettleTarget* t : rows)
                SettleOpenItem(c, *t, settle, tooMuch);
        // The loop above takes at least the target at from, so each round moves on.
        from = to;
    }
}

// Spreads the amount over the open items in their order, counting in whole cents. 100 over 60, 30
// and 50 gives 60, 30 and 10. An amount of 0 means settle everything: the same items get 60, 30
// and 50, and the total becomes 140.
QList<double> AllocateOpenItems(const QList<double>& open, const QList<double>& current, double amount, double* total)
{
    QList<double> out = current;
    // Fills up with zeros, so each open item has a place to write to even if current is shorter.
    while (out.size() < open.size())
        out << 0.0;
    const qint64 received = cents(amount);
    qint64 rest = received;
    for (int i = 0; i < open.size(); ++i) {
        const qint64 w = cents(open[i]);
        if (received == 0) {
            out[i] = fromCents(w);
            // With nothing received, rest starts at 0 and serves as the running sum of the open
            // amounts.
            rest += w;
        } else if (w <= rest) {
            // A negative item always fits while rest is not below zero, and it enlarges the rest:
            // 50 over −20 and 60 leaves 70 after the first, enough for the whole 60.
            out[i] = fromCents(w);
            rest -= w;
        } else {
            // The first item that does not fit takes what is left, possibly 0, and ends the
            // spreading; the items after it keep their values from current.
            out[i] = fromCents(rest);
            break;
        }
    }
    // total may be null. For a given amount it is that amount in cents, even when the items could
    // not use all of it.
    if (total)
        *total = received == 0 ? fromCents(rest) : fromCents(received);
    return out;
}

}  // namespace settlement
