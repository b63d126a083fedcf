// The transfer reports' reads, without window: per medicine (调出/调入药品汇总表) the quantity,
// amount, transfer cost, difference and average price transferred, and per line (调出/调入药品
// 明细表) every approved transfer line. The window's side (out or in) is tested within the
// operator's departments when left at 全部; the other side is any department then. The in side
// counts only transfers received and accepted.
#pragma once

#include "report/PagedResult.h"
#include "report/ResultTable.h"

#include <QDate>
#include <QString>

class TFormDM;

namespace transfers {

enum class Side { Out, In };

struct TransferFilters {
    QDate from, to;  // whole days
    QString sendingDepartment = QStringLiteral("%"), sendingWarehouse = QStringLiteral("%");
    QString receivingDepartment = QStringLiteral("%"), receivingWarehouse = QStringLiteral("%");
    QString category = QStringLiteral("%");  // and those below it
    // Details only; empty: no filter. The medicine by exact code, the manufacturer by the name
    // the line stores, the document by its number.
    QString medicine, manufacturer, number;
};

// The summary's columns; a franchise store's operator never sees the cost and the difference.
QList<ResultColumn> SummaryColumns(bool franchise);
// The rows per medicine in code order, each sum of 0 empty, DBDJ = DBJE / DBSL at two places
// when DBSL > 0, then the totals row (no DBDJ).
void ReadTransferSummary(TFormDM& dm, Side side, const TransferFilters& filters, ResultTable& out);

// The detail's columns (DJ and JE cost columns) and its statement by (ID, NB), SL and JE summed.
QList<ResultColumn> DetailColumns();
PagedQuery TransferDetailQuery(TFormDM& dm, Side side, const TransferFilters& filters);

}  // namespace transfers
