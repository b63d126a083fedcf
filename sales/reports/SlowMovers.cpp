/*
 * Builds the result columns and the paged statement for the slow-mover list; the rows are read by
 * whoever receives the PagedQuery. The stock and sales scopes become conditions first, then the
 * medicine filters are collected, and all three are set into one select. Text that names a
 * parameter needs its value in q.params, so the two are built side by side. The select's field
 * names match those in SlowMoverColumns.
 */
#include "SlowMovers.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"
#include "session/Rights.h"

namespace sales {

QList<ResultColumn> SlowMoverColumns(int qtyDecimals)
{
    // Hidden because it is carried for paging: LB is the first key of the query, so each row has
    // to bring it along.
    ResultColumn lb = MakeResultColumn(QStringLiteral("LB"), QStringLiteral("varchar"), QString(), -1, 60);
    lb.shown = false;
    ResultColumn je = MakeResultColumn(QStringLiteral("KC_JE"), QStringLiteral("numeric"), QStringLiteral("库存金额"), 2, 90);
    je.cost = true;
    return {MakeResultColumn(QStringLiteral("BM"), QStringLiteral("varchar"), QStringLiteral("药品编码"), -1, 100),
            MakeResultColumn(QStringLiteral("MC"), QStringLiteral("varchar"), QStringLiteral("药品名称"), -1, 160),
            MakeResultColumn(QStringLiteral("GG"), QStringLiteral("varchar"), QStringLiteral("规格"), -1, 90),
            MakeResultColumn(QStringLiteral("JXMC"), QStringLiteral("varchar"), QStringLiteral("剂型"), -1, 60),
            MakeResultColumn(QStringLiteral("SCCJ"), QStringLiteral("varchar"), QStringLiteral("生产厂家"), -1, 140),
            MakeResultColumn(QStringLiteral("JLDW"), QStringLiteral("varchar"), QStringLiteral("单位"), -1, 50),
            MakeResultColumn(QStringLiteral("XS_SL"), QStringLiteral("numeric"), QStringLiteral("销售数量"), qtyDecimals, 90),
            MakeResultColumn(QStringLiteral("KC_SL"), QStringLiteral("numeric"), QStringLiteral("库存数量"), qtyDecimals, 90),
            je,
            lb};
}

PagedQuery SlowMoversQuery(TFormDM& dm, const SlowMoverFilters& f)
{
    const db::Dialect& d = dm.MainConnection.dialect();
    report::ReportScope stock;
    stock.department = f.department;
    report::ScopeColumns stockColumns;
    stockColumns.department = db::Name("K.BMBM");
    const SqlFilter stockWhere = stock.condition(dm, d, stockColumns, QStringLiteral("zxk"));
    // Copied before the dates are set, so both scopes share the department while the stock
    // condition stays free of the period. The prefixes zxk and zxs keep the parameters of the two
    // conditions apart in the one statement.
    report::ReportScope sales = stock;
    sales.from = f.from;
    sales.to = f.to;
    report::ScopeColumns salesColumns;
    salesColumns.date = db::Name("Z.RQ");
    salesColumns.department = db::Name("Z.BMBM");
    const SqlFilter salesWhere = sales.condition(dm, d, salesColumns, QStringLiteral("zxs"));

    PagedQuery q;
    QString medicine = QStringLiteral("Y.QY_FLAG='T'");
    if (!f.marketingClass.isEmpty()) {
        medicine += QStringLiteral(" and Y.YXFL=:zx_yxfl");
        q.params.append({QStringLiteral("zx_yxfl"), f.marketingClass});
    }
    // An empty category and "%" both mean no restriction, which also keeps medicines whose LB is
    // null.
    if (!f.category.isEmpty() && f.category != QStringLiteral("%")) {
        const db::TextCondition c = db::MatchCodePrefix(d, db::Name("Y.LB"), QStringLiteral("zx_lb"), f.category);
        medicine += QStringLiteral(" and ") + c.sql;
        q.params.append({c.param, c.value});
    }
    if (!f.supplier.isEmpty()) {
        medicine += QStringLiteral(" and Y.GHSBM=:zx_ghs");
        q.params.append({QStringLiteral("zx_ghs"), f.supplier});
    }
    if (CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP")))
        medicine += QStringLiteral(" and (Y.BJ is null or Y.BJ<>'*')");
    // Only positive stock rows are summed: rows of 10 and -3 count as 10. The inner join drops
    // medicines without stock, while the left join keeps those without a sale, whose null XS_SL
    // passes the last test. With a threshold of 5, a sum of 4 is listed and a sum of 5 is not. The
    // three texts go in through one arg call, so a percent sign inside one of them is not taken
    // for a place marker.
    q.select = QStringLiteral(
                   "select Y.BM as BM, Y.MC as MC, Y.GG as GG, Y.JXMC as JXMC, Y.SCCJ as SCCJ, Y.JLDW as JLDW, "
                   "coalesce(Y.LB,'') as LB, X.XS_SL as XS_SL, S.KC_SL as KC_SL, S.KC_JE as KC_JE from BM_YP Y "
                   "inner join (select K.YPBM, sum(K.KCSL) as KC_SL, sum(K.KCJE) as KC_JE from KC_KCDTB K where K.KCSL>0%1 "
                   "group by K.YPBM having sum(K.KCSL)>0) S on Y.BM=S.YPBM "
                   "left join (select M.YPBM, sum(M.SL) as XS_SL from XSD_ZB Z, XSD_MX M where Z.ID=M.ID and Z.SH='T'%2 "
                   "group by M.YPBM) X on Y.BM=X.YPBM "
                   "where %3 and (X.XS_SL is null or X.XS_SL<:zx_t)")
                   .arg(stockWhere.isEmpty() ? QString() : QStringLiteral(" and ") + stockWhere.sql,
                        salesWhere.isEmpty() ? QString() : QStringLiteral(" and ") + salesWhere.sql, medicine);
    q.params += stockWhere.params;
    q.params += salesWhere.params;
    q.params.append({QStringLiteral("zx_t"), f.threshold});
    // Many medicines can share an LB, so BM follows to settle the order within a category.
    q.keys = {db::Name("LB"), db::Name("BM")};
    // The count comes with the first page: one pass over the stock and the period's lines.
    q.countWithFirstPage = true;
    // The period's headers by date, then their lines by number; the stock (a chain's two million
    // rows) summed in the server's parallel workers.
    q.inMemoryPlans = true;
    q.parallelReads = true;
    return q;
}

}  // namespace sales
