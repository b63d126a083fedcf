// The commission each salesperson earned in a period, without a window: the approved sales less
// the approved returns of the period per handler of the document, with the commissions summed by
// the database at the rates read now (the employee's, or the medicine's), the total commission,
// the rank by it and the totals row first.
#pragma once

#include "report/ReportScope.h"
#include "report/ResultTable.h"

class TFormDM;

namespace sales {

enum class CommissionRates {
    Employee,  // BM_YG of the handler; every non-gift line counts
    Medicine,  // BM_YP; only medicines with a rate above 0, non-gift lines and gifts of quantity 0
};

// [Public] TC: 0 the employee's rates, any other value the medicine's.
CommissionRates CommissionRatesSetting(TFormDM& dm);

// BM, MC, SL, JE, LR (cost), TC_SL, TC_JE, TC_LR (cost), TC_HJ, IsMC.
QList<ResultColumn> StaffCommissionColumns();

// The rows into out (its columns made by the caller): one per handler code, sales less returns
// (a handler with returns only negative), TC_HJ the sum of the three commissions, ranked by it
// (empty last), then the totals row "合  计" first with the four commission sums. Without
// SEE_ALL_TC only the operator's own code. Period and department from the scope, all bound.
void ReadStaffCommission(TFormDM& dm, const report::ReportScope& scope, CommissionRates rates, ResultTable& out);

}  // namespace sales
