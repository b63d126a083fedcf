/*
 * Turns a member selection into SQL text with bound values and opens one page of the card list for
 * it. Each small builder returns an expression with its parameters, or an empty filter when there
 * is nothing to test. MemberFilter::toSql gives every part its own placeholder names and joins the
 * parts through AndFilter. OpenCardPage puts such a filter into up to three statements (start of
 * the page, its rows, the count), so the filter must read the columns as they are named in the
 * join of C and B.
 */
#include "MemberFilter.h"

#include "db/Db.h"
#include "db/RowSet.h"

#include <QDateTime>

#include "base/Lunar.h"
#include "db/Db.h"

#include <QRegularExpression>

namespace members {

void AndFilter(SqlFilter& f, const SqlFilter& part)
{
    if (part.isEmpty())
        return;
    if (!f.sql.isEmpty())
        f.sql += QStringLiteral(" and ");
    // The parentheses hold a part with an "or" together, such as the "is null or" test of
    // GroupFilter or the lunar and solar pair; without them the "and" in front would bind to its
    // first half only.
    f.sql += u'(' + part.sql + u')';
    f.params += part.params;
}

SqlFilter GroupFilter(const db::Dialect& d, const QString& code, const db::Name& column, const QString& prefix)
{
    if (code.isEmpty() || code == QLatin1String("%") || code == QLatin1String("*"))
        return {};
    const QString col = column.sql(d);
    if (code == QLatin1String("??"))
        return {col + QStringLiteral(" is null or ") + col + QStringLiteral("=:") + prefix, {{prefix, QString()}}};
    if (code == QLatin1String("@@"))
        return {col + QStringLiteral("=:") + prefix, {{prefix, QStringLiteral("%")}}};
    const db::TextCondition m = db::MatchCodePrefix(d, column, prefix, code);
    return {m.sql, {{m.param, m.value}}};
}

int BirthdayDays(const QString& text)
{
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    // A sign is accepted: "-3" gives -3, a day three days back, while "3.5" or an empty text gives
    // 0, today.
    return ok ? days : 0;
}

SqlFilter BirthdayFilter(const db::Dialect& d, const QDate& day, const db::Name& column, const QString& prefix)
{
    if (!day.isValid())
        return {};
    SqlFilter f;
    const db::TextCondition solar =
        db::MatchText(d, column, prefix + QStringLiteral("_solar"), day.toString(QStringLiteral("MM-dd")), db::TextMatch::EndsWith);
    f.sql = solar.sql;
    f.params.append({solar.param, solar.value});
    const QString lunar = LunarDateText(day);
    // Only an eight-character lunar text is used, and of it the last four: "19900415" is searched
    // as "0415".
    if (lunar.size() == 8) {
        const db::TextCondition m =
            db::MatchText(d, column, prefix + QStringLiteral("_lunar"), lunar.right(4), db::TextMatch::EndsWith);
        // The lunar test goes in front in the text and in the parameters alike, so both lists stay
        // in the same order.
        f.sql = m.sql + QStringLiteral(" or ") + f.sql;
        f.params.prepend({m.param, m.value});
    }
    return f;
}

QDate TypedDate(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd", "yyyy-M-d h:m:s"}) {
        // A format must fit the whole text, so a typed time passes only with the last format; the
        // time itself is dropped.
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt.date();
        const QDate day = QDate::fromString(t, QLatin1String(format));
        if (day.isValid())
            return day;
    }
    return {};
}

QString ValueOperator(const QString& op)
{
    if (op == QStringLiteral("等于") || op == QLatin1String("="))
        return QStringLiteral("=");
    if (op == QStringLiteral("大于") || op == QLatin1String(">"))
        return QStringLiteral(">");
    if (op == QStringLiteral("小于") || op == QLatin1String("<"))
        return QStringLiteral("<");
    return {};
}

