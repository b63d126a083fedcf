/*
 * Lists the single sales lines of one medicine. ReadMedicineFlow joins sales headers, their lines
 * and the partner list in one statement, narrows it by period, department and optionally batch,
 * and appends what comes back to the table. The aliases in its select list are the field names of
 * MedicineFlowColumns, so the two have to change together.
 */
#include "MedicineFlow.h"

#include "db/Db.h"
#include "report/CustomPlans.h"
#include "report/ReportScope.h"
#include "session/DMForm.h"

namespace sales {

namespace {

ResultColumn text(const char* field, const QString& title, int width)
{
    return MakeResultColumn(QLatin1String(field), QStringLiteral("varchar"), title, -1, width);
}

ResultColumn day(const char* field, const QString& title)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("datetime"), title, -1, 80);
    // Shows the date without its time of day.
    c.displayFormat = QStringLiteral("yyyy/MM/dd");
    return c;
}

ResultColumn number(const char* field, const QString& title, bool cost = false)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, 2, 80);
    c.cost = cost;
    return c;
}

}  // namespace

QList<ResultColumn> MedicineFlowColumns()
{
    return {day("RQ", QStringLiteral("单据日期")),
            text("ID", QStringLiteral("单据号码"), 110),
            text("DWBM", QStringLiteral("客户编码"), 90),
            text("DWMC", QStringLiteral("客户名称"), 150),
            text("DZ", QStringLiteral("地址"), 180),
            text("DH", QStringLiteral("电话"), 100),
            text("SJ", QStringLiteral("手机"), 100),
            text("SCPH", QStringLiteral("生产批号"), 90),
            day("YXQZ", QStringLiteral("有效期至")),
            number("SL", QStringLiteral("数量")),
            number("DJ", QStringLiteral("单价")),
            number("JE", QStringLiteral("金额")),
            number("XSCB", QStringLiteral("销售成本"), true),
            number("XSML", QStringLiteral("销售毛利"), true),
            text("BMMC", QStringLiteral("部门"), 100)};
}

void ReadMedicineFlow(TFormDM& dm, const QDate& from, const QDate& to, const QString& medicine, const QString& batch,
                      ResultTable& out)
{
    db::Connection& c = dm.MainConnection;
    report::ReportScope scope;
    scope.from = from;
    scope.to = to;
    report::ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    // Only the dates are set on the scope; no single department is chosen here.
    const SqlFilter where = scope.condition(dm, c.dialect(), columns, QStringLiteral("lx"));
    QString sql = QStringLiteral(
        "select Z.ID as ID, Z.RQ as RQ, Z.DWBM as DWBM, Z.DWMC as DWMC, W.DZ as DZ, W.DH as DH, W.SJ as SJ, M.SCPH as SCPH, "
        "M.YXQZ as YXQZ, M.SL as SL, M.DJ as DJ, M.JE as JE, M.XSCB as XSCB, M.XSML as XSML, Z.BMMC as BMMC "
        "from XSD_ZB Z, XSD_MX M, BM_WLDW W where Z.ID=M.ID and Z.DWBM=W.BM and Z.SH='T' and M.YPBM=:lx_yp");
    if (!where.isEmpty())
        sql += QStringLiteral(" and ") + where.sql;
    // Decided once because the placeholder and its value go together: :lx_ph is bound only when
    // the text contains it.
    const bool oneBatch = !batch.isEmpty() && batch != QStringLiteral("全部");
    if (oneBatch)
        sql += QStringLiteral(" and M.SCPH=:lx_ph");
    // Documents of the same moment are ordered by ID, the greater first; lines within one document
    // have no set order.
    sql += QStringLiteral(" order by Z.RQ desc, Z.ID desc");
    // Kept prepared, the statement would be planned once for any dates from its sixth run, the
    // year's headers guessed at a few thousand and hashed whole (1.5 s) instead of the medicine's
    // few lines read by INDEX_XSD_MX_YPBM and their headers by number (25 ms).
    report::CustomPlans custom(c);
    // custom is declared before q and lives to the end of the function, so its setting covers the
    // run of the statement and outlasts q.
    db::Query q(c, sql);
    where.bindTo(q);
    // Compared for equality, so a part of a code does not match the medicine.
    q.bind(QStringLiteral("lx_yp"), medicine);
    if (oneBatch)
        q.bind(QStringLiteral("lx_ph"), batch);
    q.exec();
    out.AppendRows(q);
}

}  // namespace sales
