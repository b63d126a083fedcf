/*
 * Answers each question about the books by composing SQL over the approved vouchers or opening
 * documents and reading the result in whole cents. The voucher readers share one condition, built
 * in two layers: approval and days first, then the account's column and chosen item. Each reader
 * puts its own select list before that condition and binds the parameters collected with it. A
 * position is the year opening plus the movement since 1 January, and BalanceOf turns such a debit
 * and credit pair into one signed figure. No state is kept between calls.
 */
#include "Books.h"

#include "db/Db.h"

namespace books {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// True for "T" or "t"; null, blank and other values are false.
bool flag(const QVariant& v) { return text(v).compare(QLatin1String("T"), Qt::CaseInsensitive) == 0; }

// Cents of a money column summed line by line, so the total is exact on both kinds.
QString cents(const QString& column)
{
    // COALESCE turns the NULL of a sum over no lines into 0. The column name is pasted into the
    // statement, so it has to be a name fixed in the code, never input.
    return QStringLiteral("CAST(COALESCE(SUM(ROUND(%1*100)),0) AS bigint)").arg(column);
}

QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// The counting lines of the account on whole days [from, to]: header Z, line M.
struct Where {
    // Begins with a blank and "from", so a select list fits straight before it and a "group by" or
    // "order by" straight after. Each :name in it needs its entry in params.
    QString sql;
    QList<QPair<QString, QVariant>> params;
    void bindTo(db::Query& q) const
    {
        for (const auto& [name, value] : params)
            q.bind(name, value);
    }
};

// Every counting line on whole days [from, to].
Where countingLines(const QDate& from, const QDate& to, CloseVouchers close)
{
    Where w;
    // The end is open and bound to midnight after the last day: for a range ending on 31 January,
    // d2 is 1 February 00:00, so a voucher of 31 January 15:00 still counts.
    w.sql = QStringLiteral(" from JZPZ_MX M join JZPZ_ZB Z on Z.ID=M.ID where Z.SH=:sh and Z.RQ>=:d1 and Z.RQ<:d2");
    w.params = {{QStringLiteral("sh"), QStringLiteral("T")},
                {QStringLiteral("d1"), dayStart(from)},
                {QStringLiteral("d2"), dayStart(to.addDays(1))}};
    if (close == CloseVouchers::LeftOut) {
        // Without the coalesce, a voucher whose DJLX is NULL would drop out too, since NULL<>'JZ'
        // is not true in SQL.
        w.sql += QStringLiteral(" and coalesce(Z.DJLX,'')<>:jz");
        w.params.append({QStringLiteral("jz"), QStringLiteral("JZ")});
    }
    return w;
}

Where countingLines(const LedgerAccount& a, const QDate& from, const QDate& to, CloseVouchers close)
{
    Where w = countingLines(from, to, close);
    // Matching the column of the account's own level also takes in lines booked on accounts below
    // it, because those lines carry the upper codes as well.
    w.sql += QStringLiteral(" and M.") + a.levelColumn() + QStringLiteral("=:km");
    w.params.append({QStringLiteral("km"), a.code});
    const QString item = vouchers::ItemColumn(a.itemKind);
    // Both the column and the item code must be there to narrow the lines; with an item kind
    // chosen but no code yet, the whole account is read.
    if (!item.isEmpty() && !a.itemCode.isEmpty()) {
        w.sql += QStringLiteral(" and M.") + item + QStringLiteral("=:item");
        w.params.append({QStringLiteral("item"), a.itemCode});
    }
    return w;
}

}  // namespace

QString CrossYearMessage() { return QStringLiteral("日期范围不能跨年度！"); }

// Only the years are compared, so 31 December to 1 January spans two years although it is two days
// long.
bool SpansYears(const QDate& from, const QDate& to) { return from.year() != to.year(); }

QString LedgerAccount::levelColumn() const
{
    switch (level) {
    case 1:
        return QStringLiteral("KM2BM");
    case 2:
        return QStringLiteral("KM3BM");
    default:
        // Below the third level a line names the account only in its own code.
        return level >= 3 ? QStringLiteral("KMBM") : QStringLiteral("KM1BM");
    }
}

