/*
 * Builds one statement over stock-in headers and lines from the period, the operator's scope and
 * the medicine, and appends its rows to the caller's table. PriceHistoryColumns names the same
 * nine columns in the same order as the select list, so a change to one means checking the other.
 * The stock figure is a separate read that applies neither the period nor the scope.
 */
#include "PriceAnalysis.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "report/CustomPlans.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"

namespace purchasing {

QList<ResultColumn> PriceHistoryColumns()
{
    ResultColumn rq = MakeResultColumn(QStringLiteral("RQ"), QStringLiteral("datetime"), QStringLiteral("单据日期"), -1, 89);
    rq.displayFormat = QStringLiteral("yyyy-MM-dd");
    ResultColumn yxqz = MakeResultColumn(QStringLiteral("YXQZ"), QStringLiteral("datetime"), QStringLiteral("有效期至"), -1, 84);
    yxqz.displayFormat = QStringLiteral("yyyy-MM-dd");
    ResultColumn id = MakeResultColumn(QStringLiteral("ID"), QStringLiteral("varchar"), QStringLiteral("单据号码"), -1, 110);
    // A fixed label in the footer, not a total of this column.
    id.footer = QStringLiteral("当前库存数量");
    return {id,
            rq,
            MakeResultColumn(QStringLiteral("BMMC"), QStringLiteral("varchar"), QStringLiteral("部门"), -1, 100),
            MakeResultColumn(QStringLiteral("DWMC"), QStringLiteral("varchar"), QStringLiteral("供货商"), -1, 100),
            MakeResultColumn(QStringLiteral("SCPH"), QStringLiteral("varchar"), QStringLiteral("生产批号"), -1, 87),
            yxqz,
            MakeResultColumn(QStringLiteral("SL"), QStringLiteral("numeric"), QStringLiteral("数量"), 2, 60),
            MakeResultColumn(QStringLiteral("DJ"), QStringLiteral("numeric"), QStringLiteral("单价"), -1, 60),
            MakeResultColumn(QStringLiteral("JE"), QStringLiteral("numeric"), QStringLiteral("金额"), -1, 60)};
}

void ReadPriceHistory(TFormDM& dm, const QString& code, const QString& name, bool byName, const QDate& from,
                      const QDate& to, ResultTable& out)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    QString sql = QStringLiteral("select Z.ID as ID,Z.RQ,Z.BMMC,Z.DWMC,M.SCPH,M.YXQZ,M.SL,M.DJ,M.JE "
                                 "from RKD_ZB Z join RKD_MX M on Z.ID=M.ID where Z.SH='T'");
    report::ReportScope scope;
    scope.from = from;
    scope.to = to;
    report::ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    const SqlFilter where = scope.condition(dm, d, columns, QStringLiteral("jj"));
    // The "and" is added only for a filter with text; an empty one would leave it dangling.
    if (!where.isEmpty())
        sql += QStringLiteral(" and ") + where.sql;
    // Declared outside the branch because its parameter and value are bound only once the query
    // exists.
    db::TextCondition match;
    if (byName) {
        match = db::MatchText(d, db::Name("M.YPMC"), QStringLiteral("jj_mc"), name);
        sql += QStringLiteral(" and ") + match.sql;
    } else {
        sql += QStringLiteral(" and M.YPBM=:jj_yp");
    }
    // The number breaks ties of price and date by its bytes, not by the database's collation.
    sql += QStringLiteral(" order by M.DJ,Z.RQ,") + d.bytewise(QStringLiteral("Z.ID"));
    // The statement is kept prepared, and after a few runs the server would plan it once for any
    // dates: guessing a year of headers to be a few hundred, it hashes them all for a medicine of
    // a dozen lines (70 ms instead of 2 ms at a chain's size). Planned for its own values instead.
    report::CustomPlans custom(c);
    // custom stays alive until the rows are read, as q, declared after it, is destroyed first.
    db::Query q(c, sql);
    where.bindTo(q);
    // Must follow the same choice as the text above, which holds only one of the two parameters.
    if (byName)
        q.bind(match.param, match.value);
    else
        q.bind(QStringLiteral("jj_yp"), code);
    q.exec();
    out.AppendRows(q);
}

double AvailableStock(TFormDM& dm, const QString& code)
{
    // No stock rows give a null sum, returned as 0.
    return db::scalar(dm.MainConnection, "select sum(KYSL) from KC_KCDTB where YPBM=:yp", {{"yp", code}}).toDouble();
}

}  // namespace purchasing
