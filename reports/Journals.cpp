/*
 * Describes the two journals as data and leaves building the statement to report::LineListQuery.
 * JournalColumns lays out the grid, while JournalQuery names the expression behind the fields for
 * two members, the documents and their returns, and turns the filters into conditions on both. The
 * remaining functions give the columns hidden by default, the cost fields and the condition
 * columns. The lists are tied together by field name, so a field added, renamed or made a cost in
 * one has to be followed through the others.
 */
#include "Journals.h"

#include "lists/QueryConditionsForm.h"
#include "report/LineList.h"
#include "session/DMForm.h"

namespace journals {

namespace {

ResultColumn text(const char* field, const QString& title, int width = 100)
{
    return MakeResultColumn(QLatin1String(field), QStringLiteral("varchar"), title, -1, width);
}

// The cost flag is passed by the caller because the same field can be a cost in one flow and not
// in the other.
ResultColumn number(const char* field, const QString& title, bool cost = false)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, -1, 80);
    c.cost = cost;
    return c;
}

// Works on its own copy, so the column passed in stays as it was.
ResultColumn hidden(ResultColumn c)
{
    c.shown = false;
    return c;
}

}  // namespace

// The sales extras are inserted at their places among the shared columns, because the list's order
// is the layout's. Prices and amounts are costs when buying but not when selling: DJ gets cost =
// !sales, true for purchases and false for sales.
QList<ResultColumn> JournalColumns(Flow flow)
{
    const bool sales = flow == Flow::Sales;
    ResultColumn rq = MakeResultColumn(QStringLiteral("RQ"), QStringLiteral("datetime"), QStringLiteral("单据日期"), -1, 140);
    // The time is shown because RQ is the first sort key: two documents of one day are ordered by
    // it. The expiry date below needs the day alone.
    rq.displayFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    ResultColumn yxqz = MakeResultColumn(QStringLiteral("YXQZ"), QStringLiteral("datetime"), QStringLiteral("有效期至"), -1, 90);
    yxqz.displayFormat = QStringLiteral("yyyy-MM-dd");
    QList<ResultColumn> c{rq,
                          text("DJLX", QStringLiteral("单据类型")),
                          text("DJID", QStringLiteral("单据编号"), 120),
                          text("YPLB", QStringLiteral("药品类别")),
                          text("YPBM", QStringLiteral("药品编码")),
                          text("YBBM", QStringLiteral("医保编码")),
                          text("YPMC", QStringLiteral("药品名称"), 160),
                          text("TYMC", QStringLiteral("通用名称"), 160),
                          text("YPGG", QStringLiteral("规格")),
                          text("JXMC", QStringLiteral("剂型"), 60),
                          text("CDMC", QStringLiteral("产地")),
                          text("SCCJ", QStringLiteral("生产厂家"), 160),
                          text("SCPH", QStringLiteral("生产批号")),
                          yxqz,
                          text("JLDW", QStringLiteral("单位"), 40),
                          number("SL", QStringLiteral("数量")),
                          number("YJ", QStringLiteral("原价"), !sales),
                          number("ZK", QStringLiteral("折扣(%)")),
                          number("DJ", QStringLiteral("单价"), !sales),
                          number("JE", QStringLiteral("金额"), !sales),
                          number("RT", QStringLiteral("税率(%)")),
                          number("SE", QStringLiteral("税额"), !sales),
                          number("HJ", QStringLiteral("价税合计"), !sales),
                          number("ZKJE", QStringLiteral("折扣额"))};
    // In the sales journal these three are the cost columns; they match the sales list of
    // JournalCostFields.
    if (sales)
        c << number("CBJJ", QStringLiteral("成本均价"), true) << number("XSCB", QStringLiteral("销售成本"), true)
          << number("XSML", QStringLiteral("销售毛利"), true) << text("YXFL", QStringLiteral("营销分类"))
          << text("DWBM", QStringLiteral("客户编码"));
    c << text("DWMC", sales ? QStringLiteral("客户名称") : QStringLiteral("供货商"), 160);
    if (sales)
        c << text("LXDH", QStringLiteral("联系电话"));
    c << text("BMMC", QStringLiteral("部门")) << text("CKMC", QStringLiteral("仓库")) << text("JBRMC", QStringLiteral("经办人"), 80)
      << text("ZDR", QStringLiteral("制单人"), 80) << text("SHR", QStringLiteral("审核人"), 80)
      << text("PJHM", QStringLiteral("票据号码"));
    if (sales)
        c << text("Notes", QStringLiteral("备注"), 160);
    // Carried for the order and the pages, never shown.
    c << hidden(MakeResultColumn(QStringLiteral("Sort"), QStringLiteral("int"), QStringLiteral("Sort")))
      << hidden(MakeResultColumn(QStringLiteral("NB"), QStringLiteral("int"), QStringLiteral("NB")));
    // The summed fields are the ones JournalQuery puts in r.totals; a sum marked here needs its
    // total there. XSCB and XSML match nothing in the purchase journal, which lacks these columns.
    for (ResultColumn& col : c)
        if (col.field == QStringLiteral("SL") || col.field == QStringLiteral("JE") || col.field == QStringLiteral("SE") ||
            col.field == QStringLiteral("HJ") || col.field == QStringLiteral("ZKJE") || col.field == QStringLiteral("XSCB") ||
            col.field == QStringLiteral("XSML"))
            col.footer = QStringLiteral("sum");
    return c;
}

