/*
 * Reorders and ranks the rows of a ResultTable by copying them out, sorting the copies and writing
 * them back. takeRows and putBack are the two ends of that path, with Held carrying a row's values
 * and its totals mark between them. The sorts are stable, so rows that compare equal keep the
 * order they had in the table. MarkSortColumn alone writes into the table in place.
 */
#include "report/Ranking.h"

#include "report/ResultTable.h"

#include <QVariantList>

#include <algorithm>
#include <vector>

namespace report {

namespace {

struct Held {
    QVariantList values;
    bool totals;
    bool counted = true;
};

// Every row taken out of the table, in its current order.
std::vector<Held> takeRows(ResultTable& t, QStringList& fields)
{
    // at holds the row set's index for each name in fields, so values[i] in a Held belongs to
    // fields[i]. The table itself is untouched until putBack clears it, which lets a caller give
    // up after this call and leave the table as it was.
    QList<int> at;
    for (const ResultColumn& c : t.columns()) {
        fields << c.field;
        at << t.rows().columnIndex(c.field);
    }
    std::vector<Held> rows;
    rows.reserve(size_t(t.count()));
    for (int r = 0; r < t.count(); ++r) {
        Held h{{}, t.isTotalsRow(r)};
        h.values.reserve(at.size());
        for (const int c : at)
            h.values << t.rows().value(r, c);
        rows.push_back(std::move(h));
    }
    return rows;
}

void putBack(ResultTable& t, const QStringList& fields, const std::vector<Held>& rows)
{
    t.Clear();
    // The plain rows between two totals rows go in at once: a detail holds tens of thousands.
    auto at = rows.begin();
    while (at != rows.end()) {
        if (at->totals) {
            QVariantMap m;
            for (int i = 0; i < fields.size(); ++i)
                m.insert(fields[i], at->values[i]);
            t.AppendTotalsRow(m);
            ++at;
            continue;
        }
        // The callback moves the outer iterator and stops at a totals row or the end, so the loop
        // resumes exactly there. Two plain rows, a totals row and a plain row make one run of two,
        // one totals row and one run of one.
        t.AppendRows(fields, [&](QVariantList& values) {
            if (at == rows.end() || at->totals)
                return false;
            values = (at++)->values;
            return true;
        });
    }
}

// Empty before every number, as an ascending sort leaves it.
bool less(const QVariant& a, const QVariant& b)
{
    // Two empty values compare equal, as a sort needs: neither is before the other.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    return a.toDouble() < b.toDouble();
}

// Numbers by value (hours 9 before 10), texts as texts.
bool lessText(const QVariant& a, const QVariant& b)
{
    const auto numeric = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
    };
    if (numeric(a) && numeric(b))
        return a.toDouble() < b.toDouble();
    return a.toString() < b.toString();
}

}  // namespace

void MarkSortColumn(ResultTable& table)
{
    if (!table.column(QStringLiteral("Sort")))
        return;
    const int sort = table.rows().columnIndex(QStringLiteral("Sort"));
    for (int r = 0; r < table.count(); ++r)
        table.rows().setValue(r, sort, table.isTotalsRow(r) ? 0 : 1);
}

void RankBy(ResultTable& table, const QString& field, const std::function<bool(const ResultTable&, int row)>& counted)
{
    QStringList fields;
    std::vector<Held> rows = takeRows(table, fields);
    // Asked while row r of the table is still rows[r], so before any sorting.
    if (counted)
        for (int r = 0; r < int(rows.size()); ++r)
            rows[size_t(r)].counted = counted(table, r);
    const int v = int(fields.indexOf(field));
    const int mc = int(fields.indexOf(QStringLiteral("IsMC")));
    if (v < 0 || mc < 0)
        return;
    // Ascending, with totals first, then the rows not counted, then the counted ones by value, so
    // the walk from the end meets the largest counted value first. Values 10, 30, empty, 30 sort
    // to empty, 10, 30, 30; from the end the second 30 gets rank 1, the first 30 rank 2, 10 rank 3
    // and the empty one 4.
    std::stable_sort(rows.begin(), rows.end(), [v](const Held& a, const Held& b) {
        if (a.totals != b.totals)
            return a.totals;
        if (a.counted != b.counted)
            return b.counted;
        return less(a.values[v], b.values[v]);
    });
    int rank = 0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (!it->totals && it->counted)
            it->values[mc] = ++rank;
    // Here counted rows come before the others, the reverse of the first sort. The rows not
    // counted follow by the ranks they already had.
    std::stable_sort(rows.begin(), rows.end(), [mc](const Held& a, const Held& b) {
        if (a.totals != b.totals)
            return a.totals;
        if (a.counted != b.counted)
            return a.counted;
        return a.values[mc].toInt() < b.values[mc].toInt();
    });
    putBack(table, fields, rows);
}

void MoveTotalsLast(ResultTable& table)
{
    QStringList fields;
    std::vector<Held> rows = takeRows(table, fields);
    // Stable, so the plain rows keep their order and so do several totals rows among themselves.
    std::stable_partition(rows.begin(), rows.end(), [](const Held& h) { return !h.totals; });
    putBack(table, fields, rows);
}

void OrderBy(ResultTable& table, const QString& keyField)
{
    if (std::none_of(table.columns().cbegin(), table.columns().cend(),
                     [&keyField](const ResultColumn& c) { return c.field == keyField; }))
        return;
    // A result already in that order (a report's own run) stays as it is: seen in the table,
    // without taking its rows out.
    const int key = table.rows().columnIndex(keyField);
    bool sorted = true;
    for (int r = 1; r < table.count() && sorted; ++r) {
        const bool a = table.isTotalsRow(r), b = table.isTotalsRow(r - 1);
        // Where the two rows differ in kind, a totals row after a plain one breaks the order.
        // Where they are alike, a key smaller than the one above breaks it: 3, 5, 5 passes, 5, 3
        // does not. With fewer than two rows the table counts as sorted.
        sorted = a != b ? !a : !lessText(table.rows().value(r, key), table.rows().value(r - 1, key));
    }
    if (sorted)
        return;
    QStringList fields;
    std::vector<Held> rows = takeRows(table, fields);
    const int k = int(fields.indexOf(keyField));
    const auto before = [k](const Held& a, const Held& b) {
        if (a.totals != b.totals)
            return a.totals;
        return lessText(a.values[k], b.values[k]);
    };
    std::stable_sort(rows.begin(), rows.end(), before);
    putBack(table, fields, rows);
}

}  // namespace report
