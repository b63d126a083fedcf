/*
 * Builds the SQL text and parameters of a line listing without running it. Each member of the
 * request becomes one select over its header and line tables, with the shared filters repeated in
 * it under parameter names of its own. The selects are then joined by "union all", and also handed
 * over one by one in the PagedQuery, with the keys and totals of the request.
 */
#include "report/LineList.h"

#include "db/Db.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QRegularExpression>

#include <stdexcept>

namespace report {

namespace {

// A text written in code as an SQL literal; the names are ours, never typed.
QString literal(const QString& text)
{
    // The text goes into the statement unescaped, so a quote is refused with an exception.
    if (text.contains(u'\''))
        throw std::invalid_argument("a member name with a quote");
    return u'\'' + text + u'\'';
}

}  // namespace

PagedQuery LineListQuery(TFormDM& dm, const LineListRequest& request)
{
    const db::Dialect& d = dm.MainConnection.dialect();
    const bool hidden = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"));
    PagedQuery out;
    QStringList parts;
    for (int m = 0; m < request.members.size(); ++m) {
        const LineListMember& member = request.members[m];
        // Members share one statement, so each gets its own prefix: the second member's lx
        // parameter is ll1_lx, beside ll0_lx of the first.
        const QString prefix = QStringLiteral("ll%1").arg(m);
        QStringList select{QStringLiteral("%1 as Sort").arg(member.sort)};
        // A union needs the same number of columns in every select, so either all members have a
        // name or none has.
        if (!member.name.isEmpty())
            select << literal(member.name) + QStringLiteral(" as DJLX");
        for (const LineListColumn& c : request.columns) {
            // A member's own expression is taken as written and is not negated. Otherwise a signed
            // column M.SL in a member of sign -1 becomes -(M.SL); the brackets make the minus
            // cover a whole sum.
            QString e = member.expressions.value(c.field, c.expression);
            if (c.signedValue && member.sign < 0 && !member.expressions.contains(c.field))
                e = QStringLiteral("-(") + e + u')';
            select << e + QStringLiteral(" as ") + c.field;
        }
        QString sql = QStringLiteral("select ") + select.join(u',') + QStringLiteral(" from ") + member.family.header +
                      QStringLiteral(" Z join ") + member.family.lines +
                      QStringLiteral(" M on Z.ID=M.ID join BM_YP Y on M.YPBM=Y.BM");
        // L exists only with this join, so expressions and filters may name it only when the
        // request asks for Category.
        if (request.join == CodeTable::Category)
            sql += QStringLiteral(" join BM_YPLB L on Y.LB=L.BM");
        sql += QStringLiteral(" where Z.SH='T'");
        if (!member.family.lx.isEmpty()) {
            sql += QStringLiteral(" and Z.LX=:%1_lx").arg(prefix);
            out.params.append({prefix + QStringLiteral("_lx"), member.family.lx});
        }
        ScopeColumns columns;
        columns.date = db::Name("Z.RQ");
        columns.department = request.department;
        columns.warehouse = request.warehouse;
        const SqlFilter where = request.scope.condition(dm, d, columns, prefix);
        if (!where.isEmpty()) {
            sql += QStringLiteral(" and ") + where.sql;
            out.params += where.params;
        }
        // An empty category and "%" both mean no category test.
        if (!request.category.isEmpty() && request.category != QStringLiteral("%")) {
            const db::TextCondition lb = db::MatchCodePrefix(d, db::Name("Y.LB"), prefix + QStringLiteral("_lb"), request.category);
            sql += QStringLiteral(" and ") + lb.sql;
            out.params.append({lb.param, lb.value});
        }
        int n = 0;
        for (const auto& [column, value] : request.equals) {
            // Numbered within the member: ll0_eq0, ll0_eq1, and so on.
            const QString p = QStringLiteral("%1_eq%2").arg(prefix).arg(n++);
            sql += QStringLiteral(" and ") + column.sql(d) + QStringLiteral("=:") + p;
            out.params.append({p, value});
        }
        // The shared and the member's conditions: their placeholders once in the statement each.
        const auto addFilter = [&](const SqlFilter& f, const QString& tag) {
            if (f.isEmpty())
                return;
            QString text = f.sql;
            for (const auto& [name, value] : f.params) {
                const QString bare = name.startsWith(u':') ? name.mid(1) : name;
                const QString renamed = prefix + tag + bare;
                // The lookahead stops a name from matching the start of a longer one: renaming "d"
                // leaves ":dep" alone. In member 1 a shared ":d" becomes ":ll1_r_d", and the
                // caller's value is added again under that name.
                text.replace(QRegularExpression(u':' + QRegularExpression::escape(bare) + QStringLiteral("(?![A-Za-z0-9_])")),
                             u':' + renamed);
                out.params.append({renamed, value});
            }
            // The brackets keep an "or" inside the filter from loosening the conditions before it.
            sql += QStringLiteral(" and (") + text + u')';
        };
        addFilter(request.more, QStringLiteral("_r_"));
        addFilter(member.more, QStringLiteral("_m_"));
        if (hidden)
            sql += QStringLiteral(" and (Y.BJ is null or Y.BJ<>'*')");
        parts << sql;
    }
    // "union all" keeps equal lines, which a plain union would merge. A request without members
    // gives an empty statement.
    out.select = parts.join(QStringLiteral(" union all "));
    // A page of each member through its own date index; the footers through the lines' index by
    // document.
    out.parts = parts;
    out.indexedAggregate = true;
    out.keys = request.keys;
    out.totals = request.totals;
    return out;
}

}  // namespace report
