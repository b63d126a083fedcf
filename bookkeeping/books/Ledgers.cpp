/*
 * Lays out two reports: the ledger of one account and the trial balance of the level-1 accounts.
 * The ledger takes its opening position and movement rows from the readers in Books and then walks
 * them once to carry the balance. The trial balance fills one map keyed by account code in three
 * passes, the year opening, the movement before the range and the movement within it, and works
 * out closings and totals only afterwards. On SQLite the movement is added up in memory, elsewhere
 * by the server.
 */
#include "Ledgers.h"

#include "db/Db.h"

#include <QHash>

#include <functional>
#include <map>

namespace books {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
const QString kDebit = QStringLiteral("借");

// Word and balance stay unset here because they depend on the rows before; Ledger fills them in.
LedgerRow ledgerRow(LedgerRow::Kind kind, const QString& summary, const Amounts& amounts, const QDate& day = {})
{
    LedgerRow r;
    r.kind = kind;
    r.summary = summary;
    r.debit = amounts.debit;
    r.credit = amounts.credit;
    r.day = day;
    return r;
}

// The amount cells start without a value, which keeps "nothing here" apart from a computed 0.
TrialRow trialRow(const QString& code, const QString& name, const QString& direction)
{
    TrialRow r;
    r.code = code;
    r.name = name;
    r.direction = direction;
    return r;
}

// The approved lines of the days d1..d2 summed per level-1 code in cents, each line rounded on its
// own, then named from the chart (a code the chart lacks, or no code, counts nowhere), as the
// server's grouped statement gives them. SQLite would sort every line to group them; its one
// pass over the vouchers and their lines is added up here instead.
void SummedLines(db::Connection& c, const QDate& d1, const QDate& d2,
                 const std::function<void(const QString&, const QString&, const QString&, qint64, qint64)>& take)
{
    struct Sums {
        qint64 debit = 0, credit = 0;
    };
    QHash<QByteArray, Sums> sums;  // by the code's bytes as stored
    {
        // The enclosing block ends this query before the chart is read.
        db::Query q(c, QStringLiteral("select M.KM1BM, CAST(ROUND(M.JFJE*100) AS integer), CAST(ROUND(M.DFJE*100) AS "
                                      "integer) from JZPZ_ZB Z join JZPZ_MX M on M.ID=Z.ID where Z.SH=:sh and "
                                      "Z.RQ>=:d1 and Z.RQ<:d2"));
        q.bind(QStringLiteral("sh"), QStringLiteral("T"))
            .bind(QStringLiteral("d1"), dayStart(d1))
            .bind(QStringLiteral("d2"), dayStart(d2.addDays(1)))
            .exec();
        db::Cell code, debit, credit;
        // A NULL amount falls to the default and counts as 0, so a line with only one side filled
        // still adds that side.
        const auto cents = [](const db::Cell& cell) {
            switch (cell.kind) {
            case db::Cell::Int:
            case db::Cell::LongLong:
                return cell.integer;
            case db::Cell::Double:
                return qint64(cell.real);
            default:
                return qint64(0);
            }
        };
        while (q.next()) {
            q.read(0, code);
            if (code.kind == db::Cell::Null)
                continue;
            // Points into the hash and holds only until the next insertion, which may move the
            // entries; it is set anew for each line.
            Sums* s;
            if (code.kind == db::Cell::Text) {
                // Looked up in place; the code's bytes are copied only when it is new.
                auto it = sums.find(QByteArray::fromRawData(code.data, code.size));
                // The lookup key merely borrows the cell's bytes, so a stored key must own a copy
                // that outlives the row.
                if (it == sums.end())
                    it = sums.insert(QByteArray(code.data, code.size), Sums{});
                s = &*it;
            } else {
                // A code stored as something other than text is keyed by its text form, so an
                // integer 1001 adds to the same sums as the text "1001".
                s = &sums[q.value(0).toString().toUtf8()];
            }
            q.read(1, debit);
            q.read(2, credit);
            s->debit += cents(debit);
            s->credit += cents(credit);
        }
    }
    if (sums.isEmpty())
        return;
    // The chart row of each code summed (compared byte by byte, as the join compares them).
    db::Query k(c, QStringLiteral("select BM, MC, FX from BM_KM"));
    k.exec();
    while (k.next()) {
        if (k.value(0).isNull())
            continue;
        // The stored code is matched untrimmed; trimming happens only on what is handed to take.
        const auto it = sums.constFind(k.value(0).toString().toUtf8());
        if (it != sums.constEnd())
            take(text(k.value(0)), text(k.value(1)), text(k.value(2)), it->debit, it->credit);
    }
}

}  // namespace

