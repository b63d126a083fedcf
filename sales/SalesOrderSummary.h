// The approved sales orders of a period summed by one grouping (department, date, year-month,
// customer, handler or medicine category): ordered quantity and amounts, shipped and unshipped
// quantities, then one totals row. GUI-free; TFormXS001 shows it.
#pragma once

#include "report/ReportScope.h"
#include "report/ResultTable.h"

#include <QList>
#include <QString>

class TFormDM;

namespace sales {

struct OrderGrouping {
    QString choice;  // as the drop-down lists it
    bool dated;      // the date groupings: no name column, the code column titled by the choice
};

// The six groupings in the drop-down's order; "日期" is the default.
const QList<OrderGrouping>& OrderGroupings();
const OrderGrouping* FindOrderGrouping(const QString& choice);

// The result's columns for a grouping (titles by the choice, MC hidden for the dated ones).
QList<ResultColumn> OrderSummaryColumns(const OrderGrouping& grouping);

// Fills 'out' (its columns as OrderSummaryColumns made them) with one row per group in code order
// and the totals row "合计" (in MC, or in BM for the dated groupings); sums of 0 are left empty.
// The scope gives the period (whole days), the department ("%": the operator's departments, else
// the code and those below it) and the conditions dialog's condition over the aliases Z (XDD_ZB),
// M (XDD_MX), W (BM_WLDW) and Y (BM_YP). Without SEE_ALL_YP the medicines marked BJ "*" are left out.
void ReadOrderSummary(TFormDM& dm, ResultTable& out, const OrderGrouping& grouping, const report::ReportScope& scope);

}  // namespace sales
