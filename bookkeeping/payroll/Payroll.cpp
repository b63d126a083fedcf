/*
 * Does the payroll's calculation and storage: it binds items to amount columns, computes lines
 * with tax, and saves, approves, unapproves or clears months. Amounts are read from rows into
 * whole cents, calculated as integers and turned back only when written. Items and brackets are
 * loaded first, ComputeSheet fills the result columns from them, and SaveMonth sums those results
 * into the header before storing both. Changes to a stored month's state go through ClaimMonth,
 * whose conditional update lets a workstation with outdated data find out that it lost.
 */
#include "Payroll.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "vouchers/VoucherRecord.h"

#include <QSet>

#include <functional>

namespace payroll {

namespace {

const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");

// Null, empty and blank values all come out as an empty string, so the comparisons below need no
// separate null test.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// A null amount counts as zero, so unfilled cells can be summed.
qint64 cents(const QVariant& v) { return v.isNull() ? 0 : vouchers::ToCents(v.toDouble()); }
QVariant money(qint64 c) { return vouchers::FromCents(c); }

// x / 10000 to the nearest whole number, a half to the even one.
qint64 divideEven(__int128 x)
{
    // The sign is set aside because the remainder of a negative number is negative in C++ and
    // would never exceed 5000; amounts of either sign now round alike.
    const bool negative = x < 0;
    if (negative)
        x = -x;
    __int128 q = x / 10000;
    const __int128 r = x % 10000;
    // 25000 gives q 2 and r 5000 and stays 2, as 2 is even; 35000 gives 3 and 5000 and becomes 4.
    if (r > 5000 || (r == 5000 && (q % 2) != 0))
        ++q;
    return qint64(negative ? -q : q);
}

// Thrown inside SaveMonth's transaction to leave it before the commit, then turned into
// StateChangedText.
struct StateChanged {};

struct HeaderState {
    // Stays false when the month has no header row, which empty fields alone would not show.
    bool found = false;
    QString sh, jt, pzhJt, zf, pzhZf;
    qint64 zje = 0;
};

HeaderState readHeader(db::Connection& c, const QString& year, const QString& month)
{
    HeaderState h;
    db::Query q(c, QStringLiteral("select SH, JT, PZH_JT, ZF, PZH_ZF, ZJE from GZ_ZB where ND=:nd and YF=:yf"));
    q.bind(QStringLiteral("nd"), year).bind(QStringLiteral("yf"), month).exec();
    if (q.next()) {
        h.found = true;
        h.sh = text(q.value(0));
        h.jt = text(q.value(1));
        h.pzhJt = text(q.value(2));
        h.zf = text(q.value(3));
        h.pzhZf = text(q.value(4));
        h.zje = cents(q.value(5));
    }
    return h;
}

// Keeps every other writer that asks for the same name waiting until this transaction ends
// (SQLite's write transaction already does).
void holdUntilEnd(db::Connection& c, const QString& name)
{
    // An empty lock text means the dialect needs no statement here.
    if (const QString lock = c.dialect().transactionLock(); !lock.isEmpty())
        db::exec(c, lock, {{QStringLiteral("key"), name}});
}

QString failureText(const std::exception& e)
{
    // DbError carries its text as a QString; other exceptions only offer what(), read as UTF-8.
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

// Tests and changes the month's header in one statement, so no other writer can slip in between.
// The result is the number of rows changed: callers expect 1 and take anything else as a lost
// claim. The set and condition texts become part of the statement, so values belong in params; nd,
// yf, t, f and e are added here and must not be passed again.
int ClaimMonth(db::Connection& c, const QString& year, const QString& month, const QString& set,
               const QString& condition, QList<QPair<QString, QVariant>> params)
{
    params << qMakePair(QStringLiteral("nd"), QVariant(year)) << qMakePair(QStringLiteral("yf"), QVariant(month))
           << qMakePair(QStringLiteral("t"), QVariant(T)) << qMakePair(QStringLiteral("f"), QVariant(F))
           << qMakePair(QStringLiteral("e"), QVariant(QStringLiteral("")));
    return db::exec(c, QStringLiteral("update GZ_ZB set ") + set + QStringLiteral(" where ND=:nd and YF=:yf and ") + condition,
                    params);
}

QString StateChangedText() { return QStringLiteral("本月工资数据已被另一工作站改变，请重新读取本月数据！"); }

// Reads the items in XH order, which also becomes the order of the sheet's columns. When two items
// share a column the list comes back empty with refusal filled; on success refusal is cleared, so
// a caller can tell a refusal from a table without usable items.
QList<Item> LoadItems(db::Connection& c, QString* refusal)
{
    QList<Item> items;
    QHash<QString, QString> owner;  // column -> item
    db::Query q(c, QStringLiteral("select XM, KCXM, SHOW, LM from GZ_XM order by XH"));
    q.exec();
    while (q.next()) {
        Item i;
        i.name = text(q.value(0));
        i.deduction = text(q.value(1)) == T;
        // Only an explicit F hides an item, so a null is shown; a deduction, in contrast, needs an
        // explicit T, so a null counts as an earning.
        i.shown = text(q.value(2)) != F;
        i.column = text(q.value(3)).toUpper();
        // An item without a column has nowhere to keep amounts and is left out until SaveItems
        // binds it.
        if (i.column.isEmpty())
            continue;
        if (owner.contains(i.column)) {
            // One column under two items would show and sum one amount twice.
            if (refusal)
                *refusal = QStringLiteral("工资项目[%1]和[%2]使用了同一金额列%3，请在[工资项目]中重新保存后再试！")
                               .arg(owner.value(i.column), i.name, i.column);
            return {};
        }
        owner.insert(i.column, i.name);
        items << i;
    }
    if (refusal)
        refusal->clear();
    return items;
}

MissingField CheckItems(const RowSet& items)
{
    for (int r = 0; r < items.count(); ++r) {
        QString label;
        if (text(items.value(r, QStringLiteral("XM"))).isEmpty())
            label = QStringLiteral("项目名称");
        // Tested second so that it replaces the name's label: a row lacking both is reported for
        // its sequence number.
        if (items.value(r, QStringLiteral("XH")).isNull() || text(items.value(r, QStringLiteral("XH"))).isEmpty())
            label = QStringLiteral("序号");
        if (!label.isEmpty())
            return {r, label};
    }
    return {};
}

// Gives each item without a fitting column a free one of its kind, F for earnings and K for
// deductions. The choices are collected first and written to the rows only after both kinds
// succeed, so a refusal leaves the rows unchanged. Call it inside the transaction that stores the
// items, as SaveItems does, or another workstation could take the same column.
QString BindColumns(db::Connection& c, RowSet& items)
{
    struct Kind {
        QChar letter;
        int columns;
        QString name;
    };
    const Kind kinds[] = {{u'F', kEarningColumns, QStringLiteral("应发项目")},
                          {u'K', kDeductionColumns, QStringLiteral("扣除项目")}};
    QHash<int, QString> given;  // row -> column
    QSet<QString> held;
    QSet<qint64> inSet;
    for (int r = 0; r < items.count(); ++r) {
        // Every column in the set is held, including one its item is about to leave because its
        // kind changed; it is not given to another item in the same save.
        held << text(items.value(r, QStringLiteral("LM"))).toUpper();
        // Inserted rows have no stored counterpart, so only the IDs of the others are collected
        // for the comparison with the table.
        if (items.state(r) != RowSet::State::Inserted)
            inSet << items.value(r, QStringLiteral("ID")).toLongLong();
    }
    {
        // Items stored by another workstation since this set was read hold their columns too.
        db::Query q(c, QStringLiteral("select ID, LM from GZ_XM"));
        q.exec();
        while (q.next())
            if (!inSet.contains(q.value(0).toLongLong()))
                held << text(q.value(1)).toUpper();
    }
    for (const Kind& k : kinds) {
        int count = 0;
        QList<int> unbound;
        for (int r = 0; r < items.count(); ++r) {
            const bool deduction = text(items.value(r, QStringLiteral("KCXM"))) == T;
            if (deduction != (k.letter == u'K'))
                continue;
            ++count;
            const QString lm = text(items.value(r, QStringLiteral("LM"))).toUpper();
            // The first letter must match the kind. An item bound to F3 and now ticked as a
            // deduction is treated as unbound and gets a K column.
            if (lm.isEmpty() || lm.at(0) != k.letter)
                unbound << r;
        }
        if (count > k.columns)
            return QStringLiteral("%1最多只能有%2个，请删除多余的%1后再保存！").arg(k.name).arg(k.columns);
        // The search position carries over from one item to the next. With F1 and F2 held and F3
        // still containing amounts, the first unbound earning gets F4 and the next starts looking
        // at F5.
        int next = 1;
        for (int r : unbound) {
            for (; next <= k.columns; ++next) {
                const QString column = k.letter + QString::number(next);
                if (held.contains(column))
                    continue;
                // A column still holding amounts of a deleted item is not handed on.
                db::Query q(c, QStringLiteral("select count(*) from GZ_MX where ") + column + QStringLiteral("<>0"));
                q.exec();
                if (q.next() && q.value(0).toLongLong() > 0)
                    continue;
                break;
            }
            // This can happen even though the item count passed the limit above, since held
            // columns and columns with leftover amounts are skipped.
            if (next > k.columns)
                return QStringLiteral("%1的金额列已用完（共%2列），不能再增加%1！").arg(k.name).arg(k.columns);
            const QString column = k.letter + QString::number(next++);
            held << column;
            given.insert(r, column);
        }
    }
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        items.setValue(it.key(), QStringLiteral("LM"), it.value());
    return {};
}

QString SaveItems(db::Connection& c, RowSet& items)
{
    // A new row's column from an earlier, rolled-back try is no claim: bound afresh.
    for (int r = 0; r < items.count(); ++r)
        if (items.state(r) == RowSet::State::Inserted && !items.value(r, QStringLiteral("LM")).isNull())
            items.setValue(r, QStringLiteral("LM"), QVariant(QMetaType(QMetaType::QString)));
    db::Transaction tx(c);
    // Must come before BindColumns reads the table: a second workstation then waits, and sees the
    // columns taken here before it chooses its own.
    holdUntilEnd(c, QStringLiteral("GZ_XM"));
    const QString refusal = BindColumns(c, items);
    // Returning before the commit leaves nothing stored.
    if (!refusal.isEmpty())
        return refusal;
    items.ApplyUpdates();
    tx.commit();
    return {};
}

// All four values are scaled by 100, the rate too: a rate of 10 percent becomes 1000. The JS order
// matters because TaxCents takes the first bracket that fits.
QList<Bracket> LoadBrackets(db::Connection& c)
{
    QList<Bracket> out;
    db::Query q(c, QStringLiteral("select SX, XX, SL, SSKCS from GZ_SL order by JS"));
    q.exec();
    while (q.next())
        out << Bracket{cents(q.value(0)), cents(q.value(1)), cents(q.value(2)), cents(q.value(3))};
    return out;
}

qint64 TaxCents(const QList<Bracket>& brackets, qint64 taxable)
{
    // Income at or below the threshold arrives here as zero or less and bears no tax.
    if (taxable <= 0)
        return 0;
    // Both limits are inclusive, so an amount on a shared limit falls into the earlier bracket; a
    // limit "to" of 0 means no upper end. For 5000.00 at 10 percent with a quick deduction of
    // 210.00: 500000 * 1000 - 21000 * 10000 = 290000000, divided by 10000 is 29000, or 290.00. The
    // quick deduction is scaled up so that rounding happens once, and the 128-bit product cannot
    // overflow.
    for (const Bracket& b : brackets)
        if (b.from <= taxable && (b.to >= taxable || b.to == 0))
            return divideEven(__int128(taxable) * b.rate - __int128(b.quick) * 10000);
    // Without a fitting bracket, or with an empty list, the tax is zero.
    return 0;
}

// The tax is reckoned on what remains after deductions and threshold, then added to the
// deductions, so net is always earnings less the returned deductions. Earnings 8000.00, deductions
// 1000.00 and threshold 5000.00 leave 2000.00 taxable; at 3 percent the tax is 60.00, deductions
// become 1060.00 and net 6940.00.
LineResult ComputeLine(qint64 earnings, qint64 deductions, const TaxRule& rule)
{
    LineResult r;
    r.earnings = earnings;
    const qint64 beforeTax = earnings - deductions;
    r.tax = rule.withTax ? TaxCents(rule.brackets, beforeTax - rule.threshold) : 0;
    r.deductions = deductions + r.tax;
    r.net = beforeTax - r.tax;
    return r;
}

QStringList SheetColumns(const QList<Item>& items)
{
    QStringList out{QStringLiteral("BM"), QStringLiteral("MC")};
    out << SumColumns(items) << QStringLiteral("FYLX") << QStringLiteral("ND") << QStringLiteral("YF")
        << QStringLiteral("NB");
    return out;
}

// Earnings come first, closed by their total YFXMHJ, then deductions, followed by tax, total
// deductions and net pay. SheetColumns puts this block between the staff columns and the key
// columns.
QStringList SumColumns(const QList<Item>& items)
{
    QStringList out;
    for (const Item& i : items)
        if (!i.deduction)
            out << i.column;
    out << QStringLiteral("YFXMHJ");
    for (const Item& i : items)
        if (i.deduction)
            out << i.column;
    out << QStringLiteral("SDS") << QStringLiteral("KCXMHJ") << QStringLiteral("SFGZ");
    return out;
}

// Overwrites the four result columns from the item columns, which it leaves alone, so it can be
// repeated after any edit without adding up twice.
void ComputeSheet(RowSet& lines, const QList<Item>& items, const TaxRule& rule)
{
    for (int r = lines.count() - 1; r >= 0; --r) {
        qint64 e = 0, d = 0;
        // The conditional picks the variable to add to: d for a deduction, e for an earning.
        for (const Item& i : items)
            (i.deduction ? d : e) += cents(lines.value(r, i.column));
        const LineResult x = ComputeLine(e, d, rule);
        lines.setValue(r, QStringLiteral("YFXMHJ"), money(x.earnings));
        lines.setValue(r, QStringLiteral("KCXMHJ"), money(x.deductions));
        lines.setValue(r, QStringLiteral("SFGZ"), money(x.net));
        lines.setValue(r, QStringLiteral("SDS"), money(x.tax));
    }
}

// Relies on the SFGZ and SDS already in the lines, so changed amounts count only after
// ComputeSheet has run.
Totals SumSheet(const RowSet& lines)
{
    Totals t;
    for (int r = 0; r < lines.count(); ++r) {
        // Any cost type other than "管理费用", including an empty one, goes to the other total.
        const qint64 net = cents(lines.value(r, QStringLiteral("SFGZ")));
        (text(lines.value(r, QStringLiteral("FYLX"))) == QStringLiteral("管理费用") ? t.management : t.other) += net;
        t.tax += cents(lines.value(r, QStringLiteral("SDS")));
    }
    return t;
}

void StartHeader(RowSet& header, const QString& year, const QString& month, const QString& maker)
{
    const int r = header.Append();
    header.setValue(r, QStringLiteral("ND"), year);
    header.setValue(r, QStringLiteral("YF"), month);
    header.setValue(r, QStringLiteral("ZBR"), maker);
    // The flags are written out as F because the claims compare SH with F, and a null would not
    // match.
    for (const char* flag : {"SH", "JT", "ZF"})
        header.setValue(r, QLatin1String(flag), F);
}

// Stores header and lines together, or neither. A header loaded earlier must still be unapproved
// in the database; a header from StartHeader must not exist there yet. Either conflict returns the
// state-changed text, a database error its own message.
Outcome SaveMonth(db::Connection& c, RowSet& header, RowSet& lines)
{
    Outcome out;
    if (header.count() != 1) {
        out.message = StateChangedText();
        return out;
    }
    const QString year = text(header.value(0, QStringLiteral("ND")));
    const QString month = text(header.value(0, QStringLiteral("YF")));
    const Totals t = SumSheet(lines);
    header.setValue(0, QStringLiteral("GLFY"), money(t.management));
    header.setValue(0, QStringLiteral("YYFY"), money(t.other));
    header.setValue(0, QStringLiteral("ZJE"), money(t.management + t.other));
    header.setValue(0, QStringLiteral("SDS"), money(t.tax));
    try {
        db::Transaction tx(c);
        if (header.state(0) != RowSet::State::Inserted) {
            // SH is set to the value it already has: the point is the condition and the write to
            // the row, which keeps other writers off it until the transaction ends. An approved or
            // deleted month matches no row.
            if (ClaimMonth(c, year, month, QStringLiteral("SH=:f"), QStringLiteral("SH=:f")) != 1)
                throw StateChanged{};
        } else {
            // A new month stored meanwhile by another workstation is its month, not a second one.
            holdUntilEnd(c, QStringLiteral("GZ_ZB:") + year + u'-' + month);
            // Counted only once the lock is held, otherwise two workstations could both find no
            // header. The lock's name contains year and month, so different months do not wait for
            // each other.
            if (db::scalar(c, QStringLiteral("select count(*) from GZ_ZB where ND=:nd and YF=:yf"),
                           {{QStringLiteral("nd"), year}, {QStringLiteral("yf"), month}})
                    .toInt() > 0)
                throw StateChanged{};
        }
        // New lines are numbered above every line stored or held for the month.
        int top = 0;
        {
            db::Query q(c, QStringLiteral("select max(NB) from GZ_MX where ND=:nd and YF=:yf"));
            q.bind(QStringLiteral("nd"), year).bind(QStringLiteral("yf"), month).exec();
            // The maximum over no lines is null, which leaves top at 0 and makes the first number
            // 1.
            if (q.next() && !q.value(0).isNull())
                top = q.value(0).toInt();
        }
        for (int r = 0; r < lines.count(); ++r)
            if (lines.state(r) != RowSet::State::Inserted)
                top = std::max(top, lines.value(r, QStringLiteral("NB")).toInt());
        // Runs after the pass above has seen all held numbers: with 7 highest in the table and 9
        // in the sheet, new lines start at 10. Lines already stored keep their number.
        for (int r = 0; r < lines.count(); ++r)
            if (lines.state(r) == RowSet::State::Inserted) {
                lines.setValue(r, QStringLiteral("ND"), year);
                lines.setValue(r, QStringLiteral("YF"), month);
                lines.setValue(r, QStringLiteral("NB"), ++top);
            }
        RowSet::ApplyUpdatesTogether({&header, &lines});
        tx.commit();
    } catch (const StateChanged&) {
        // StateChanged does not derive from std::exception, so the handler below would not catch
        // it.
        out.message = StateChangedText();
        return out;
    } catch (const std::exception& e) {
        out.message = failureText(e);
        return out;
    }
    out.ok = true;
    return out;
}

namespace {

// SH and SHR changed while the condition holds; otherwise the refusal explain gives.
Outcome changeApproval(db::Connection& c, const QString& year, const QString& month, const QString& set,
                       const QString& condition, const QString& approver,
                       const std::function<QString(const HeaderState&)>& explain)
{
    Outcome out;
    try {
        db::Transaction tx(c);
        // The claim comes first and the header is read only when it fails, merely to word the
        // refusal; the decision never rests on that read.
        if (ClaimMonth(c, year, month, set, condition, {{QStringLiteral("op"), approver}}) != 1) {
            out.message = explain(readHeader(c, year, month));
            return out;
        }
        tx.commit();
    } catch (const std::exception& e) {
        out.message = failureText(e);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace

Outcome ApproveMonth(db::Connection& c, const QString& year, const QString& month, const QString& approver)
{
    // Approval needs an unapproved month without an accrual mark and with a total other than zero.
    // A null JT counts as not accrued.
    return changeApproval(c, year, month, QStringLiteral("SH=:t, SHR=:op"),
                          QStringLiteral("SH=:f and coalesce(JT,:f)<>:t and ZJE<>0"), approver, [](const HeaderState& h) {
                              // The zero-pay text is given only when the zero total is the sole
                              // obstacle left; a missing, approved or accrued month gets the
                              // state-changed text.
                              return h.found && h.sh == F && h.jt != T && h.zje == 0
                                         ? QStringLiteral("本月实发工资为零,审核不能通过！")
                                         : StateChangedText();
                          });
}

Outcome UnapproveMonth(db::Connection& c, const QString& year, const QString& month, const QString& approver)
{
    // Requires an approved month with neither an accrual mark nor an accrual voucher number. SHR
    // is overwritten with the person who withdraws the approval.
    return changeApproval(c, year, month, QStringLiteral("SH=:f, SHR=:op"),
                          QStringLiteral("SH=:t and coalesce(JT,:f)<>:t and coalesce(PZH_JT,:e)=:e"), approver,
                          [](const HeaderState& h) {
                              // An accrual voucher number gets its own text, as the user can act
                              // on it by deleting that voucher first.
                              return !h.pzhJt.isEmpty()
                                         ? QStringLiteral("本月工资已生成计提工资凭证，取消审核前，请先删除计提工资凭证！")
                                         : StateChangedText();
                          });
}

void ClearUnapproved(db::Connection& c)
{
    db::Transaction tx(c);
    const QList<QPair<QString, QVariant>> p{{QStringLiteral("f"), F}};
    // Lines go first because they are found through their header's SH; with the headers already
    // deleted, none would match and the lines would stay behind.
    db::exec(c,
             QStringLiteral("delete from GZ_MX where exists (select 1 from GZ_ZB Z where Z.ND=GZ_MX.ND and "
                            "Z.YF=GZ_MX.YF and Z.SH=:f)"),
             p);
    db::exec(c, QStringLiteral("delete from GZ_ZB where SH=:f"), p);
    tx.commit();
}

}  // namespace payroll
