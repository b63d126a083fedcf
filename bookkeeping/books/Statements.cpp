#include "Statements.h"

#include "db/Db.h"

#include <QHash>

namespace books {

namespace {
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

QList<BalanceTableRow> AccountBalanceTable(db::Connection& c, const QDate& from, const QDate& to)
{
    QList<BalanceTableRow> rows;
    QHash<QString, int> byCode;
    {
        db::Query q(c, QStringLiteral("select BM, MC, FX, CC from BM_KM where FL<>:cls and QY_FLAG=:on order by BM"));
        q.bind(QStringLiteral("cls"), QStringLiteral("*")).bind(QStringLiteral("on"), QStringLiteral("T")).exec();
        while (q.next()) {
            BalanceTableRow r;
            r.code = text(q.value(0));
            r.level = q.value(3).toInt();
            r.name = QString(2 * qMax(0, r.level), u' ') + text(q.value(1));
            r.direction = text(q.value(2));
            byCode.insert(r.code, int(rows.size()));
            rows.append(r);
        }
    }
    // The account's own opening line; lines of an item or of no enabled account have no row here.
    const QMap<QString, OpeningLine> openings = OpeningLines(c, from.year());
    for (BalanceTableRow& r : rows) {
        const auto it = openings.constFind(r.code);
        if (it != openings.cend()) {
            r.opening = it->nc;
            r.before = it->lj;
        }
    }
    const auto add = [&](const QList<LevelMovement>& groups, Amounts BalanceTableRow::*into) {
        for (const LevelMovement& g : groups)
            for (const QString& code : {g.km1, g.km2, g.km3}) {
                if (code.isEmpty())
                    continue;
                const auto it = byCode.constFind(code);
                if (it != byCode.cend())
                    rows[*it].*into += g.amounts;
            }
    };
    add(MovementByLevels(c, QDate(from.year(), 1, 1), from.addDays(-1)), &BalanceTableRow::before);
    add(MovementByLevels(c, from, to), &BalanceTableRow::moved);
    for (BalanceTableRow& r : rows) {
        if (r.direction == QStringLiteral("借")) {
            r.start.debit = r.opening.debit + r.before.debit - r.before.credit;
            r.end.debit = r.start.debit + r.moved.debit - r.moved.credit;
        } else {
            r.start.credit = r.opening.credit + r.before.credit - r.before.debit;
            r.end.credit = r.start.credit + r.moved.credit - r.moved.debit;
        }
        r.year = r.before + r.moved;
    }
    return rows;
}

void IncomeStatement(db::Connection& c, const QDate& from, const QDate& to, QList<IncomeLine>& lines)
{
    const QMap<QString, OpeningLine> openings = OpeningLines(c, from.year());
    const QDate y0(from.year(), 1, 1);
    qint64 rangeResult = 0, yearResult = 0;
    const auto shown = [](qint64 v) { return v == 0 ? std::optional<qint64>() : std::optional<qint64>(v); };
    for (IncomeLine& l : lines) {
        l.range.reset();
        l.year.reset();
        if (l.account.isEmpty()) {
            if (l.op == QStringLiteral("=")) {
                l.range = shown(rangeResult);
                l.year = shown(yearResult);
            }
            continue;
        }
        // A code missing from the chart: matched as a level-1 code, no opening figures.
        std::optional<LedgerAccount> found = AccountOf(c, l.account);
        LedgerAccount a = found ? *found : LedgerAccount{};
        if (!found)
            a.code = l.account;
        const bool credit = l.op == QStringLiteral("+");
        const Amounts range = Movement(c, a, from, to, CloseVouchers::LeftOut);
        const Amounts year = Movement(c, a, y0, to, CloseVouchers::LeftOut);
        qint64 openingSigned = 0, ljDebit = 0, ljCredit = 0;
        if (found) {
            const auto it = openings.constFind(a.code);
            if (it != openings.cend()) {
                openingSigned = a.debitSide() ? it->nc.debit - it->nc.credit : it->nc.credit - it->nc.debit;
                ljDebit = it->lj.debit;
                ljCredit = it->lj.credit;
            }
        }
        const qint64 inRange = credit ? range.credit - range.debit : range.debit - range.credit;
        const qint64 toDate = credit ? openingSigned + ljCredit + year.credit - year.debit
                                     : openingSigned + ljDebit + year.debit - year.credit;
        rangeResult += credit ? inRange : -inRange;
        yearResult += credit ? toDate : -toDate;
        l.range = shown(inRange);
        l.year = shown(toDate);
    }
}

}  // namespace books