SqlFilter ValueFilter(const db::Dialect& d, const ValueCondition& c, const QString& param)
{
    // The operator becomes part of the SQL text and cannot be bound, so it is taken from the fixed
    // results of ValueOperator, not from c.op.
    const QString op = ValueOperator(c.op);
    const QString text = c.value.trimmed();
    if (op.isEmpty() || text.isEmpty() || c.column.isEmpty())
        return {};
    const QString col = c.column.sql(d);
    if (c.kind == ValueKind::Number) {
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
        if (!number.match(text).hasMatch())
            return {};
        return {col + u' ' + op + QStringLiteral(" :") + param, {{param, text.toDouble()}}};
    }
    const QDate day = TypedDate(text);
    if (!day.isValid())
        return {};
    // The columns hold a time of day: a day is the span from its midnight to the next one, so
    // "equal" takes the whole day and "greater" begins after it. Dates are stored as
    // "yyyy-mm-dd hh:nn:ss" texts on both kinds.
    const auto midnight = [](const QDate& dd) { return dd.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); };
    const QString end = param + u'e';
    // For 2026-3-1 and param "mf_v0" the span runs from :mf_v0 = "2026-03-01 00:00:00" up to, but
    // without, :mf_v0e = "2026-03-02 00:00:00".
    if (op == QLatin1String("="))
        return {QStringLiteral("%1>=:%2 and %1<:%3").arg(col, param, end), {{param, midnight(day)}, {end, midnight(day.addDays(1))}}};
    if (op == QLatin1String(">"))
        return {col + QStringLiteral(">=:") + param, {{param, midnight(day.addDays(1))}}};
    return {col + QStringLiteral("<:") + param, {{param, midnight(day)}}};
}

SqlFilter MemberFilter::toSql(const db::Dialect& d, const QString& prefix) const
{
    SqlFilter f;
    AndFilter(f, GroupFilter(d, group, groupColumn, prefix + QStringLiteral("_lb")));
    if (birthday)
        AndFilter(f, BirthdayFilter(d, birthdayDay, birthdayColumn, prefix + QStringLiteral("_sr")));
    // The index keeps two conditions on one column apart, for instance a lower bound in mf_v0 and
    // an upper one in mf_v1.
    for (int i = 0; i < values.size(); ++i)
        AndFilter(f, ValueFilter(d, values[i], prefix + QStringLiteral("_v%1").arg(i)));
    return f;
}

namespace {
const QString kFromCards = QStringLiteral(" from HY_CARD C,BM_WLDW B where C.KHBM=B.BM");
}

void OpenCardPage(RowSet& rows, const QString& columns, const SqlFilter& where, int pageSize, int pageNo, int& pageCount, int& recordCount)
{
    db::Connection& c = rows.connection();
    const db::Dialect& d = c.dialect();
    const QString cond = where.isEmpty() ? QString() : QStringLiteral(" and (") + where.sql + u')';
    SqlFilter f{cond, where.params};
    // With pageSize 20 and pageNo 3 the inner select takes the first 40 cards, and the largest of
    // them is the bound the page starts above.
    if (pageSize > 0 && pageNo > 1) {
        // The page starts above the largest card number of the pages before it.
        db::Query q(c, QStringLiteral("select max(CARD) from (select C.CARD") + kFromCards + cond +
                           QStringLiteral(" order by C.CARD") + d.limit((pageNo - 1) * pageSize) + QStringLiteral(") T"));
        where.bindTo(q);
        q.exec();
        const QVariant last = q.next() ? q.value(0) : QVariant();
        f.sql += QStringLiteral(" and C.CARD>:lastcard");
        f.params.append({QStringLiteral("lastcard"), last.toString()});
    }
    rows.Open(QStringLiteral("select ") + columns + kFromCards + f.sql + QStringLiteral(" order by C.CARD") +
                  (pageSize > 0 ? d.limit(pageSize) : QString()),
              f.params, db::Name("HY_CARD"), {QStringLiteral("CARD")});
    // A page without rows reports 0 for both counts, also when pageNo lies beyond the last page.
    if (rows.count() == 0) {
        pageCount = recordCount = 0;
    } else if (pageSize > 0) {
        // Counts with cond and not f.sql, which may already hold the lower bound of the page and
        // would leave out the earlier cards.
        db::Query q(c, QStringLiteral("select count(*)") + kFromCards + cond);
        where.bindTo(q);
        q.exec();
        recordCount = q.next() ? q.value(0).toInt() : 0;
        // Rounds up: 41 records at 20 a page give (41 + 19) / 20 = 3 pages.
        pageCount = (recordCount + pageSize - 1) / pageSize;
    } else {
        recordCount = rows.count();
        pageCount = 1;
    }
}

}  // namespace members
