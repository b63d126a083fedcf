/*
 * Combines five sources into one row per medicine of a supplier: stock-ins, purchase returns,
 * sales, sales returns and current stock. Each source is read separately, grouped by the same
 * medicine fields, and merged into a GroupedResult by YPBM with a sign that adds or subtracts it.
 * The finished result is written to the output table with a totals row and then ordered or ranked.
 * The field names are the link between the queries, the merge and the columns, so they must agree
 * throughout.
 */
#include "SupplierSales.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "report/LineSums.h"
#include "report/Ranking.h"
#include "session/DMForm.h"
#include "session/Rights.h"

namespace sales {

namespace {

constexpr int kQty = 4;

// The grouping shared by the document sums and the stock query. Its expressions use the alias Y
// for BM_YP, and YPBM has to stay in it because the sources are merged by that field.
const QList<report::GroupColumn>& medicineGroup()
{
    static const QList<report::GroupColumn> g{
        {QStringLiteral("YPBM"), QStringLiteral("Y.BM")},   {QStringLiteral("YPMC"), QStringLiteral("Y.MC")},
        {QStringLiteral("YPGG"), QStringLiteral("Y.GG")},   {QStringLiteral("JXMC"), QStringLiteral("Y.JXMC")},
        {QStringLiteral("SCCJ"), QStringLiteral("Y.SCCJ")}, {QStringLiteral("JLDW"), QStringLiteral("Y.JLDW")}};
    return g;
}

// The field names of the grouping, handed to each merge as the descriptive texts, so a field added
// to medicineGroup() is carried along by itself.
QStringList textFields()
{
    QStringList out;
    for (const report::GroupColumn& g : medicineGroup())
        out << g.field;
    return out;
}

// The stock of the supplier's medicines in the departments, whatever the period.
QList<QVariantMap> readStock(TFormDM& dm, const SupplierSalesRequest& r)
{
    db::Connection& c = dm.MainConnection;
    // Select list and grouping come from the same loop, which keeps each selected text column in
    // the group by clause.
    QStringList select, group;
    for (const report::GroupColumn& g : medicineGroup()) {
        select << g.expression + QStringLiteral(" as ") + g.field;
        group << g.expression;
    }
    // Only the department part of the request is taken over. The dates stay unset, because the
    // stock is the present one and must not be narrowed by the period.
    report::ReportScope where;
    where.department = r.scope.department;
    where.departmentMatch = r.scope.departmentMatch;
    report::ScopeColumns columns;
    columns.department = db::Name("Z.BMBM");
    const SqlFilter f = where.condition(dm, c.dialect(), columns, QStringLiteral("kc"));
    QString sql = QStringLiteral("select ") + select.join(u',') +
                  QStringLiteral(", round(sum(Z.KCSL),4), round(sum(Z.KCJE),2) from KC_KCDTB Z join BM_YP Y on Z.YPBM=Y.BM "
                                 "where Y.GHSBM=:ghs");
    if (!f.isEmpty())
        sql += QStringLiteral(" and ") + f.sql;
    if (CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP")))
        sql += QStringLiteral(" and (Y.BJ is null or Y.BJ<>'*')");
    // Kept to four places, so that quantities that cancel are 0 on both kinds.
    sql += QStringLiteral(" group by ") + group.join(u',') + QStringLiteral(" having round(sum(Z.KCSL),4)<>0");
    db::Query q(c, sql);
    q.bind(QStringLiteral("ghs"), r.supplier);
    f.bindTo(q);
    q.exec();
    QList<QVariantMap> rows;
    // The text columns come first, so their count is also the position of the first sum: with six
    // of them, KCSL is read at 6 and KCJE at 7.
    const int n = int(medicineGroup().size());
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < n; ++i)
            row.insert(medicineGroup()[i].field, q.value(i).toString());
        row.insert(QStringLiteral("KCSL"), RoundToScale(kQty, q.value(n).toDouble()));
        row.insert(QStringLiteral("KCJE"), RoundToScale(kAmountScale, q.value(n + 1).toDouble()));
        rows << row;
    }
    return rows;
}

ResultColumn number(const char* field, const QString& title, bool cost)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, -1, 90);
    c.cost = cost;
    return c;
}

}  // namespace