// This is a default, not a right: the columns remain in the grid and an operator's own layout may
// show them. What the cost right withholds is listed by JournalCostFields.
QStringList JournalHiddenColumns(Flow flow)
{
    QStringList h{"YBBM", "RT", "SE", "HJ", "ZKJE", "JBRMC", "ZDR", "SHR"};
    if (flow == Flow::Purchase)
        h << "YJ" << "ZK";
    else
        h << "CBJJ" << "XSCB" << "XSML";
    return h;
}

// Must name the same fields that JournalColumns flags as cost for the flow. The brackets keep the
// names apart in one string: a search for [JE] does not hit [ZKJE].
QString JournalCostFields(Flow flow)
{
    return flow == Flow::Purchase ? QStringLiteral("[YJ][DJ][SE][JE][HJ]") : QStringLiteral("[CBJJ][XSCB][XSML]");
}

// Fills one LineListRequest: first the columns, then the two members, then the conditions common
// to both, and last the sort keys and totals.
PagedQuery JournalQuery(TFormDM& dm, Flow flow, const JournalFilters& f)
{
    const bool sales = flow == Flow::Sales;
    report::LineListRequest r;
    // sign marks the fields multiplied by the member's sign; unit prices and rates go without it.
    // A return of 3 at 10.00 thus reads SL -3, DJ 10.00, JE -30.00, and the footers come out net
    // of returns.
    const auto col = [&](const char* field, const char* expression, bool sign = false) {
        r.columns << report::LineListColumn{QLatin1String(field), QLatin1String(expression), sign};
    };
    col("RQ", "Z.RQ");
    col("DJID", "Z.ID");
    col("NB", "M.NB");
    col("YPBM", "M.YPBM");
    col("YPMC", "M.YPMC");
    col("TYMC", "Y.TYMC");
    col("YPGG", "M.YPGG");
    col("JXMC", "M.JXMC");
    col("CDMC", "M.CDMC");
    col("SCCJ", "M.SCCJ");
    col("YBBM", "Y.YBBM");
    col("SCPH", "M.SCPH");
    col("YXQZ", "M.YXQZ");
    col("JLDW", "M.JLDW");
    col("SL", "M.SL", true);
    col("YJ", "M.YJ");
    col("ZK", "M.ZK");
    col("DJ", "M.DJ");
    col("JE", "M.JE", true);
    col("RT", "M.RT");
    col("SE", "M.SE", true);
    col("HJ", "M.HJ", true);
    col("ZKJE", "M.ZKJE", true);
    if (sales) {
        col("CBJJ", "M.CBJJ");
        col("XSCB", "M.XSCB", true);
        col("XSML", "M.XSML", true);
    }
    col("YPLB", "L.MC");
    if (sales) {
        col("YXFL", "Y.YXFL");
        col("DWBM", "Z.DWBM");
    }
    col("DWMC", "Z.DWMC");
    if (sales)
        col("LXDH", "Z.LXDH");
    col("BMMC", "Z.BMMC");
    col("CKMC", "M.CKMC");
    col("JBRMC", "Z.JBRMC");
    col("ZDR", "Z.ZDR");
    col("SHR", "Z.SHR");
    col("PJHM", "Z.PJHM");
    if (sales)
        col("Notes", "M.Notes");

    report::LineListMember document, back;
    document.family = sales ? report::DocumentFamily{QStringLiteral("XSD"), QStringLiteral("XSD_ZB"), QStringLiteral("XSD_MX")}
                            : report::FamilyOf(QStringLiteral("RKD"));
    back.family = sales ? report::DocumentFamily{QStringLiteral("XTD"), QStringLiteral("XTD_ZB"), QStringLiteral("XTD_MX")}
                        : report::FamilyOf(QStringLiteral("THD"));
    // The values of the Sort key: at an equal RQ the document's 1 comes before the return's 2.
    document.sort = 1;
    back.sort = 2;
    document.name = sales ? QStringLiteral("销售出库单") : QStringLiteral("采购入库单");
    back.name = sales ? QStringLiteral("销售退货单") : QStringLiteral("采购退货单");
    back.sign = -1;
    if (sales) {
        // A return has no phone and no line remark.
        back.expressions = {{QStringLiteral("LXDH"), QStringLiteral("''")}, {QStringLiteral("Notes"), QStringLiteral("''")}};
        // exists is used rather than a join with the settlement table, since a join would repeat a
        // document's lines for every matching settlement row and inflate the totals. The purchase
        // journal does not read f.method.
        if (f.method != QStringLiteral("%")) {
            // A split payment is listed under each of its methods, with all its lines.
            document.more = {QStringLiteral("exists(select 1 from XSD_JS JS where JS.ID=Z.ID and JS.BM=:fs)"),
                             {{QStringLiteral("fs"), f.method}}};
            // Returns have their own settlement table, so the same test is made against XTD_JS
            // with the same bound value.
            back.more = {QStringLiteral("exists(select 1 from XTD_JS JS where JS.ID=Z.ID and JS.BM=:fs)"),
                         {{QStringLiteral("fs"), f.method}}};
        }
    }
    r.members = {document, back};
    r.join = report::CodeTable::Category;
    r.scope.from = f.from;
    r.scope.to = f.to;
    r.scope.department = f.department;
    r.scope.extra = f.extra;
    // An empty partner adds no condition at all, rather than a comparison with an empty code.
    if (!f.partner.isEmpty())
        r.equals.append({db::Name("Z.DWBM"), f.partner});
    // WJS 12.50 is open; 0 and null are both closed, since a null would fail a plain comparison
    // with 0 and the document would drop out. Any leaves r.more empty.
    if (f.settled == JournalFilters::Settled::Open)
        r.more.sql = QStringLiteral("Z.WJS>0");
    else if (f.settled == JournalFilters::Settled::Closed)
        r.more.sql = QStringLiteral("Z.WJS=0 or Z.WJS is null");
    // RQ alone does not settle the order: rows of the same time could change places between two
    // page reads and be shown twice or missed. Sort, DJID and NB separate them, which is why the
    // grid carries Sort and NB hidden.
    r.keys = {db::Name("RQ"), db::Name("Sort"), db::Name("DJID"), db::Name("NB")};
    r.totals = {db::Name("SL"), db::Name("JE"), db::Name("SE"), db::Name("HJ"), db::Name("ZKJE")};
    if (sales)
        r.totals << db::Name("XSCB") << db::Name("XSML");
    return report::LineListQuery(dm, r);
}

// DJID exists only as an output name of the statement, and a where clause cannot refer to such a
// name; it needs the column behind it. The others are given their table's alias. The list is taken
// by value, so the dialog's own items keep their names, and items not named here pass unchanged.
QList<ConditionItem> JournalConditionItems(Flow flow, QList<ConditionItem> items)
{
    for (ConditionItem& item : items) {
        if (item.column == QStringLiteral("DJID"))
            item.column = QStringLiteral("Z.ID");
        else if (item.column == QStringLiteral("SCCJ"))
            item.column = QStringLiteral("M.SCCJ");
        else if (flow == Flow::Sales && item.column == QStringLiteral("SCPH"))
            item.column = QStringLiteral("M.SCPH");
    }
    return items;
}

}  // namespace journals
