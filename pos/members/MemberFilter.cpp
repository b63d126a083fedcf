#include "MemberFilter.h"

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
    if (lunar.size() == 8) {
        const db::TextCondition m =
            db::MatchText(d, column, prefix + QStringLiteral("_lunar"), lunar.right(4), db::TextMatch::EndsWith);
        f.sql = m.sql + QStringLiteral(" or ") + f.sql;
        f.params.prepend({m.param, m.value});
    }
    return f;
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
    const QString op = ValueOperator(c.op);
    const QString text = c.value.trimmed();
    if (op.isEmpty() || text.isEmpty() || c.column.isEmpty())
        return {};
    QVariant value;
    if (c.kind == ValueKind::Number) {
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
        if (!number.match(text).hasMatch())
            return {};
        value = text.toDouble();
    } else {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return {};
        // Dates are stored as "yyyy-mm-dd hh:nn:ss" texts on both kinds.
        value = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    }
    return {c.column.sql(d) + u' ' + op + QStringLiteral(" :") + param, {{param, value}}};
}

SqlFilter MemberFilter::toSql(const db::Dialect& d, const QString& prefix) const
{
    SqlFilter f;
    AndFilter(f, GroupFilter(d, group, groupColumn, prefix + QStringLiteral("_lb")));
    if (birthday)
        AndFilter(f, BirthdayFilter(d, birthdayDay, birthdayColumn, prefix + QStringLiteral("_sr")));
    for (int i = 0; i < values.size(); ++i)
        AndFilter(f, ValueFilter(d, values[i], prefix + QStringLiteral("_v%1").arg(i)));
    return f;
}

}  // namespace members
