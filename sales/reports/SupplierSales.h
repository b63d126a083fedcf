// What the business bought, sold and holds of one supplier's medicines (the supplier recorded on
// the medicine, BM_YP.GHSBM, when the report runs), without a window: stock-ins less purchase
// returns and sales less sales returns of the period, the stock now (no period), per medicine,
// the totals row first (exact sums) and the ranking or the order by code.
#pragma once

#include "report/ReportScope.h"
#include "report/ResultTable.h"

class TFormDM;

namespace sales {

struct SupplierSalesRequest {
    report::ReportScope scope;  // period and department
    QString supplier;
    // The settlement method of the sales and returns (Z.JSFSBM); "%": any. Purchases and stock
    // never depend on it.
    QString method = QStringLiteral("%");
    QString ranking;  // XSSL, XSJE, XSML, KCSL, KCJE; empty: by the medicine's code
};

// YPBM … JLDW, RKSL, RKJE, XSSL, XSJE, XSCB, XSML, KCSL, KCJE, IsMC, Sort. The purchase, cost,
// margin and stock value columns are cost columns.
QList<ResultColumn> SupplierSalesColumns();
void ReadSupplierSales(TFormDM& dm, const SupplierSalesRequest& request, ResultTable& out);

}  // namespace sales
