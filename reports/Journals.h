// The purchase and sales journals' read, without window: every line of the approved documents of
// one flow over a period, the returns folded in with their quantities and amounts negated, in
// date order (documents before returns at the same time), a page at a time.
#pragma once

#include "report/PagedResult.h"
#include "report/ResultTable.h"
#include "session/Rights.h"

#include <QDate>

class TFormDM;
struct ConditionItem;

namespace journals {

enum class Flow { Purchase, Sales };

struct JournalFilters {
    QDate from, to;
    QString department = QStringLiteral("%");  // and those below it; 全部: the operator's
    QString partner;                           // Z.DWBM; empty: any
    enum class Settled { Any, Open, Closed } settled = Settled::Any;  // WJS > 0; WJS 0 or none
    QString method = QStringLiteral("%");      // sales: a settlement line of this method
    SqlFilter extra;                           // the conditions dialog's, over the journal's Z, M, Y, L
};

QList<ResultColumn> JournalColumns(Flow flow);
// The columns hidden while the operator has no layout of his own (which may show them).
QStringList JournalHiddenColumns(Flow flow);
// The columns an operator without the cost right never sees.
QString JournalCostFields(Flow flow);
// By (RQ, Sort, DJID, NB); the footers sum SL, JE, SE, HJ, ZKJE (sales also XSCB, XSML).
PagedQuery JournalQuery(TFormDM& dm, Flow flow, const JournalFilters& filters);
// The conditions dialog's items as the journal's statement reads them: the output columns
// DJID, SCCJ (and for sales SCPH) named by the column of both parts (Z.ID, M.SCCJ, M.SCPH).
QList<ConditionItem> JournalConditionItems(Flow flow, QList<ConditionItem> items);

}  // namespace journals