// The position is built from the opening of from's year alone, so the range has to stay within one
// calendar year for the balances to hold.
QList<LedgerRow> Ledger(db::Connection& c, const LedgerAccount& a, const QDate& from, const QDate& to, bool perLine)
{
    QList<LedgerRow> rows;
    const Amounts before = PositionBefore(c, a, from);
    // The opening goes in as the first row so that the running sum below starts from it. It is
    // kept out of period.
    rows.append(ledgerRow(LedgerRow::Opening, QStringLiteral("期初余额"), before));
    Amounts period;
    if (perLine) {
        for (const LineRow& l : LedgerLines(c, a, from, to)) {
            LedgerRow r = ledgerRow(LedgerRow::Line, l.summary, l.amounts, l.day);
            r.voucher = l.id;
            r.sourceName = l.sourceName;
            r.sourceId = l.sourceId;
            rows.append(r);
            period += l.amounts;
        }
    } else {
        for (const DayRow& d : DailyMovement(c, a, from, to)) {
            rows.append(ledgerRow(LedgerRow::Day, QStringLiteral("汇总"), d.amounts, d.day));
            period += d.amounts;
        }
    }
    // Debit and credit are carried separately and netted per row. With an opening of 100.00 on a
    // "借" account and a day of 50.00 debit and 30.00 credit, the day's balance is 150.00 - 30.00 =
    // 120.00.
    Amounts running;
    for (LedgerRow& r : rows) {
        running += Amounts{r.debit, r.credit};
        const Balance b = BalanceOf(a.direction, running);
        r.word = b.word;
        r.balance = b.amount;
    }
    // Nets the range's movement without the opening: 20.00 in the same example.
    const Balance moved = BalanceOf(a.direction, period);
    rows.append(ledgerRow(LedgerRow::Period, QStringLiteral("本期发生额及本期余额"), period));
    rows.last().word = moved.word;
    rows.last().balance = moved.amount;
    const Balance closing = BalanceOf(a.direction, running);
    // The two closing rows are appended after the running loop; inside it, their amounts would be
    // counted again. This one shows the debit and credit totals with the opening included, here
    // 150.00 and 30.00, and the balance 120.00.
    rows.append(ledgerRow(LedgerRow::Cumulative, QStringLiteral("累计发生额及期未余额"), running));
    rows.last().word = closing.word;
    rows.last().balance = closing.amount;
    return rows;
}

