/*
 * Narrows the partners of BM_WLDW with one condition and sums their balances under it, so a list
 * read with the same condition agrees with its totals. The condition grows as separate SQL pieces
 * joined with "and" at the end, while the values of each piece go into the shared filter at the
 * same time. The operator's rights and settings limit what the chosen filter can reach. The
 * total's text is made apart from this, without the database.
 */
#include "PartnerBalanceList.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"

#include <QStringList>

namespace settlement {

namespace {

const QString kAll = QStringLiteral("%");

// A blank piece is skipped, as it would leave an "and" with nothing beside it in the joined text.
// Text and values are taken together, so no placeholder stays unbound.
void add(QStringList& parts, SqlFilter& out, const SqlFilter& f)
{
    if (f.isEmpty())
        return;
    parts << f.sql.trimmed();
    out.params += f.params;
}

}  // namespace

bool MaySeeSuppliers(const TFormDM& dm) { return dm.IsAdmin() || HasOtherRight(dm.OtherRights, QStringLiteral("SEE_GHS")); }

bool MaySeeMembers(const TFormDM& dm) { return dm.IsAdmin() || HasOtherRight(dm.OtherRights, QStringLiteral("HY_SEE")); }

SqlFilter PartnerBalanceCondition(const TFormDM& dm, const PartnerBalanceFilter& filter)
{
    SqlFilter out;
    QStringList parts;
    const bool limited = dm.Settings.LimitMembersToDepts;
    if (filter.type >= 1 && filter.type <= 4) {
        add(parts, out, {QStringLiteral("DWLX=:dwlx"), {{QStringLiteral("dwlx"), filter.type}}});
    } else {
        QStringList hidden;
        if (!MaySeeSuppliers(dm))
            hidden << QStringLiteral(":hide_1");
        if (!MaySeeMembers(dm))
            hidden << QStringLiteral(":hide_2") << QStringLiteral(":hide_3");
        if (!hidden.isEmpty()) {
            // The null test is needed: for a partner without a type, "not in" alone is unknown in
            // SQL and would drop the row.
            SqlFilter f{QStringLiteral("(DWLX is null or DWLX not in (%1))").arg(hidden.join(u',')), {}};
            // The placeholder carries its own value: ":hide_2" is bound under the name "hide_2"
            // with the value 2. This works for one-digit types only.
            for (const QString& h : hidden)
                f.params.append({h.mid(1), h.right(1).toInt()});
            add(parts, out, f);
        }
        if (limited) {
            const SqlFilter depts = GetDepartmentFilterSql(dm, db::Name("LLBM"), QString(), QStringLiteral("hy_dept"));
            if (!depts.isEmpty())
                add(parts, out, {QStringLiteral("(DWLX=1 or ") + depts.sql.trimmed() + u')', depts.params});
        }
    }
    // Indexed by the debt choice itself, so the order is fixed and entry 0 only fills the place. A
    // null balance counts as nothing owed.
    static const char* const debts[] = {"", "WLYE<0", "WLYE>0", "(WLYE=0 or WLYE is null)"};
    if (filter.debt >= 1 && filter.debt <= 3)
        parts << QLatin1String(debts[filter.debt]);
    // A department chosen under every type is ignored here; the branch above has already set the
    // limits for that case.
    if (filter.type >= 1 && filter.type <= 4) {
        if (filter.department != kAll && !filter.department.isEmpty()) {
            // Each department condition binds under a name of its own (llbm, bm_dept), since both
            // can stand in one statement.
            const db::TextCondition prefix =
                db::MatchCodePrefix(dm.MainConnection.dialect(), db::Name("LLBM"), QStringLiteral("llbm"), filter.department);
            add(parts, out, {prefix.sql, {{prefix.param, prefix.value}}});
            // Not a department below the chosen one that the operator may not read.
            add(parts, out, GetDepartmentFilterSql(dm, db::Name("LLBM"), QString(), QStringLiteral("bm_dept")));
        } else if (filter.type != 1 && limited) {
            add(parts, out, GetDepartmentFilterSql(dm, db::Name("LLBM"), QString(), QStringLiteral("hy_dept")));
        }
    }
    // The brackets keep an "or" inside the search from loosening the conditions joined to it.
    const SqlFilter search =
        BuildPartnerFilter(dm.MainConnection.dialect(), filter.searchField, filter.searchText, db::Name(), 0);
    if (!search.isEmpty())
        add(parts, out, {u'(' + search.sql.trimmed() + u')', search.params});
    out.sql = parts.join(QStringLiteral(" and "));
    return out;
}

PartnerBalanceSums SumPartnerBalances(db::Connection& c, const SqlFilter& condition)
{
    QString sql = QStringLiteral("select sum(YUSYE),sum(YUFYE),sum(YINSYE),sum(YINFYE),sum(WLYE) from BM_WLDW");
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition.sql;
    db::Query q(c, sql);
    condition.bindTo(q);
    q.exec();
    PartnerBalanceSums s;
    if (q.next()) {
        s.YUSYE = q.value(0).toDouble();
        s.YUFYE = q.value(1).toDouble();
        s.YINSYE = q.value(2).toDouble();
        s.YINFYE = q.value(3).toDouble();
        s.WLYE = q.value(4).toDouble();
    }
    return s;
}

// The debt choice decides the sign: -12.5 is formatted as 12.5 under 1, and as 12.5 within
// brackets under 0.
QString PartnerTotalText(double wlye, int debt)
{
    switch (debt) {
    case 1: return FormatFloatText(12, 2, false, -wlye);
    case 2: return FormatFloatText(12, 2, false, wlye);
    case 3: return {};
    default: break;
    }
    // Zero belongs to this branch, so it never ends as an empty pair of brackets.
    if (wlye >= 0)
        return FormatFloatText(12, 2, false, wlye);
    return u'(' + FormatFloatText(12, 2, false, -wlye) + u')';
}

}  // namespace settlement
