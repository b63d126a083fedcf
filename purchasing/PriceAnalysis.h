// 药品进价分析表's reads: a medicine's approved stock-in lines of a period in the operator's
// departments, cheapest first (then by date and number), and its available stock over every
// department. GUI-free; TFormCG103 shows them.
#pragma once

#include "report/ResultTable.h"

#include <QDate>
#include <QList>

class TFormDM;

namespace purchasing {

// The history's columns: ID, RQ, BMMC, DWMC, SCPH, YXQZ, SL, DJ, JE.
QList<ResultColumn> PriceHistoryColumns();

// Fills out with the lines of approved stock-ins dated within from..to (whole days), in the
// operator's departments (every one for the administrator): by code the lines of the medicine,
// byName every line whose stored name contains name (its own "%" and "_" literal). Ordered by
// DJ, RQ, ID.
void ReadPriceHistory(TFormDM& dm, const QString& code, const QString& name, bool byName, const QDate& from,
                      const QDate& to, ResultTable& out);

// KYSL of the medicine summed over every department, warehouse and batch.
double AvailableStock(TFormDM& dm, const QString& code);

}  // namespace purchasing
