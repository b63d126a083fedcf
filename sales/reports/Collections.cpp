/*
 * Sums the settlement amounts of approved documents by name and settlement method, then lays them
 * out as a table with a totals row. ReadCollections() runs one grouped query per pair of header
 * and lines tables and merges the results, returning as extra the methods that were not among
 * those given. The caller has to add these to the methods for CollectionColumns() before it calls
 * WriteCollections(). That function takes its methods from the table's own columns, so an amount
 * whose method has no column would be missing from the cells and from the totals.
 */
#include "Collections.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "session/DMForm.h"

#include <algorithm>
#include <map>

namespace sales {

namespace {

// One scale for the cell, row, method and grand sums, so they are all added up with the same
// rounding.
constexpr int kScale = 4;

// The result is put into the SQL text as it is, so it may only come from these fixed strings. Z is
// the header table's alias in ReadCollections().
QString groupColumn(CollectionGroup g)
{
    switch (g) {
    case CollectionGroup::Handler: return QStringLiteral("Z.JBRMC");
    case CollectionGroup::Maker: return QStringLiteral("Z.ZDR");
    case CollectionGroup::Approver: return QStringLiteral("Z.SHR");
    case CollectionGroup::Department: return QStringLiteral("Z.BMMC");
    }
    // A value outside the enum groups by handler, while CollectionGroupTitle() gives it an empty
    // title.
    return QStringLiteral("Z.JBRMC");
}

// A header table, its settlement lines joined by ID, and the sign their amounts count with. Sales
// of 100 and a return of 30 under the same name and method come to 70.
struct Family {
    const char* header;
    const char* lines;
    int sign;
};
constexpr Family kFamilies[] = {{"XSD_ZB", "XSD_JS", 1}, {"XTD_ZB", "XTD_JS", -1}, {"CZD_ZB", "CZD_JS", 1},
                                {"SKD_ZB", "SKD_JS", 1}};

}  // namespace

QList<CollectionMethod> CollectionMethods(db::Connection& c)
{
    QList<CollectionMethod> out;
    db::Query q(c, QStringLiteral("select BM, MC from BM_JSFS where LX<9 and QY_FLAG='T' order by BM"));
    q.exec();
    while (q.next())
        out << CollectionMethod{q.value(0).toString(), q.value(1).toString()};
    return out;
}

QString CollectionGroupTitle(CollectionGroup group)
{
    switch (group) {
    case CollectionGroup::Handler: return QStringLiteral("经办人");
    case CollectionGroup::Maker: return QStringLiteral("制单人");
    case CollectionGroup::Approver: return QStringLiteral("审核人");
    case CollectionGroup::Department: return QStringLiteral("部门");
    }
    return {};
}

QList<ResultColumn> CollectionColumns(const QList<CollectionMethod>& methods, CollectionGroup group)
{
    QList<ResultColumn> out{MakeResultColumn(QStringLiteral("MC"), QStringLiteral("varchar"), CollectionGroupTitle(group), -1, 140),
                            MakeResultColumn(QStringLiteral("HJ"), QStringLiteral("numeric"), QStringLiteral("合计"), -1, 90)};
    // The "J" prefix is what WriteCollections() recognises a method column by; it cuts off that
    // one letter to get the code back, so "J01" gives "01". No other column's field may start with
    // J.
    for (const CollectionMethod& m : methods)
        out << MakeResultColumn(u'J' + m.code, QStringLiteral("numeric"), m.name, -1, 90);
    return out;
}

CollectionsResult ReadCollections(TFormDM& dm, const report::ReportScope& scope, CollectionGroup group,
                                  const QList<CollectionMethod>& methods)
{
    db::Connection& c = dm.MainConnection;
    report::ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    const SqlFilter where = scope.condition(dm, c.dialect(), columns, QStringLiteral("sk"));
    const QString name = groupColumn(group);
    // Keyed by name and then by method code, so the four queries meet in the same cell and the
    // rows come out ordered by name. Two people with the same name share a row, and a null name
    // falls together with the empty one.
    std::map<QString, std::map<QString, FixedSum>> sums;
    for (const Family& f : kFamilies) {
        QString sql = QStringLiteral("select %1, J.BM, sum(J.JSJE) from %2 Z, %3 J where Z.ID=J.ID and Z.SH='T'")
                          .arg(name, QLatin1String(f.header), QLatin1String(f.lines));
        if (!where.isEmpty())
            sql += QStringLiteral(" and ") + where.sql;
        sql += QStringLiteral(" group by %1, J.BM").arg(name);
        db::Query q(c, sql);
        where.bindTo(q);
        q.exec();
        while (q.next()) {
            auto& row = sums[q.value(0).toString()];
            // The sum is created only at the first hit; later document kinds add to the one
            // already there.
            auto it = row.try_emplace(q.value(1).toString(), kScale).first;
            it->second.add(f.sign * q.value(2).toDouble());
        }
    }
    CollectionsResult out;
    QSet<QString> known;
    for (const CollectionMethod& m : methods)
        known.insert(m.code);
    QStringList missing;
    for (const auto& [n, row] : sums) {
        CollectionsResult::Row r{n, {}};
        for (const auto& [code, sum] : row) {
            r.amounts.insert(code, sum.value());
            // The amount is not looked at: a method whose sales and refunds cancel out to 0 still
            // gets its extra column, with empty cells.
            if (!known.contains(code) && !missing.contains(code))
                missing << code;
        }
        out.rows << r;
    }
    std::sort(missing.begin(), missing.end());
    for (const QString& code : missing) {
        const QVariant mc =
            db::scalar(c, QStringLiteral("select MC from BM_JSFS where BM=:bm"), {{QStringLiteral("bm"), code}});
        out.extra << CollectionMethod{code, mc.isNull() || mc.toString().isEmpty() ? code : mc.toString()};
    }
    return out;
}

void WriteCollections(const CollectionsResult& result, ResultTable& out)
{
    QStringList codes;
    for (const ResultColumn& col : out.columns())
        if (col.field.startsWith(u'J'))
            codes << col.field.mid(1);
    // Rows are held back until all are known, because the totals row is sorted in among them. hj
    // repeats the row total as the sort key, null when it is 0.
    struct Written {
        QVariantMap values;
        QVariant hj;
        bool totals;
    };
    QList<Written> rows;
    std::map<QString, FixedSum> totals;
    FixedSum total(kScale);
    for (const CollectionsResult::Row& r : result.rows) {
        QVariantMap values{{QStringLiteral("MC"), r.name}};
        FixedSum rowTotal(kScale);
        for (const QString& code : codes) {
            const double v = r.amounts.value(code, 0);
            rowTotal.add(v);
            totals.try_emplace(code, kScale).first->second.add(v);
            if (v != 0)
                values.insert(u'J' + code, v);
        }
        QVariant hj;
        // A row with 50 in one method and -50 in another shows both cells but an empty HJ, and
        // both amounts still count in their method totals.
        if (rowTotal.value() != 0) {
            hj = rowTotal.value();
            total.add(rowTotal.value());
        }
        values.insert(QStringLiteral("HJ"), hj);
        rows << Written{values, hj, false};
    }
    QVariantMap sum{{QStringLiteral("MC"), QStringLiteral("合计")}};
    for (const QString& code : codes) {
        // Without any rows no method has a sum, and the totals row carries just its title and an
        // empty HJ.
        const auto it = totals.find(code);
        if (it != totals.end() && it->second.value() != 0)
            sum.insert(u'J' + code, it->second.value());
    }
    const QVariant hj = total.value() != 0 ? QVariant(total.value()) : QVariant();
    sum.insert(QStringLiteral("HJ"), hj);
    rows << Written{sum, hj, true};
    // Ascending by the row total, the empty ones first; equal totals by name.
    std::stable_sort(rows.begin(), rows.end(), [](const Written& a, const Written& b) {
        // Two empty totals compare as equal, so the stable sort leaves them by name. The totals
        // row was added last and so follows a row of equal HJ, as with a single name. It need not
        // end up at the bottom: rows of 200 and -50 give a total of 150, which stands before the
        // 200.
        if (a.hj.isNull() != b.hj.isNull())
            return a.hj.isNull();
        return !a.hj.isNull() && a.hj.toDouble() < b.hj.toDouble();
    });
    for (const Written& w : rows) {
        if (w.totals)
            out.AppendTotalsRow(w.values);
        else
            out.AppendRow(w.values);
    }
}

}  // namespace sales
