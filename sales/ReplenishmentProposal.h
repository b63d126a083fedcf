// The replenishment proposal: for the medicines that sold in a period and whose stock is below
// their minimum, the quantity that fills the stock up to the maximum. GUI-free; the generator
// window shows the rows and the request takes them as lines.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

class GoodsDocument;
class TFormDM;

namespace sales {

struct ProposalRequest {
    QDate from, to;                          // the sales period, whole days
    QString department = QStringLiteral("%");  // "%": sales of the operator's departments, stock of all
    QString category = QStringLiteral("%");    // a category code (and those below it); "%": all
};

// One row per proposed medicine, by field: YPBM, YPTM, YPMC, YPGG, JXMC, CDMC, SCCJ, PZWH, YXQX,
// JLDW, MJSL, MAXSL, MINSL, KCSL (null without stock rows), BHSL, BHDJ.
using ProposalRow = QVariantMap;

// Candidates are enabled medicines with BM_YP.MAX_KC above 0 (in the category) that an approved
// delivery note of the period, of the department (or of the operator's departments for "%"), sold
// with a quantity above 0; in category and code order. The limits are the department's own
// (YP_KCYJ) when one department is asked and it has them, else the medicine's; the stock is summed
// over that department, or over every department for "%". A row whose minimum is not above its
// stock is dropped; the others propose maximum less stock, exactly, at the retail price.
QList<ProposalRow> ProposeReplenishment(TFormDM& dm, const ProposalRequest& request);

// The generator's columns ("库存数量|最高" …); the price is a cost column.
QList<ResultColumn> ProposalColumns();

// Appends one request line per row (the lines already there stay): the medicine's columns, SL :=
// BHSL and DJ := BHDJ through the request's line calculation (JE), SL split into packages. The
// recalculation guard is off meanwhile; the caller runs the totals once. The lines appended.
int AppendProposalLines(GoodsDocument& doc, const QList<ProposalRow>& rows);

}  // namespace sales
