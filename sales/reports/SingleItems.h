// Sales per department and medicine, without a window, and the stores' cross table.
// The single-item analysis: the approved sales of a period per department and medicine (returns
// not netted) beside the medicine's available stock (KYSL) in that department now, read in pages.
// The single-item summary: per medicine, for each store the operator may see (a top-level
// department with every department below it), the quantity sold in the period (not netted) and
// the quantity owned (KCSL) now, their totals over the stores, in one statement on both kinds.
#pragma once

#include "report/PagedResult.h"
#include "report/ReportScope.h"
#include "report/ResultTable.h"

#include <QDate>

class TFormDM;

namespace sales {

struct SingleItemFilters {
    QDate from, to;
    QString department = QStringLiteral("%");
    report::StaffFilters staff;                // handler's code, maker's and approver's names
    QString category = QStringLiteral("%");   // Y.LB and those below
    QString marketingClass;                    // Y.YXFL, equal; empty: any
    // The text one of the seven text columns (or any of them, "全部") contains; empty: none.
    QString filterItem, filterText;
};

// BMBM … JLDW, XSSL, XSDJ (at the price places, computed), XSJE, XSCB, XSML (cost), KCSL; YPJP carried.
QList<ResultColumn> SingleItemColumns(int priceDecimals);
// The filter box's items, "全部" first and the empty one last.
QStringList SingleItemFilterItems();
// Keys BMBM, YPBM. Medicines marked "*" stay out without SEE_ALL_YP.
PagedQuery SingleItemQuery(TFormDM& dm, const SingleItemFilters& f, int priceDecimals);

struct Store {
    QString code, name;
};
// The enabled top-level departments the operator may see (all for the administrator), by code.
QList<Store> SummaryStores(TFormDM& dm);
// BM … JHJ (a cost column), KCHJ, XSHJ, then "KC"/"XS" + code per store under its name.
QList<ResultColumn> StoreSummaryColumns(const QList<Store>& stores);

struct StoreSummaryFilters {
    QDate from, to;
    // Each contains its text when not empty: Y.BM, Y.TM, Y.MC, Y.JP, Y.SCCJ.
    QString code, barcode, name, initials, manufacturer;
    // A field of the result (StoreSummaryOrder) and the direction; empty: the database's order.
    QString sortField;
    bool descending = false;
};
// Whether a title click on the field sorts (the fields of the result, each to its own column).
bool StoreSummarySorts(const QList<Store>& stores, const QString& field);
// Medicines sold in the period or with a stock row in a store's departments, of a listed
// category; 0 cells empty.
void ReadStoreSummary(TFormDM& dm, const QList<Store>& stores, const StoreSummaryFilters& f, ResultTable& out);

}  // namespace sales