std::optional<LedgerAccount> AccountOf(db::Connection& c, const QString& code)
{
    db::Query q(c, QStringLiteral("select BM, MC, QC, CC, FX, FZ_DW, FZ_BM, FZ_YG from BM_KM where BM=:bm"));
    q.bind(QStringLiteral("bm"), code).exec();
    // A blank code gives no account even if a chart row should match it. The lookup uses the code
    // as passed, untrimmed.
    if (code.trimmed().isEmpty() || !q.next())
        return std::nullopt;
    LedgerAccount a;
    a.code = text(q.value(0));
    a.name = text(q.value(1));
    a.fullName = text(q.value(2));
    a.level = q.value(3).toInt();
    a.direction = text(q.value(4));
    vouchers::Account flags;
    flags.partner = flag(q.value(5));
    flags.department = flag(q.value(6));
    flags.employee = flag(q.value(7));
    // Only what may be chosen is set here; itemKind stays None, so the account reads as a whole
    // until the caller picks an item.
    a.offered = vouchers::ItemKindFor(flags);
    return a;
}

Amounts YearOpening(db::Connection& c, const LedgerAccount& a, int year)
{
    // Openings are found by one joined code: account 1122 with item 003 is looked up as 1122003.
    // An empty item code leaves the plain account code, in step with countingLines.
    const QString code = a.itemKind == vouchers::ItemKind::None ? a.code : a.code + a.itemCode;
    db::Query q(c, QStringLiteral("select ") + cents(QStringLiteral("M.NC_JF")) + u'+' + cents(QStringLiteral("M.LJ_JF")) +
                       QStringLiteral(", ") + cents(QStringLiteral("M.NC_DF")) + u'+' + cents(QStringLiteral("M.LJ_DF")) +
                       QStringLiteral(" from QCKMD_MX M join QCKMD_ZB Z on Z.ID=M.ID where Z.SH=:sh and Z.RQ>=:d1 and "
                                      "Z.RQ<:d2 and M.KMBM=:km"));
    q.bind(QStringLiteral("sh"), QStringLiteral("T"))
        .bind(QStringLiteral("d1"), dayStart(QDate(year, 1, 1)))
        .bind(QStringLiteral("d2"), dayStart(QDate(year + 1, 1, 1)))
        .bind(QStringLiteral("km"), code)
        .exec();
    Amounts out;
    if (q.next()) {
        out.debit = q.value(0).toLongLong();
        out.credit = q.value(1).toLongLong();
    }
    return out;
}

Amounts Movement(db::Connection& c, const LedgerAccount& a, const QDate& from, const QDate& to, CloseVouchers close)
{
    Amounts out;
    // An empty range is a normal case: PositionBefore asks for one when its range starts on 1
    // January.
    if (to < from)
        return out;
    const Where w = countingLines(a, from, to, close);
    db::Query q(c, QStringLiteral("select ") + cents(QStringLiteral("M.JFJE")) + QStringLiteral(", ") +
                       cents(QStringLiteral("M.DFJE")) + w.sql);
    w.bindTo(q);
    q.exec();
    if (q.next()) {
        out.debit = q.value(0).toLongLong();
        out.credit = q.value(1).toLongLong();
    }
    return out;
}

Amounts PositionBefore(db::Connection& c, const LedgerAccount& a, const QDate& from)
{
    // For 1 March 2024 the movement runs from 1 January to 29 February. For 1 January it would end
    // on 31 December of the year before, so Movement returns zero and the opening stands alone.
    return YearOpening(c, a, from.year()) + Movement(c, a, QDate(from.year(), 1, 1), from.addDays(-1));
}

Balance BalanceOf(const QString& direction, const Amounts& a)
{
    const bool debit = direction == QStringLiteral("借");
    Balance b;
    // The sign shows a balance against the account's side, while the word stays that of the side:
    // a "借" account with 100.00 debit and 250.00 credit gives -150.00 and "借". A direction other
    // than "借" is treated as credit.
    b.amount = debit ? a.debit - a.credit : a.credit - a.debit;
    b.word = b.amount == 0 ? QStringLiteral("平") : (debit ? QStringLiteral("借") : QStringLiteral("贷"));
    return b;
}

QList<DayRow> DailyMovement(db::Connection& c, const LedgerAccount& a, const QDate& from, const QDate& to)
{
    // Grouped by the whole timestamp, then folded into days: a day's vouchers may carry times.
    const Where w = countingLines(a, from, to, CloseVouchers::Counted);
    db::Query q(c, QStringLiteral("select Z.RQ, ") + cents(QStringLiteral("M.JFJE")) + QStringLiteral(", ") +
                       cents(QStringLiteral("M.DFJE")) + w.sql + QStringLiteral(" group by Z.RQ order by Z.RQ"));
    w.bindTo(q);
    q.exec();
    QList<DayRow> out;
    while (q.next()) {
        const QDate day = db::toDateTime(q.value(0)).date();
        // Comparing with the last row alone is enough because the rows come in time order; without
        // that order a day could appear twice. Vouchers at 09:00 and 15:00 share one row, and a
        // day without vouchers gets none.
        if (out.isEmpty() || out.constLast().day != day)
            out.append({day, {}});
        out.last().amounts += Amounts{q.value(1).toLongLong(), q.value(2).toLongLong()};
    }
    return out;
}

