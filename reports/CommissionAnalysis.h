// A salesperson's commission lines over a period, read without a window: the approved sales and
// returns the salesperson handled, each line with its rates and the commissions by quantity, by
// amount and by gross margin. The rates come from the employee record ([Public] TC 0) or from the
// medicine (any other TC). Every value is bound; the department is a choice, never SQL text.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

class ResultTable;
class TFormDM;
struct ResultColumn;

struct CommissionRequest {
    QString salesperson;  // BM_YG.BM, the documents' JBRBM
    QDate from, to;       // whole days, both included
    // Empty: the operator's permitted departments; else that department and those below it.
    QString department;
    int rateSource = 0;  // [Public] TC: 0 the employee's rates, other the medicine's
};

// SORT, RQ, LX, ID, YPBM, YPMC, YPGG, JXMC, SCCJ, JLDW, SL, DJ, JE, LR (cost), TCL_SL, TCL_JE,
// TCL_LR, TCE_SL, TCE_JE, TCE_LR (cost), TCE_HJ.
QList<ResultColumn> CommissionColumns();
// Appends the totals row "合计" (the four commission sums, each only when not 0) and the lines by
// RQ, SORT, ID: sales (SORT 1) and returns (SORT 2; SL, JE, LR and the commissions negated). A
// number that is 0 leaves its cell empty. Employee rates count non-gift lines; medicine rates
// count only medicines with a rate above 0, non-gift lines and, on sales, gifts of quantity 0.
void ReadCommission(TFormDM& dm, ResultTable& out, const CommissionRequest& request);
