/*
 * Works out a voucher line's account columns, tests lines for completeness, builds machine numbers
 * and turns typed text into a summary. The account and completeness functions work on their
 * arguments alone; the number and phrase functions read through the connection they are given and
 * write nothing. NextMachineNumber joins MachinePrefix, LastRunningNumber and MachineNumber, so a
 * number is not reserved by asking for it: until a voucher is stored under it, the next call gives
 * the same one. ResolveSummary rests on MatchingPhrases.
 */
#include "VoucherRecord.h"

#include "db/Db.h"
#include "db/SqlText.h"

#include <cmath>

namespace vouchers {

qint64 ToCents(double amount)
{
    // Rounds, since a cast would truncate: 0.29 * 100.0 comes out just below 29 in binary and
    // would lose a cent.
    return std::llround(amount * 100.0);
}

double FromCents(qint64 cents)
{
    return double(cents) / 100.0;
}

ItemKind ItemKindFor(const Account& account)
{
    if (account.employee)
        return ItemKind::Employee;
    if (account.department)
        return ItemKind::Department;
    if (account.partner)
        return ItemKind::Partner;
    return ItemKind::None;
}

AccountColumns ColumnsFor(const Account& account, const Item& item)
{
    AccountColumns out;
    QStringList levels = account.path.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // An account without a path stands as its own single level, so km1 and kmbm are still filled.
    if (levels.isEmpty())
        levels << account.code;
    QString* columns[] = {&out.km1, &out.km2, &out.km3};
    for (int i = 0; i < levels.size() && i < 3; ++i)
        *columns[i] = levels[i].trimmed();
    // Beyond three levels the path's last entry is not used; kmbm is then the account's own code.
    out.kmbm = levels.size() <= 3 ? levels.value(levels.size() - 1).trimmed() : account.code;
    out.kmqc = account.fullName;
    if (item.kind == ItemKind::None || item.code.isEmpty())
        return out;
    // Path "1001,100101" with item "07": kmbm was "100101", booked is "10010107", and with two
    // levels used it lands in km3. With three or more levels the index would run past the array,
    // hence the test.
    const QString booked = out.kmbm + item.code;
    if (levels.size() < 3)
        *columns[levels.size()] = booked;
    out.kmbm = booked;
    out.kmqc = account.fullName + QStringLiteral(" - ") + item.name + QLatin1Char('(') + item.code + QLatin1Char(')');
    switch (item.kind) {
    case ItemKind::Partner:
        out.dwbm = item.code;
        break;
    case ItemKind::Department:
        out.bmbm = item.code;
        break;
    case ItemKind::Employee:
        out.ygbm = item.code;
        break;
    case ItemKind::None:
        break;
    }
    return out;
}

Completeness CheckComplete(const QList<LineAmounts>& lines, int* line)
{
    if (line)
        *line = -1;
    if (lines.isEmpty())
        return Completeness::NoLines;
    qint64 debit = 0, credit = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const LineAmounts& l = lines[i];
        // Set before the tests, so an early return leaves the index on the failing line; it goes
        // back to -1 below because balance concerns the voucher as a whole.
        if (line)
            *line = i;
        if (l.kmbm.trimmed().isEmpty())
            return Completeness::NoAccount;
        if (l.zy.trimmed().isEmpty())
            return Completeness::NoSummary;
        // Equal truth values mean both amounts are zero or both are not. Debit 500 with credit 0
        // compares true with false and passes; a negative amount counts as present.
        if ((l.debit != 0) == (l.credit != 0))
            return Completeness::OneSide;
        debit += l.debit;
        credit += l.credit;
    }
    if (line)
        *line = -1;
    // Less than a cent apart: in whole cents, equal.
    return debit == credit ? Completeness::Complete : Completeness::Unbalanced;
}

QString MachinePrefix(const QDate& date, const QString& operatorCode, QChar digit)
{
    // A four-character tail gives a prefix of 6 + 4 + 1 = 11 characters, operator code "12" one of
    // 9.
    return date.toString(QStringLiteral("yyMMdd")) + operatorCode.right(4) + digit;
}

int LastRunningNumber(db::Connection& c, const QString& prefix)
{
    // Only numbers of exactly this prefix and five digits: a shorter operator
    // code must not read another operator's numbers.
    const db::TextCondition m =
        db::MatchText(c.dialect(), db::Name("PZH"), QStringLiteral("p"), prefix, db::TextMatch::StartsWith);
    // The text maximum is also the numeric one, because the numbers compared share prefix and
    // length and are padded with zeros. An 11-character prefix looks only at numbers of 16.
    const QString last = db::scalar(c,
                                    QStringLiteral("select max(PZH) from JZPZ_ZB where ") + m.sql +
                                        QStringLiteral(" and length(PZH)=:n"),
                                    {{m.param, m.value}, {QStringLiteral("n"), int(prefix.size() + 5)}})
                             .toString();
    if (last.isEmpty())
        return 0;
    bool ok = false;
    const int n = last.right(5).toInt(&ok);
    return ok ? n : 0;
}

QString MachineNumber(const QString& prefix, int running)
{
    // right(5) applies to the padded number alone, so the prefix stays whole: 42 becomes "00042".
    return prefix + QStringLiteral("%1").arg(running, 5, 10, QLatin1Char('0')).right(5);
}

QString NextMachineNumber(db::Connection& c, const QDate& date, const QString& operatorCode, QChar digit)
{
    const QString prefix = MachinePrefix(date, operatorCode, digit);
    return MachineNumber(prefix, LastRunningNumber(c, prefix) + 1);
}

QList<Phrase> MatchingPhrases(db::Connection& c, const QString& text)
{
    QList<Phrase> out;
    // Blank text matches no phrase, so ResolveSummary hands it back as typed.
    if (text.trimmed().isEmpty())
        return out;
    const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), text);
    db::Query q(c,
                QStringLiteral("select BM, MC from BM_ZY where BM=:bm or ") + jp.sql + QStringLiteral(" order by BM"));
    q.bind(QStringLiteral("bm"), text).bind(jp.param, jp.value).exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QString ResolveSummary(db::Connection& c, const QString& text, const QString& current,
                       const std::function<std::optional<QString>(const QString&)>& choose)
{
    const QList<Phrase> phrases = MatchingPhrases(c, text);
    if (phrases.isEmpty())
        return text;
    if (phrases.size() == 1)
        return phrases.first().name;
    // An empty chooser counts as no pick, so several matches then keep the current summary.
    const std::optional<QString> picked = choose ? choose(text) : std::nullopt;
    return picked ? *picked : current;
}

}  // namespace vouchers
