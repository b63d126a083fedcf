// The slow movers, without a window: enabled medicines whose positive stock rows in the
// departments add up to more than 0 and whose approved sales of the period in those departments
// stayed below a threshold (returns not subtracted), by category and code, read in pages.
#pragma once

#include "report/PagedResult.h"
#include "report/ResultTable.h"

#include <QDate>

class TFormDM;

namespace sales {

struct SlowMoverFilters {
    QDate from, to;
    QString department = QStringLiteral("%");  // the stock rows' and the sales' (and those below)
    QString category = QStringLiteral("%");    // Y.LB and those below
    QString marketingClass;                    // Y.YXFL, equal; empty: any
    QString supplier;                          // Y.GHSBM, equal; empty: any
    double threshold = 0;                      // sold less than this in the period
};

// BM … JLDW, XS_SL, KC_SL (quantities at the set's places), KC_JE (a cost column); LB carried.
QList<ResultColumn> SlowMoverColumns(int qtyDecimals);
// Keys LB (never null), BM. Medicines marked "*" stay out without SEE_ALL_YP.
PagedQuery SlowMoversQuery(TFormDM& dm, const SlowMoverFilters& f);

}  // namespace sales
