/*
 * Builds and runs a query for approved documents that have trace codes but no finished upload
 * mark. A single table of kinds, pendingKinds(), drives both the public kind list and the query,
 * so the two keep the same order. The query adds one select per wanted kind, each with its own
 * parameter names, and joins them with union all under common column names.
 * TraceCodePendingQuery() returns this with its sort keys for paging, and TraceCodePending() opens
 * the same select whole, ordered by those keys.
 */
#include "TraceCodePending.h"

#include "docs/DocumentHelpers.h"  // SqlDateRange
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QStringList>

namespace gsp {

namespace {

// One entry yields one branch of the union. DBD_ZB has two entries, one per leg, which differ in
// department column and pending marks: a transfer marked '1' leaves the DCD branch but stays in
// DRD, and '3' is in neither list.
struct PendingKind {
    TraceCodeBillKind bill;
    db::Name table;
    db::Name deptColumn;   // the leg's own department
    bool transfer;
    QStringList unmarked;  // the yj_upload values that leave this kind's bill pending
};

const QList<PendingKind>& pendingKinds()
{
    // The upload's order; a transfer's out bill is pending until '1' (or '3'), its in bill until '2'.
    static const QList<PendingKind> kinds = {
        {{"RKD", "采购入库单"}, "RKD_ZB", "BMBM", false, {"", "0"}},
        {{"THD", "采购退货单"}, "THD_ZB", "BMBM", false, {"", "0"}},
        {{"DCD", "调拨单(调出)"}, "DBD_ZB", "DCBMBM", true, {"", "0", "2"}},
        {{"DRD", "调拨单(调入)"}, "DBD_ZB", "DRBMBM", true, {"", "0", "1"}},
        {{"XSD", "销售出库单"}, "XSD_ZB", "BMBM", false, {"", "0"}},
        {{"XTD", "销售退货单"}, "XTD_ZB", "BMBM", false, {"", "0"}},
    };
    return kinds;
}

}  // namespace

// The list is built once from pendingKinds(), so a kind added there appears here without a second
// edit.
const QList<TraceCodeBillKind>& TraceCodeBillKinds()
{
    static const QList<TraceCodeBillKind> kinds = [] {
        QList<TraceCodeBillKind> k;
        for (const PendingKind& p : pendingKinds())
            k << p.bill;
        return k;
    }();
    return kinds;
}

PagedQuery TraceCodePendingQuery(TFormDM& dm, const TraceCodePendingScope& scope)
{
    const db::Dialect& d = dm.MainConnection.dialect();
    const bool all = scope.kind == QLatin1String("all");
    QStringList parts;
    QList<QPair<QString, QVariant>> params;
    for (const PendingKind& k : pendingKinds()) {
        const QString code = QLatin1String(k.bill.kind);
        if (!all && scope.kind != code)
            continue;
        // Prefixing each parameter with the kind keeps the branches' bindings apart: RKD uses
        // rkd_sh, rkd_lx and rkd_m0. DCD and DRD read the same table and would otherwise share
        // names while binding different values.
        const QString p = code.toLower();
        const db::Name dept = k.deptColumn.qualified("Z");
        const SqlFilter range = SqlDateRange(scope.from, scope.to, p + QStringLiteral("_rq"));
        QStringList marks;
        for (int i = 0; i < k.unmarked.size(); ++i) {
            // One placeholder per mark: DCD gets :dcd_m0, :dcd_m1 and :dcd_m2, bound to "", "0"
            // and "2". Null needs its own test in the where clause because an in list does not
            // match it.
            const QString name = p + QStringLiteral("_m") + QString::number(i);
            marks << u':' + name;
            params.append({name, k.unmarked[i]});
        }
        // The kind's code and name are this table's own texts; a document with codes is listed once.
        QString sql = QStringLiteral("select Z.RQ, '") + code + QStringLiteral("' as DJLX, '") +
                      QString::fromUtf8(k.bill.name) + QStringLiteral("' as DJMC, Z.ID as DJID, ") +
                      (k.transfer ? QStringLiteral("Z.DCBMMC as BMMC, '' as DWMC") : QStringLiteral("Z.BMMC, Z.DWMC")) +
                      QStringLiteral(", Z.ZDR, Z.SHR, Z.BZ, Z.SH from ") + k.table.sql(d) +
                      QStringLiteral(" Z where Z.SH=:") + p + QStringLiteral("_sh and Z.RQ between ") + range.sql +
                      QStringLiteral(" and (Z.yj_upload is null or Z.yj_upload in (") + marks.join(u',') +
                      QStringLiteral(")) and exists (select 1 from JG_JGDTB J where J.DJLX=:") + p +
                      QStringLiteral("_lx and J.DJID=Z.ID)");
        params.append({p + QStringLiteral("_sh"), QStringLiteral("T")});
        params.append({p + QStringLiteral("_lx"), code});
        params += range.params;
        // "%" limits the branch to the operator's permitted departments; a given department is
        // matched as a code prefix instead. Both work on the leg's own column, so the DRD branch
        // filters by DRBMBM although it shows DCBMMC.
        if (scope.department == QLatin1String("%")) {
            const SqlFilter permitted = GetDepartmentFilterSql(dm, dept, QStringLiteral("and"), p + QStringLiteral("_dept"));
            sql += permitted.sql;
            params += permitted.params;
        } else {
            const db::TextCondition c = db::MatchCodePrefix(d, dept, p + QStringLiteral("_bm"), scope.department);
            sql += QStringLiteral(" and ") + c.sql;
            params.append({c.param, c.value});
        }
        parts << sql;
    }
    PagedQuery q;
    // An unknown kind lists nothing, with the columns all the same.
    if (parts.isEmpty())
        parts << QStringLiteral("select RQ, '' as DJLX, '' as DJMC, ID as DJID, BMMC, DWMC, ZDR, SHR, BZ, SH from RKD_ZB where 1=0");
    // The union is wrapped as P so that the sort keys can name its output columns, DJLX and DJID
    // among them.
    q.select = QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) + QStringLiteral(") P");
    q.params = params;
    // DJLX is constant within one kind, so it is a key only for "all", where two tables may hold
    // the same RQ and ID.
    q.keys = all ? QList<db::Name>{"RQ", "DJLX", "DJID"} : QList<db::Name>{"RQ", "DJID"};
    return q;
}

void TraceCodePending(TFormDM& dm, const TraceCodePendingScope& scope, RowSet& rows)
{
    const PagedQuery q = TraceCodePendingQuery(dm, scope);
    QStringList order;
    for (const db::Name& k : q.keys)
        order << k.text();
    rows.Open(q.select + QStringLiteral(" order by ") + order.join(QStringLiteral(", ")), q.params);
}

}  // namespace gsp
