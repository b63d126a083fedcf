/*
 * Computes the account balance table, the income statement and the balance sheet from yearly
 * opening lines and voucher movements. The account table builds its own rows from the chart of
 * accounts, while the other two fill in a layout handed over by the caller and clear its old
 * figures first. Sums are kept in integer cents throughout, and in the two layouts a zero becomes
 * an absent value only when it is stored for display. Order matters in both layouts, since result
 * lines and formulas use what earlier lines have produced.
 */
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
    // Maps an account code to its index in rows; the indexes hold because rows is neither
    // reordered nor shortened after this loop.
    QHash<QString, int> byCode;
    {
        db::Query q(c, QStringLiteral("select BM, MC, FX, CC from BM_KM where FL<>:cls and QY_FLAG=:on order by BM"));
        q.bind(QStringLiteral("cls"), QStringLiteral("*")).bind(QStringLiteral("on"), QStringLiteral("T")).exec();
        while (q.next()) {
            BalanceTableRow r;
            r.code = text(q.value(0));
            r.level = q.value(3).toInt();
            // An account with CC 2 is indented by four blanks; qMax keeps a negative CC from
            // producing a negative length.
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
            // The cumulative amounts of the opening line are the starting value of before; the
            // movements from 1 January are added on top, so this must run before the add calls.
            r.before = it->lj;
        }
    }
    // Adds each group to the row of every level code it carries, through a member pointer that
    // picks the column. A group with km1 "1002" and km2 "100201" counts in both rows, so a parent
    // includes its sub-accounts and summing rows across levels would count amounts more than once.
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
        // A balance is carried in one cell and may go negative there. For a debit account with an
        // opening of 10000, earlier movements of 5000 debit and 3000 credit give a start of 12000;
        // a further credit of 20000 in the range gives an end of -8000, still in the debit cell.
        // Any direction other than "借" is handled as credit.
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
    // Running results in cents over the account lines passed so far. A "=" line shows them without
    // resetting them, so a later "=" continues from the same total.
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
        // Any operator but "+", an empty one included, makes the line debit-natured and subtracts
        // it from the results.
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
        // The line shows its own figure unsigned by the operator; only the running result applies
        // the sign. A "+" line of 100000 followed by a "-" line of 60000 shows both as positive
        // and leaves a result of 40000.
        rangeResult += credit ? inRange : -inRange;
        yearResult += credit ? toDate : -toDate;
        l.range = shown(inRange);
        l.year = shown(toDate);
    }
}

namespace {

enum class Side { None, Left, Right };
// The first digit of a code decides its side of the sheet. Codes that are empty or start with
// anything but 1 to 4 have no side, and BalanceSheet skips them.
Side sideOf(const QString& code)
{
    const QChar c = code.isEmpty() ? QChar() : code.at(0);
    if (c == u'1' || c == u'4')
        return Side::Left;
    if (c == u'2' || c == u'3')
        return Side::Right;
    return Side::None;
}

QStringList codesOf(const QString& list)
{
    QStringList out;
    for (const QString& part : list.split(u','))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

// The totals of one numbered line, kept so that later formulas can refer to it; ye is the closing
// balance.
struct Acc {
    qint64 nc = 0, jf = 0, df = 0, ye = 0;
};

}  // namespace

std::optional<QString> BalanceSheet(db::Connection& c, const QDate& cutOff, QList<SheetRow>& rows)
{
    // The listed codes of each row and side.
    QList<QStringList> lists[2];
    for (SheetRow& r : rows) {
        for (SheetSide* s : {&r.left, &r.right}) {
            s->direction.clear();
            s->opening.reset();
            s->debit.reset();
            s->credit.reset();
            s->closing.reset();
        }
        lists[0].append(codesOf(r.left.accounts));
        lists[1].append(codesOf(r.right.accounts));
    }
    const auto sideOfRow = [&](int row, Side side) -> SheetSide& { return side == Side::Left ? rows[row].left : rows[row].right; };
    const auto firstListing = [&](Side side, const QString& code) {
        const QList<QStringList>& l = lists[side == Side::Left ? 0 : 1];
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(code))
                return i;
        return -1;
    };
    QList<qint64> nc(rows.size() * 2, 0), jf(rows.size() * 2, 0), df(rows.size() * 2, 0);
    // The three total lists hold both sides of a row next to each other: row 3 uses slot 6 for the
    // left and 7 for the right.
    const auto slot = [](int row, Side side) { return row * 2 + (side == Side::Left ? 0 : 1); };

    for (const LevelMovement& g : MovementByLevels(c, QDate(cutOff.year(), 1, 1), cutOff)) {
        const Side side = sideOf(g.km1);
        if (side == Side::None)
            continue;
        for (const QString& code : {g.km1, g.km2, g.km3}) {
            if (code.isEmpty())
                continue;
            const int row = firstListing(side, code);
            if (row < 0)
                continue;
            jf[slot(row, side)] += g.amounts.debit;
            df[slot(row, side)] += g.amounts.credit;
            // Stops at the first level that a row lists, so a group is counted once. With "1002"
            // on one row and "100201" on another, a group carrying both codes goes to the "1002"
            // row.
            break;
        }
    }

