// One day's approved sales less its approved returns by the clock hour of the document, without a
// window: quantity, amount, cost, margin and margin rate per hour in which anything was sold or
// taken back, the totals row "合计" first, ranked or in clock order.
#pragma once

#include "report/ReportScope.h"
#include "report/ResultTable.h"

class TFormDM;

namespace sales {

// SDBM (hidden, the hour 0–23), YYSD ("9 点", "10点"), XSSL … XSMLL, IsMC, Sort.
QList<ResultColumn> HourlySalesColumns();
// The hour's label: its digits padded to two characters, then "点".
QString HourLabel(int hour);
// category: Y.LB and the codes below it ("%": any); ranking: SXSL, SXJE, XSML, XSMLL or empty
// for the clock order. Medicines marked "*" stay out without SEE_ALL_YP.
void ReadHourlySales(TFormDM& dm, const report::ReportScope& scope, const QString& category, const QString& ranking,
                     ResultTable& out);

}  // namespace sales