QList<ResultColumn> SupplierSalesColumns()
{
    ResultColumn rank = MakeResultColumn(QStringLiteral("IsMC"), QStringLiteral("int"), QStringLiteral("名次"), 0, 50);
    ResultColumn sort = MakeResultColumn(QStringLiteral("Sort"), QStringLiteral("int"), QString(), 0, 10);
    // Carried for ordering the rows and not displayed; ReadSupplierSales has it set through
    // MarkSortColumn.
    sort.shown = false;
    const auto text = [](const char* f, const QString& t, int w) {
        return MakeResultColumn(QLatin1String(f), QStringLiteral("varchar"), t, -1, w);
    };
    return {text("YPBM", QStringLiteral("药品编码"), 100), text("YPMC", QStringLiteral("药品名称"), 160),
            text("YPGG", QStringLiteral("规格"), 100),     text("JXMC", QStringLiteral("剂型"), 80),
            text("SCCJ", QStringLiteral("生产厂家"), 160), text("JLDW", QStringLiteral("单位"), 40),
            number("RKSL", QStringLiteral("入库|数量"), true), number("RKJE", QStringLiteral("入库|金额"), true),
            number("XSSL", QStringLiteral("销售|数量"), false), number("XSJE", QStringLiteral("销售|金额"), false),
            number("XSCB", QStringLiteral("销售|成本"), true), number("XSML", QStringLiteral("销售|毛利"), true),
            number("KCSL", QStringLiteral("库存|数量"), false), number("KCJE", QStringLiteral("库存|金额"), true),
            rank, sort};
}

// Expects out to have its columns already. The merges come first, then the totals row is written,
// and the ordering is done last on the finished table.
void ReadSupplierSales(TFormDM& dm, const SupplierSalesRequest& request, ResultTable& out)
{
    const QList<report::LineSum> numeric{
        {QStringLiteral("RKSL"), QString(), kQty}, {QStringLiteral("RKJE"), QString(), kAmountScale},
        {QStringLiteral("XSSL"), QString(), kQty}, {QStringLiteral("XSJE"), QString(), kAmountScale},
        {QStringLiteral("XSCB"), QString(), kAmountScale}, {QStringLiteral("XSML"), QString(), kAmountScale},
        {QStringLiteral("KCSL"), QString(), kQty}, {QStringLiteral("KCJE"), QString(), kAmountScale}};
    report::GroupedResult result(numeric);
    const QStringList texts = textFields();
    // Reads one kind of document and merges it with the given sign. The flag sales selects the
    // target fields: SL and JE land in XSSL and XSJE for sales documents, in RKSL and RKJE for
    // purchases, so the two never mix in a column.
    const auto family = [&](const QString& kind, bool sales, int sign) {
        report::LineSumsRequest r;
        r.kind = kind;
        r.group = medicineGroup();
        if (sales)
            r.sums = {{QStringLiteral("XSSL"), QStringLiteral("SL"), kQty}, {QStringLiteral("XSJE"), QStringLiteral("JE"), kAmountScale},
                      {QStringLiteral("XSCB"), QStringLiteral("XSCB"), kAmountScale},
                      {QStringLiteral("XSML"), QStringLiteral("XSML"), kAmountScale}};
        else
            r.sums = {{QStringLiteral("RKSL"), QStringLiteral("SL"), kQty}, {QStringLiteral("RKJE"), QStringLiteral("JE"), kAmountScale}};
        r.scope = request.scope;
        r.equals.append({db::Name("Y.GHSBM"), request.supplier});
        // The settlement method restricts sales documents alone; empty and "%" both leave it out.
        if (sales && !request.method.isEmpty() && request.method != QStringLiteral("%"))
            r.equals.append({db::Name("Z.JSFSBM"), request.method});
        // ReadLineSums is asked for the result's own field names, so the map sends each field to
        // itself.
        QMap<QString, QString> same;
        for (const report::LineSum& s : r.sums)
            same.insert(s.field, s.field);
        result.merge(report::ReadLineSums(dm, r), QStringLiteral("YPBM"), texts, same, sign);
    };
    // With 100 stocked in and 10 sent back, RKSL is 90; with 40 sold and 5 returned, XSSL is 35.
    family(QStringLiteral("RKD"), false, 1);
    family(QStringLiteral("THD"), false, -1);
    family(QStringLiteral("XSD"), true, 1);
    family(QStringLiteral("XTD"), true, -1);
    // Merged like the documents, so a medicine that is in stock but did not move in the period
    // still gets a row.
    result.merge(readStock(dm, request), QStringLiteral("YPBM"), texts,
                 {{QStringLiteral("KCSL"), QStringLiteral("KCSL")}, {QStringLiteral("KCJE"), QStringLiteral("KCJE")}}, 1);
    result.writeTo(out, QStringLiteral("YPBM"), QStringLiteral("YPMC"), QStringLiteral("合  计"));
    // Runs after writeTo, since it works on rows that are already in the table.
    report::MarkSortColumn(out);
    // An empty ranking means order by medicine code; otherwise the field named in the request
    // decides.
    if (request.ranking.isEmpty())
        report::OrderBy(out, QStringLiteral("YPBM"));
    else
        report::RankBy(out, request.ranking);
}

}  // namespace sales