    const QMap<QString, OpeningLine> openings = OpeningLines(c, cutOff.year());
    db::Query q(c, QStringLiteral("select BM, FX from BM_KM where FL<>:cls order by BM"));
    q.bind(QStringLiteral("cls"), QStringLiteral("*")).exec();
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        const QString direction = q.value(1).toString().trimmed();
        const Side side = sideOf(code);
        if (side == Side::None)
            continue;
        const int row = firstListing(side, code);
        if (row < 0)
            continue;
        // Set before the opening is looked at, so an account without an opening line, or one
        // skipped for its listed parent, still decides the row's direction. Codes arrive in
        // ascending order, which makes the highest matching code the last.
        sideOfRow(row, side).direction = direction;
        // A parent's opening already holds its sub-accounts': counted once when both are listed.
        bool parentListed = false;
        for (const QString& other : lists[side == Side::Left ? 0 : 1][row])
            if (other != code && code.startsWith(other))
                parentListed = true;
        const auto it = openings.constFind(code);
        if (parentListed || it == openings.cend())
            continue;
        const qint64 signedNc = direction == QStringLiteral("借") ? it->nc.debit - it->nc.credit : it->nc.credit - it->nc.debit;
        nc[slot(row, side)] += signedNc;
        jf[slot(row, side)] += it->lj.debit;
        df[slot(row, side)] += it->lj.credit;
    }

    const auto shown = [](qint64 v) { return v == 0 ? std::optional<qint64>() : std::optional<qint64>(v); };
    QMap<int, Acc> accs[2];
    for (int i = 0; i < rows.size(); ++i) {
        for (Side side : {Side::Left, Side::Right}) {
            SheetSide& s = sideOfRow(i, side);
            const int k = slot(i, side);
            s.opening = shown(nc[k]);
            s.debit = shown(jf[k]);
            s.credit = shown(df[k]);
            // A side without a line number shows its opening and movements but gets no closing
            // balance, its formula is not evaluated, and no formula can refer to it.
            if (s.line == 0)
                continue;
            QMap<int, Acc>& acc = accs[side == Side::Left ? 0 : 1];
            const QString formula = QString(s.formula).remove(u'H').trimmed();
            if (!s.formula.trimmed().isEmpty()) {
                // Terms are added to whatever this line number already holds, which is zero for a
                // new number.
                Acc& h = acc[s.line];
                int at = 0;
                // The bound includes the end position so that a formula left empty after removing
                // "H" still enters once and is refused as an empty term. "H1+H2-H3" is read as
                // "1+2-3"; with closings of 50000, 20000 and 10000 it yields 60000.
                while (at <= formula.size()) {
                    int sign = 1;
                    if (at < formula.size() && (formula[at] == u'+' || formula[at] == u'-')) {
                        sign = formula[at] == u'-' ? -1 : 1;
                        ++at;
                    }
                    int end = at;
                    while (end < formula.size() && formula[end] != u'+' && formula[end] != u'-')
                        ++end;
                    const QString term = formula.mid(at, end - at);
                    bool digits = !term.isEmpty();
                    for (QChar ch : term)
                        digits = digits && ch >= u'0' && ch <= u'9';
                    // Nine digits always fit an int, so toInt cannot overflow. A trailing or
                    // doubled sign gives an empty term, and a blank inside a term is no digit;
                    // both end in the message. The row it names is the position in the layout, not
                    // the line number, and rows filled before it keep their figures.
                    if (!digits || term.size() > 9)
                        return QStringLiteral("第%1行的计算公式“%2”中“%3”不是行次！").arg(i + 1).arg(s.formula, term);
                    // A line number not computed yet, or one that does not exist on this side,
                    // yields zeros and no error.
                    const Acc t = acc.value(term.toInt());
                    Acc& target = acc[s.line];
                    target.nc += sign * t.nc;
                    target.jf += sign * t.jf;
                    target.df += sign * t.df;
                    target.ye += sign * t.ye;
                    at = end;
                    if (at >= formula.size())
                        break;
                }
                s.opening = shown(h.nc);
                s.debit = shown(h.jf);
                s.credit = shown(h.df);
                s.closing = shown(h.ye);
            } else {
                Acc a;
                a.nc = nc[k];
                a.jf = jf[k];
                a.df = df[k];
                // A debit row with an opening of 10000, debits of 5000 and credits of 3000 closes
                // at 12000. Any other direction, including the empty one of a row that matched no
                // account, closes on the credit side.
                a.ye = s.direction == QStringLiteral("借") ? a.nc + a.jf - a.df : a.nc + a.df - a.jf;
                acc[s.line] = a;
                s.closing = shown(a.ye);
            }
        }
    }
    return std::nullopt;
}

}  // namespace books
