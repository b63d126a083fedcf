/*
 * Describes five line reports as data; nothing is read from the database here. Each function
 * builds its declaration in a lambda on the first call, keeps it in a function-local static and
 * returns a reference to that one object, which stays valid for later callers. Within a
 * declaration the parts are tied together by field names: reads fills fields, derived and the rate
 * compute further ones, and columns, rankings and the chart refer to them. A renamed field
 * therefore has to be changed in each list that names it.
 */
#include "SalesReports.h"

#include "db/FixedPoint.h"

namespace sales {

namespace {

using report::LineGrouping;
using report::LineSum;

constexpr int kQty = 4;

// The place in a ranking. Only the two reports that declare rankings include this column.
ResultColumn rank()
{
    ResultColumn c = MakeResultColumn(QStringLiteral("IsMC"), QStringLiteral("int"), QStringLiteral("名次"), 0, 50);
    return c;
}

ResultColumn sortColumn()
{
    ResultColumn c = MakeResultColumn(QStringLiteral("Sort"), QStringLiteral("int"), QString(), 0, 10);
    c.shown = false;
    return c;
}

// The margin rate of the net sales (empty where the net amount is not above 0).
void marginRate(report::LineReportDeclaration& d)
{
    // Names fields only, so the declaration that calls this must provide XSML and SXJE itself. The
    // summary and the detail report do; the prescription report has no net amount and sets its own
    // three names.
    d.rateField = QStringLiteral("XSMLL");
    d.rateNumerator = QStringLiteral("XSML");
    d.rateDenominator = QStringLiteral("SXJE");
}

ResultColumn rateColumn()
{
    ResultColumn c = report::NumberColumn("XSMLL", QStringLiteral("实际销售|毛利率(%)"), true, 100);
    c.decimals = 2;
    return c;
}

}  // namespace

const report::LineReportDeclaration& SalesSummaryReport()
{
    // The language runs the lambda once, even when several threads make the first call together,
    // and the const reference keeps callers from changing the shared object.
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormXS101");
        d.caption = QStringLiteral("销售开单汇总表");
        d.printKey = QStringLiteral("XS101");
        d.conditionSet = QStringLiteral("XS_101");
        d.departmentLabel = QStringLiteral("部    门：");
        // BM and MC are left without a title here: what a row stands for depends on the grouping
        // chosen, a department, a day or a customer, say.
        d.columns = {report::TextColumn("BM", QString(), 100), report::TextColumn("MC", QString(), 160)};
        // Three prefixes by three suffixes give nine money fields, from XSJE titled "销售出库|金额" to
        // SXHJ titled "实际销售|合计". Building column and sum in the same step keeps the two lists in
        // agreement.
        for (const auto& [prefix, top] : {std::pair{"XS", QStringLiteral("销售出库")}, std::pair{"TH", QStringLiteral("销售退货")},
                                          std::pair{"SX", QStringLiteral("实际销售")}})
            for (const auto& [suffix, sub] : {std::pair{"JE", QStringLiteral("金额")}, std::pair{"SE", QStringLiteral("税额")},
                                              std::pair{"HJ", QStringLiteral("合计")}}) {
                const QString field = QLatin1String(prefix) + QLatin1String(suffix);
                // The Latin-1 bytes are a temporary that lasts to the end of this statement, so
                // the pointer must not be kept beyond the call.
                d.columns << report::NumberColumn(field.toLatin1().constData(), top + u'|' + sub);
                d.numeric << LineSum{field, QString(), kAmountScale};
            }
        d.columns << report::NumberColumn("XSCB", QStringLiteral("实际销售|成本"), true) << report::NumberColumn("XSML", QStringLiteral("实际销售|毛利"), true)
                  << rateColumn() << rank() << sortColumn();
        // Cost and margin fall outside the prefix and suffix scheme and are added by hand. The
        // rate is absent because a sum of percentages would mean nothing; it is worked out from
        // summed fields.
        d.numeric << LineSum{QStringLiteral("XSCB"), QString(), kAmountScale}
                  << LineSum{QStringLiteral("XSML"), QString(), kAmountScale};
        // Z is the document header and M its line, so grouping by warehouse can split one document
        // over several rows. The groupings on L, D and J name the code table that supplies their
        // code and name. The two dated ones take a kind of period instead of columns.
        d.groupings = {report::ColumnsGrouping(QStringLiteral("部门"), QStringLiteral("Z.BMBM"), QStringLiteral("Z.BMMC")),
                       report::ColumnsGrouping(QStringLiteral("仓库"), QStringLiteral("M.CKBM"), QStringLiteral("M.CKMC")),
                       report::DatedGrouping(QStringLiteral("日期"), LineGrouping::Key::Day),
                       report::DatedGrouping(QStringLiteral("年月"), LineGrouping::Key::Month),
                       report::ColumnsGrouping(QStringLiteral("客户"), QStringLiteral("Z.DWBM"), QStringLiteral("Z.DWMC")),
                       report::ColumnsGrouping(QStringLiteral("经办人"), QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC")),
                       report::ColumnsGrouping(QStringLiteral("药品类别"), QStringLiteral("L.BM"), QStringLiteral("L.MC"), report::CodeTable::Category),
                       report::ColumnsGrouping(QStringLiteral("单位类别"), QStringLiteral("D.BM"), QStringLiteral("D.MC"),
                               report::CodeTable::PartnerCategory),
                       report::ColumnsGrouping(QStringLiteral("会员级别"), QStringLiteral("J.BM"), QStringLiteral("J.MC"),
                               report::CodeTable::MemberLevel)};
        // This text and the one in departmentNeededFor refer to a grouping by its label, so they
        // must match the labels above exactly.
        d.defaultGrouping = QStringLiteral("日期");
        d.noGroupingMessage = QStringLiteral("请选择汇总方式！");
        d.departmentNeededFor = QStringLiteral("仓库");
        d.monthPreset = QStringLiteral("今年");
        d.partner = true;
        // Sales fill the XS fields. Returns fill the TH fields, while their cost and margin stand
        // in a list of their own, to be taken off the same XSCB and XSML. With sales of 100 plus
        // tax 13 and returns of 20 plus tax 2.6, the derived fields give SXJE 80, SXSE 10.4 and
        // SXHJ 90.4. SXHJ builds on the other two and so comes after them.
        d.reads = {{QStringLiteral("XSD"), {{"JE", "XSJE"}, {"SE", "XSSE"}, {"HJ", "XSHJ"}, {"XSCB", "XSCB"}, {"XSML", "XSML"}}},
                   {QStringLiteral("XTD"), {{"JE", "THJE"}, {"SE", "THSE"}, {"HJ", "THHJ"}}, 1, false,
                    {{"XSCB", "XSCB"}, {"XSML", "XSML"}}}};
        // The net total is the net amount plus the net tax, not the difference of the line totals.
        d.derived = {{QStringLiteral("SXJE"), {{QStringLiteral("XSJE"), 1}, {QStringLiteral("THJE"), -1}}},
                     {QStringLiteral("SXSE"), {{QStringLiteral("XSSE"), 1}, {QStringLiteral("THSE"), -1}}},
                     {QStringLiteral("SXHJ"), {{QStringLiteral("SXJE"), 1}, {QStringLiteral("SXSE"), 1}}}};
        marginRate(d);
        d.rankings = {{QStringLiteral("销售金额排行榜"), QStringLiteral("SXJE")},
                      {QStringLiteral("销售毛利排行榜"), QStringLiteral("XSML")},
                      {QStringLiteral("销售毛利率排行榜"), QStringLiteral("XSMLL")}};
        d.chartTitle = QStringLiteral("销售开单情况");
        d.chartField = QStringLiteral("SXJE");
        d.pageHeaderLabel = QStringLiteral("开单日期:");
        d.titleWithGrouping = true;
        return d;
    }();
    return decl;
}

const report::LineReportDeclaration& SalesDetailReport()
{
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormXS102");
        d.caption = QStringLiteral("销售开单明细表");
        d.printKey = QStringLiteral("XS102");
        d.conditionSet = QStringLiteral("XS_102");
        d.departmentLabel = QStringLiteral("部    门：");
        d.columns = report::MedicineResultColumns() + QList<ResultColumn>{report::NumberColumn("XSSL", QStringLiteral("销售出库|数量")),
                                                            report::NumberColumn("XSJE", QStringLiteral("销售出库|金额")),
                                                            report::NumberColumn("THSL", QStringLiteral("销售退货|数量")),
                                                            report::NumberColumn("THJE", QStringLiteral("销售退货|金额")),
                                                            report::NumberColumn("SXSL", QStringLiteral("实际销售|数量")),
                                                            report::NumberColumn("SXJE", QStringLiteral("实际销售|金额")),
                                                            report::NumberColumn("XSCB", QStringLiteral("实际销售|成本"), true),
                                                            report::NumberColumn("XSML", QStringLiteral("实际销售|毛利"), true),
                                                            rateColumn(),
                                                            report::NumberColumn("KCSL", QStringLiteral("库存数量")),
                                                            rank(),
                                                            sortColumn()};
        // Holds the eight fields that are summed or derived. XSMLL follows from the rate fields
        // and KCSL from stockField, so neither is listed.
        d.numeric = {{QStringLiteral("XSSL"), QString(), kQty}, {QStringLiteral("XSJE"), QString(), kAmountScale},
                     {QStringLiteral("THSL"), QString(), kQty}, {QStringLiteral("THJE"), QString(), kAmountScale},
                     {QStringLiteral("SXSL"), QString(), kQty}, {QStringLiteral("SXJE"), QString(), kAmountScale},
                     {QStringLiteral("XSCB"), QString(), kAmountScale}, {QStringLiteral("XSML"), QString(), kAmountScale}};
        d.partner = true;
        // Selling 5 for 100 at a cost of 70 and taking back 1 for 20 at a cost of 14 leaves SXSL
        // 4, SXJE 80, XSCB 56 and XSML 24, a margin rate of 30.
        d.reads = {{QStringLiteral("XSD"), {{"SL", "XSSL"}, {"JE", "XSJE"}, {"XSCB", "XSCB"}, {"XSML", "XSML"}}},
                   {QStringLiteral("XTD"), {{"SL", "THSL"}, {"JE", "THJE"}}, 1, false, {{"XSCB", "XSCB"}, {"XSML", "XSML"}}}};
        d.derived = {{QStringLiteral("SXSL"), {{QStringLiteral("XSSL"), 1}, {QStringLiteral("THSL"), -1}}},
                     {QStringLiteral("SXJE"), {{QStringLiteral("XSJE"), 1}, {QStringLiteral("THJE"), -1}}}};
        marginRate(d);
        d.rankings = {{QStringLiteral("销售数量排行榜"), QStringLiteral("SXSL")},
                      {QStringLiteral("销售金额排行榜"), QStringLiteral("SXJE")},
                      {QStringLiteral("销售毛利排行榜"), QStringLiteral("XSML")},
                      {QStringLiteral("销售毛利率排行榜"), QStringLiteral("XSMLL")}};
        d.memberLevelBox = true;
        d.classBox = true;
        d.manufacturerBox = true;
        // KCSL comes from none of the documents in reads; naming it here marks it as the stock
        // column.
        d.stockField = QStringLiteral("KCSL");
        d.pageHeaderLabel = QStringLiteral("开单日期:");
        return d;
    }();
    return decl;
}

