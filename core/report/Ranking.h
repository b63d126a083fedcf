// The ranking of a report's rows over its ResultTable: ranks in IsMC by one column, the largest
// first, and the rows' order (the totals row first, then by rank or by the key). Sort, where the
// table has it, is 1 on a data row and 0 on the totals row.
#pragma once

#include <QString>

#include <functional>

class ResultTable;

namespace report {

// Sort := 1 on every data row and 0 on the totals row (for a table that carries the column).
void MarkSortColumn(ResultTable& table);

// IsMC := 1, 2, … by field, the largest first; rows whose value is empty come last; rows of equal
// value take consecutive ranks, the later row in the table's current order the better one (the
// walk from the end of an ascending sort). The totals row gets none. Then the rows: the totals row
// first, the others by rank.
// counted: the rows ranked (those a filter shows, say); the others keep their ranks and follow.
void RankBy(ResultTable& table, const QString& field,
            const std::function<bool(const ResultTable&, int row)>& counted = {});

// The totals row after every other row, the others in their order.
void MoveTotalsLast(ResultTable& table);

// The rows by keyField (the totals row first); the ranks stay as they were.
void OrderBy(ResultTable& table, const QString& keyField);

}  // namespace report