QList<LineRow> LedgerLines(db::Connection& c, const LedgerAccount& a, const QDate& from, const QDate& to)
{
    const Where w = countingLines(a, from, to, CloseVouchers::Counted);
    // Single lines are read here, so nothing replaces a NULL amount in the SQL; it becomes 0
    // through toLongLong.
    db::Query q(c, QStringLiteral("select Z.RQ, Z.ID, M.XH, M.ZY, Z.DJMC, Z.DJID, Z.DJLX, CAST(ROUND(M.JFJE*100) AS bigint), "
                                  "CAST(ROUND(M.DFJE*100) AS bigint)") +
                       w.sql + QStringLiteral(" order by Z.RQ, Z.ID, M.XH"));
    w.bindTo(q);
    q.exec();
    QList<LineRow> out;
    while (q.next()) {
        LineRow r;
        r.day = db::toDateTime(q.value(0)).date();
        r.id = text(q.value(1));
        r.xh = q.value(2).toInt();
        r.summary = text(q.value(3));
        r.sourceName = text(q.value(4));
        r.sourceId = text(q.value(5));
        r.sourceKind = text(q.value(6));
        r.amounts = {q.value(7).toLongLong(), q.value(8).toLongLong()};
        out.append(r);
    }
    return out;
}

QMap<QString, OpeningLine> OpeningLines(db::Connection& c, int year)
{
    db::Query q(c, QStringLiteral("select M.KMBM, ") + cents(QStringLiteral("M.NC_JF")) + QStringLiteral(", ") +
                       cents(QStringLiteral("M.NC_DF")) + QStringLiteral(", ") + cents(QStringLiteral("M.LJ_JF")) +
                       QStringLiteral(", ") + cents(QStringLiteral("M.LJ_DF")) +
                       QStringLiteral(" from QCKMD_MX M join QCKMD_ZB Z on Z.ID=M.ID where Z.SH=:sh and Z.RQ>=:d1 and "
                                      "Z.RQ<:d2 group by M.KMBM"));
    q.bind(QStringLiteral("sh"), QStringLiteral("T"))
        .bind(QStringLiteral("d1"), dayStart(QDate(year, 1, 1)))
        .bind(QStringLiteral("d2"), dayStart(QDate(year + 1, 1, 1)))
        .exec();
    QMap<QString, OpeningLine> out;
    while (q.next()) {
        // Codes are trimmed after the database has grouped them, so two groups can meet under one
        // key; adding instead of assigning keeps both. A new key starts at zero.
        OpeningLine& l = out[text(q.value(0))];
        l.nc += Amounts{q.value(1).toLongLong(), q.value(2).toLongLong()};
        l.lj += Amounts{q.value(3).toLongLong(), q.value(4).toLongLong()};
    }
    return out;
}

QList<LevelMovement> MovementByLevels(db::Connection& c, const QDate& from, const QDate& to, CloseVouchers close)
{
    QList<LevelMovement> out;
    if (to < from)
        return out;
    const Where w = countingLines(from, to, close);
    db::Query q(c, QStringLiteral("select M.KM1BM, M.KM2BM, M.KM3BM, ") + cents(QStringLiteral("M.JFJE")) +
                       QStringLiteral(", ") + cents(QStringLiteral("M.DFJE")) + w.sql +
                       QStringLiteral(" group by M.KM1BM, M.KM2BM, M.KM3BM"));
    w.bindTo(q);
    q.exec();
    // NULL and blank level codes both become empty strings here, and such groups are not merged,
    // so the same three codes may come more than once.
    while (q.next())
        out.append({text(q.value(0)), text(q.value(1)), text(q.value(2)),
                    {q.value(3).toLongLong(), q.value(4).toLongLong()}});
    return out;
}

Period CurrentPeriod(int year, int month)
{
    Period p;
    p.year = year;
    p.month = month;
    p.first = QDate(year, month, 1);
    // Stepping back from the first of the next month finds the month's length: February 2024 gives
    // 1 March less one day, 29 February.
    p.last = p.first.addMonths(1).addDays(-1);
    return p;
}

}  // namespace books