const report::LineReportDeclaration& SalesOrderDetailReport()
{
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormXS002");
        d.caption = QStringLiteral("销售订单明细表");
        d.conditionSet = QStringLiteral("XS_002");
        d.columns = report::MedicineResultColumns() + QList<ResultColumn>{report::NumberColumn("DHSL", QStringLiteral("订货|数量")),
                                                            report::NumberColumn("DHJE", QStringLiteral("订货|金额")),
                                                            report::NumberColumn("DHSE", QStringLiteral("订货|税额")),
                                                            report::NumberColumn("DHHJ", QStringLiteral("订货|合计")),
                                                            report::NumberColumn("YFSL", QStringLiteral("已发货数量")),
                                                            report::NumberColumn("WFSL", QStringLiteral("未发货数量"))};
        // All six fields come from the one read of XDD. The undelivered quantity WFSL is read as a
        // source column of its own and is not derived from DHSL less YFSL.
        d.numeric = {{QStringLiteral("DHSL"), QString(), kQty},         {QStringLiteral("DHJE"), QString(), kAmountScale},
                     {QStringLiteral("DHSE"), QString(), kAmountScale}, {QStringLiteral("DHHJ"), QString(), kAmountScale},
                     {QStringLiteral("YFSL"), QString(), kQty},         {QStringLiteral("WFSL"), QString(), kQty}};
        d.partner = true;
        d.reads = {{QStringLiteral("XDD"),
                    {{"SL", "DHSL"}, {"JE", "DHJE"}, {"SE", "DHSE"}, {"HJ", "DHHJ"}, {"YFSL", "YFSL"}, {"WFSL", "WFSL"}}}};
        return d;
    }();
    return decl;
}

