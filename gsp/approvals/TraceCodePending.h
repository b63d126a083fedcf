// The documents whose drug trace codes the traceability service still waits for: approved headers of
// purchases, returns, sales and both legs of a transfer, in a period and a department, that carry
// at least one trace code of their kind (JG_JGDTB.DJLX) and are not yet marked uploaded.
//
// What it promises: the same documents the national module's upload selects for the same
// department, kind and days (a transfer leg stays pending until its own mark: DBD_ZB.yj_upload '1'
// out, '2' in, '3' both); each document once per kind however many codes it has; every value bound.
#pragma once

#include "db/RowSet.h"
#include "report/PagedResult.h"

#include <QDate>
#include <QString>

class TFormDM;

namespace gsp {

// The upload's bill kinds in their order, and "all".
struct TraceCodeBillKind {
    const char* kind;   // "RKD" … (also the trace codes' DJLX)
    const char* name;   // "采购入库单" …, as the list and the kind box name it
};
const QList<TraceCodeBillKind>& TraceCodeBillKinds();

struct TraceCodePendingScope {
    QDate from, to;                           // whole days
    QString department = QStringLiteral("%");  // "%": the operator's permitted departments
    QString kind = QStringLiteral("all");      // "all" or one kind of TraceCodeBillKinds()
};

// The pending documents' select, RQ, DJLX, DJMC, DJID, BMMC, DWMC, ZDR, SHR, BZ, SH, keyed (and so
// ordered) by RQ, DJLX, DJID for "all" and by RQ, DJID (the number) for one kind, to be read in pages.
// A transfer leg shows the sending department's name and no partner.
PagedQuery TraceCodePendingQuery(TFormDM& dm, const TraceCodePendingScope& scope);
// The same rows read whole into rows (read-only), in the keys' order.
void TraceCodePending(TFormDM& dm, const TraceCodePendingScope& scope, RowSet& rows);

}  // namespace gsp
