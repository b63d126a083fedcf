/*
 * Builds one SQL condition from the scope's settings and the columns a query names. Every test
 * goes through add, which puts its text in a list and its bound values into the result together;
 * the texts are joined at the end. A test is made when its column is named and its setting
 * filters, so one scope serves queries with different columns.
 */
#include "report/ReportScope.h"

#include "docs/DocumentHelpers.h"  // SqlDateRange

#include <QRegularExpression>
#include <QStringList>

namespace report {

namespace {
const QString kAll = QStringLiteral("%");

void add(QStringList& parts, SqlFilter& out, const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
{
    parts << sql;
    out.params += params;
}

// Equality with a bound value; an empty value also matches a missing one.
void addEqual(QStringList& parts, SqlFilter& out, const db::Dialect& d, const db::Name& column, const QString& param,
              const QString& value)
{
    const QString col = column.sql(d);
    // An empty value gives "(X = :p or X is null)"; the parentheses keep that or from taking in
    // the conditions joined around it. The value is bound in both forms.
    add(parts, out,
        value.isEmpty() ? QStringLiteral("(%1 = :%2 or %1 is null)").arg(col, param) : col + QStringLiteral(" = :") + param,
        {{param, value}});
}
}  // namespace

SqlFilter ReportScope::condition(const TFormDM& rights, const db::Dialect& d, const ScopeColumns& columns,
                                 const QString& prefix) const
{
    SqlFilter out;
    QStringList parts;
    // One valid date alone sets no period: both must be valid.
    if (!columns.date.isEmpty() && from.isValid() && to.isValid()) {
        const SqlFilter range = SqlDateRange(from, to, prefix + QStringLiteral("_rq"));
        add(parts, out, columns.date.sql(d) + QStringLiteral(" between ") + range.sql, range.params);
    }
    if (!columns.department.isEmpty()) {
        if (department == kAll) {
            const SqlFilter permitted =
                GetDepartmentFilterSql(rights, columns.department, QString(), prefix + QStringLiteral("_dept"));
            // An empty part in the list would leave a stray " and " in the joined text.
            if (!permitted.isEmpty())
                add(parts, out, permitted.sql.trimmed(), permitted.params);
        } else {
            if (departmentMatch == DepartmentMatch::Prefix) {
                const db::TextCondition c =
                    db::MatchCodePrefix(d, columns.department, prefix + QStringLiteral("_bm"), department);
                add(parts, out, c.sql, {{c.param, c.value}});
            } else {
                addEqual(parts, out, d, columns.department, prefix + QStringLiteral("_bm"), department);
            }
            // Reached only with a department column named and a department chosen; under "%" a
            // warehouse that is set goes untested.
            if (!columns.warehouse.isEmpty() && warehouse != kAll)
                addEqual(parts, out, d, columns.warehouse, prefix + QStringLiteral("_ck"), warehouse);
        }
    }
    if (!columns.medicine.isEmpty() && !medicine.isEmpty())
        addEqual(parts, out, d, columns.medicine, prefix + QStringLiteral("_yp"), medicine);
    if (!columns.receiptBatch.isEmpty() && receiptBatch != kAll)
        addEqual(parts, out, d, columns.receiptBatch, prefix + QStringLiteral("_rkph"), receiptBatch);
    if (!columns.batch.isEmpty() && batch != kAll)
        addEqual(parts, out, d, columns.batch, prefix + QStringLiteral("_scph"), batch);
    if (!extra.isEmpty()) {
        // Its placeholders get the prefix too: one statement may hold the conditions many times.
        QString sql = extra.sql;
        QList<QPair<QString, QVariant>> params;
        for (const auto& [name, value] : extra.params) {
            const QString bare = name.startsWith(u':') ? name.mid(1) : name;
            const QString renamed = prefix + u'_' + bare;
            // The lookahead keeps a short name out of a longer one: for p1, ":p1" becomes
            // ":scope_p1" while ":p10" waits for its own turn.
            sql.replace(QRegularExpression(u':' + QRegularExpression::escape(bare) + QStringLiteral("(?![A-Za-z0-9_])")),
                        u':' + renamed);
            params.append({renamed, value});
        }
        // Parenthesised, so that an or among the further conditions stays within them.
        add(parts, out, u'(' + sql + u')', params);
    }
    out.sql = parts.join(QStringLiteral(" and "));
    return out;
}

}  // namespace report