const report::LineReportDeclaration& PrescriptionSalesReport()
{
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormXS103");
        d.caption = QStringLiteral("处方销售明细表");
        d.printKey = QStringLiteral("XS103");
        d.departmentLabel = QStringLiteral("部    门：");
        // Built here and not by rateColumn because the title differs: these figures have no net
        // sales group above them.
        ResultColumn rate = report::NumberColumn("XSMLL", QStringLiteral("销售毛利率(%)"), true, 100);
        rate.decimals = 2;
        d.columns = report::MedicineResultColumns() + QList<ResultColumn>{report::NumberColumn("XSSL", QStringLiteral("销售数量")),
                                                            report::NumberColumn("XSJE", QStringLiteral("销售金额")),
                                                            report::NumberColumn("XSCB", QStringLiteral("销售成本"), true),
                                                            report::NumberColumn("XSML", QStringLiteral("销售毛利"), true), rate,
                                                            sortColumn()};
        d.numeric = {{QStringLiteral("XSSL"), QString(), kQty},
                     {QStringLiteral("XSJE"), QString(), kAmountScale},
                     {QStringLiteral("XSCB"), QString(), kAmountScale},
                     {QStringLiteral("XSML"), QString(), kAmountScale}};
        // Every line of a sale that carries a prescription; returns are not read.
        d.prescription = true;
        d.reads = {{QStringLiteral("XSD"), {{"SL", "XSSL"}, {"JE", "XSJE"}, {"XSCB", "XSCB"}, {"XSML", "XSML"}}}};
        // Returns are not netted, so the margin is divided by XSJE, the sales amount itself: 20
        // earned on 80 gives 25.
        d.rateField = QStringLiteral("XSMLL");
        d.rateNumerator = QStringLiteral("XSML");
        d.rateDenominator = QStringLiteral("XSJE");
        d.pageHeaderLabel = QStringLiteral("开单日期:");
        d.departmentAsShown = true;
        return d;
    }();
    return decl;
}