QList<TrialRow> TrialBalance(db::Connection& c, const QDate& from, const QDate& to)
{
    // The ordered map gives the report its order by code, and its references stay valid while
    // later accounts are inserted.
    std::map<QString, TrialRow> rows;  // by code
    const auto debitSide = [](const TrialRow& r) { return r.direction == kDebit; };
    // Openings: every approved opening line of the year on the account, added up.
    {
        db::Query q(c, QStringLiteral(
                           "select K.BM, K.MC, K.FX, CAST(COALESCE(SUM(ROUND(M.YE_JF*100)),0) AS bigint), "
                           "CAST(COALESCE(SUM(ROUND(M.YE_DF*100)),0) AS bigint) from BM_KM K "
                           "join QCKMD_MX M on M.KMID=K.ID join QCKMD_ZB Z on Z.ID=M.ID "
                           "where K.CC=0 and K.FL<>:root and Z.SH=:sh and Z.RQ>=:d1 and Z.RQ<:d2 group by K.BM, K.MC, K.FX"));
        q.bind(QStringLiteral("root"), QStringLiteral("*"))
            .bind(QStringLiteral("sh"), QStringLiteral("T"))
            .bind(QStringLiteral("d1"), dayStart(QDate(from.year(), 1, 1)))
            .bind(QStringLiteral("d2"), dayStart(QDate(from.year() + 1, 1, 1)))
            .exec();
        while (q.next()) {
            TrialRow r = trialRow(text(q.value(0)), text(q.value(1)), text(q.value(2)));
            const qint64 d = q.value(3).toLongLong(), cr = q.value(4).toLongLong();
            // Netted onto the account's own side, so a balance against that side is negative.
            const qint64 ye = debitSide(r) ? d - cr : cr - d;
            // An account whose opening nets to zero gets no row yet; a later movement can still
            // create it.
            if (ye == 0)
                continue;
            (debitSide(r) ? r.openingDebit : r.openingCredit) = ye;
            rows[r.code] = r;
        }
    }
    // The counting vouchers grouped by level-1 account, before the range and within it.
    const auto grouped = [&](const QDate& d1, const QDate& d2, const std::function<void(TrialRow&, qint64, qint64)>& take) {
        // Nothing lies before the range when it starts on 1 January, as the day before belongs to
        // the old year.
        if (d2 < d1)
            return;
        // Finds the account's row or makes one without amounts, so an account with movement but no
        // opening appears too.
        const auto named = [&](const QString& code, const QString& name, const QString& direction) -> TrialRow& {
            auto it = rows.find(code);
            if (it == rows.end())
                it = rows.emplace(code, trialRow(code, name, direction)).first;
            return it->second;
        };
        // Both branches count approved lines over the same days, close vouchers included, and hand
        // the same five values to take.
        if (c.kind() == db::Kind::SQLite) {
            SummedLines(c, d1, d2, [&](const QString& code, const QString& name, const QString& direction, qint64 d,
                                       qint64 cr) { take(named(code, name, direction), d, cr); });
            return;
        }
        // Summed per level-1 code first, then named from the chart: the chart is met once per code.
        db::Query q(c, QStringLiteral("select K.BM, K.MC, K.FX, S.D, S.C from (select M.KM1BM as KM, "
                                      "CAST(COALESCE(SUM(ROUND(M.JFJE*100)),0) AS bigint) as D, "
                                      "CAST(COALESCE(SUM(ROUND(M.DFJE*100)),0) AS bigint) as C from JZPZ_ZB Z "
                                      "join JZPZ_MX M on M.ID=Z.ID where Z.SH=:sh and Z.RQ>=:d1 and Z.RQ<:d2 "
                                      "group by M.KM1BM) S join BM_KM K on K.BM=S.KM"));
        q.bind(QStringLiteral("sh"), QStringLiteral("T"))
            .bind(QStringLiteral("d1"), dayStart(d1))
            .bind(QStringLiteral("d2"), dayStart(d2.addDays(1)))
            .exec();
        while (q.next())
            take(named(text(q.value(0)), text(q.value(1)), text(q.value(2))), q.value(3).toLongLong(),
                 q.value(4).toLongLong());
    };
    // Rolls the year opening forward to the start of the range: 500.00 on a "借" account with
    // 200.00 debit and 50.00 credit before it becomes 650.00. A missing opening starts from 0.
    grouped(QDate(from.year(), 1, 1), from.addDays(-1), [&](TrialRow& r, qint64 d, qint64 cr) {
        if (debitSide(r))
            r.openingDebit = r.openingDebit.value_or(0) + d - cr;
        else
            r.openingCredit = r.openingCredit.value_or(0) + cr - d;
    });
    // Movement within the range stays gross on both sides, and a side of zero is left without a
    // value.
    grouped(from, to, [](TrialRow& r, qint64 d, qint64 cr) {
        if (d != 0)
            r.movedDebit = d;
        if (cr != 0)
            r.movedCredit = cr;
    });
    QList<TrialRow> out;
    TrialRow total = trialRow(QStringLiteral("99999"), QStringLiteral("合 计"), QString());
    qint64 sums[6] = {};
    // Closings need all three passes done. A "借" account with opening 650.00 and movement 100.00
    // debit and 300.00 credit closes at 450.00; other accounts mirror this on the credit side.
    for (auto& [code, r] : rows) {
        const qint64 qcj = r.openingDebit.value_or(0), qcd = r.openingCredit.value_or(0);
        const qint64 bqj = r.movedDebit.value_or(0), bqd = r.movedCredit.value_or(0);
        if (debitSide(r))
            r.closingDebit = qcj + bqj - qcd - bqd;
        else
            r.closingCredit = qcd + bqd - qcj - bqj;
        // Must list the cells in the same order as totals below, since sums links the two by
        // index. The closing cells are read after they were set above.
        const std::optional<qint64>* cells[] = {&r.openingDebit, &r.openingCredit, &r.movedDebit,
                                                &r.movedCredit,  &r.closingDebit,  &r.closingCredit};
        for (int i = 0; i < 6; ++i)
            sums[i] += cells[i]->value_or(0);
        out.append(r);
    }
    std::optional<qint64>* totals[] = {&total.openingDebit, &total.openingCredit, &total.movedDebit,
                                       &total.movedCredit,  &total.closingDebit,  &total.closingCredit};
    // A column that sums to zero stays without a value in the total row.
    for (int i = 0; i < 6; ++i)
        if (sums[i] != 0)
            *totals[i] = sums[i];
    // Appended outside the map, so the total comes last whatever the account codes are.
    out.append(total);
    return out;
}

}  // namespace books
