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

}  // namespace books