const report::LineReportDeclaration& ReplenishmentDetailReport()
{
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormXS111");
        d.caption = QStringLiteral("销售补货明细表");
        d.printKey = QStringLiteral("XS111");
        d.columns = report::MedicineResultColumns() + QList<ResultColumn>{report::NumberColumn("BHSL", QStringLiteral("补货数量")),
                                                            report::NumberColumn("BHJE", QStringLiteral("补货金额")),
                                                            report::TextColumn("GHSMC", QStringLiteral("最近一次供货商"), 200)};
        d.numeric = {{QStringLiteral("BHSL"), QString(), kQty}, {QStringLiteral("BHJE"), QString(), kAmountScale}};
        // The supplier is text from the medicine's record Y and not a figure of the replenishment
        // document, so it is in neither reads nor numeric.
        d.medicineExtras = {{QStringLiteral("GHSMC"), QStringLiteral("Y.GHSMC")}};
        d.reads = {{QStringLiteral("BHD"), {{"SL", "BHSL"}, {"JE", "BHJE"}}}};
        // The one report that switches this box off; the others keep the default.
        d.categoryBox = false;
        d.totalsLast = true;
        d.pageHeaderLabel = QStringLiteral("开单日期:");
        return d;
    }();
    return decl;
}

}  // namespace sales
