/*
 * Builds four report declarations, each in a static local on the first call, so later calls return
 * the same constant object. A declaration lists the columns to show, the numeric fields behind
 * them, the reads that sum document lines into those fields and, for purchases, the fields derived
 * from the sums. These parts are tied together only by field names written as strings, so a
 * renamed field has to change in all of them. The two order reports share their sums, read and
 * number columns through the helpers; the purchase reports spell out their own.
 */
#include "PurchaseReports.h"

#include "db/FixedPoint.h"

namespace purchasing {

namespace {

using report::LineGrouping;
using report::LineSum;

// Scale of the quantity sums; the money sums use kAmountScale.
constexpr int kQty = 4;

// Both summaries open with these two columns. They get no title here, since their content depends
// on the grouping: 供货商 supplies Z.DWBM and Z.DWMC, 部门 supplies Z.BMBM and Z.BMMC.
QList<ResultColumn> groupColumns() { return {report::TextColumn("BM", QString(), 100), report::TextColumn("MC", QString(), 160)}; }

// The order reports' six sums, their result fields and scales.
const QList<LineSum>& orderSums()
{
    // An entry gives the result field, the line column it sums and the scale, so DHSL is the sum
    // of SL. orderRead and numericOf both work from this list; a further sum is added here and, to
    // be shown, in orderNumbers as well.
    static const QList<LineSum> sums{{QStringLiteral("DHSL"), QStringLiteral("SL"), kQty},
                                     {QStringLiteral("DHJE"), QStringLiteral("JE"), kAmountScale},
                                     {QStringLiteral("DHSE"), QStringLiteral("SE"), kAmountScale},
                                     {QStringLiteral("DHHJ"), QStringLiteral("HJ"), kAmountScale},
                                     {QStringLiteral("YDSL"), QStringLiteral("YDSL"), kQty},
                                     {QStringLiteral("WDSL"), QStringLiteral("WDSL"), kQty}};
    return sums;
}

report::LineReportRead orderRead()
{
    report::LineReportRead r;
    r.kind = QStringLiteral("DHD");
    // The map runs the other way round from the list, from line column to result field: sums["SL"]
    // is "DHSL". It holds one field per column, so a second sum over the same column would replace
    // the first.
    for (const LineSum& s : orderSums())
        r.sums[s.column] = s.field;
    return r;
}

QList<ResultColumn> orderNumbers(bool detail)
{
    // Only the three money columns pass detail on; the quantity columns are declared alike for the
    // summary and the detail.
    return {report::NumberColumn("DHSL", QStringLiteral("订货|数量")),
            report::NumberColumn("DHJE", QStringLiteral("订货|金额"), detail),
            report::NumberColumn("DHSE", QStringLiteral("订货|税额"), detail),
            report::NumberColumn("DHHJ", QStringLiteral("订货|合计"), detail),
            report::NumberColumn("YDSL", QStringLiteral("已到货数量")),
            report::NumberColumn("WDSL", QStringLiteral("未到货数量"))};
}

// Drops the line column and keeps field and scale: {DHSL, SL, 4} becomes {DHSL, empty, 4}. The
// line columns reach the declaration through reads instead.
QList<LineSum> numericOf(const QList<LineSum>& sums)
{
    QList<LineSum> out;
    for (const LineSum& s : sums)
        out << LineSum{s.field, QString(), s.scale};
    return out;
}

}  // namespace

const report::LineReportDeclaration& OrderSummaryReport()
{
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormCG001");
        d.caption = QStringLiteral("采购订单汇总表");
        d.printKey = QStringLiteral("CG001");
        d.conditionSet = QStringLiteral("CG_001");
        d.columns = groupColumns() + orderNumbers(false);
        d.numeric = numericOf(orderSums());
        d.groupings = {report::ColumnsGrouping(QStringLiteral("部门"), QStringLiteral("Z.BMBM"), QStringLiteral("Z.BMMC")),
                       report::DatedGrouping(QStringLiteral("日期"), LineGrouping::Key::Day),
                       report::DatedGrouping(QStringLiteral("年月"), LineGrouping::Key::Month),
                       report::ColumnsGrouping(QStringLiteral("供货商"), QStringLiteral("Z.DWBM"), QStringLiteral("Z.DWMC")),
                       report::ColumnsGrouping(QStringLiteral("经办人"), QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC"))};
        // The default names a grouping by its title, so it has to change together with the 日期
        // entry above.
        d.defaultGrouping = QStringLiteral("日期");
        d.noGroupingMessage = QStringLiteral("请选择汇总方式！");
        d.reads = {orderRead()};
        d.chartTitle = QStringLiteral("采购订货情况");
        d.chartField = QStringLiteral("DHJE");
        return d;
    }();
    return decl;
}

// Uses the same read and sums as the order summary, but puts the medicine columns in front, passes
// true for the money columns and declares no groupings, default grouping or chart.
const report::LineReportDeclaration& OrderDetailReport()
{
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormCG002");
        d.caption = QStringLiteral("采购订单明细表");
        d.printKey = QStringLiteral("CG002");
        d.conditionSet = QStringLiteral("CG_002");
        d.columns = report::MedicineResultColumns() + orderNumbers(true);
        d.numeric = numericOf(orderSums());
        d.reads = {orderRead()};
        return d;
    }();
    return decl;
}

const report::LineReportDeclaration& PurchaseSummaryReport()
{
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormCG101");
        d.caption = QStringLiteral("采购开单汇总表");
        d.printKey = QStringLiteral("CG101");
        d.conditionSet = QStringLiteral("CG_101");
        d.columns = groupColumns();
        // Three prefixes times three suffixes give nine fields in display order: RKJE, RKSE, RKHJ,
        // then the TH and the SR fields. RK with JE gives the field RKJE under the title 采购入库|金额.
        for (const auto& [prefix, top] : {std::pair{"RK", QStringLiteral("采购入库")}, std::pair{"TH", QStringLiteral("采购退货")},
                                          std::pair{"SR", QStringLiteral("实际入库")}})
            for (const auto& [suffix, sub] : {std::pair{"JE", QStringLiteral("金额")}, std::pair{"SE", QStringLiteral("税额")},
                                              std::pair{"HJ", QStringLiteral("合计")}}) {
                const QString field = QLatin1String(prefix) + QLatin1String(suffix);
                // toLatin1() returns a temporary that lives to the end of this statement, so the
                // pointer must not be kept in a variable for later use.
                d.columns << report::NumberColumn(field.toLatin1().constData(), top + u'|' + sub);
                d.numeric << LineSum{field, QString(), kAmountScale};
            }
        d.groupings = {report::ColumnsGrouping(QStringLiteral("部门"), QStringLiteral("Z.BMBM"), QStringLiteral("Z.BMMC")),
                       report::ColumnsGrouping(QStringLiteral("仓库"), QStringLiteral("M.CKBM"), QStringLiteral("M.CKMC")),
                       report::DatedGrouping(QStringLiteral("日期"), LineGrouping::Key::Day),
                       report::DatedGrouping(QStringLiteral("年月"), LineGrouping::Key::Month),
                       report::ColumnsGrouping(QStringLiteral("类别"), QStringLiteral("L.BM"), QStringLiteral("L.MC"), report::CodeTable::Category),
                       report::ColumnsGrouping(QStringLiteral("供货商"), QStringLiteral("Z.DWBM"), QStringLiteral("Z.DWMC")),
                       report::ColumnsGrouping(QStringLiteral("经办人"), QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC"))};
        d.defaultGrouping = QStringLiteral("日期");
        d.noGroupingMessage = QStringLiteral("请选择[汇总方式]！");
        // This repeats the title of the warehouse grouping above; the two strings have to stay
        // equal.
        d.departmentNeededFor = QStringLiteral("仓库");
        // Stock-ins and returns are summed into separate fields, so both can be shown beside the
        // net; the minus for returns is applied only in derived. With RKJE 1000, THJE 200, RKSE
        // 130 and THSE 26, SRJE is 800, SRSE is 104 and SRHJ is 904. SRHJ takes the two derived
        // fields listed before it as its inputs.
        d.reads = {{QStringLiteral("RKD"), {{"JE", "RKJE"}, {"SE", "RKSE"}, {"HJ", "RKHJ"}}},
                   {QStringLiteral("THD"), {{"JE", "THJE"}, {"SE", "THSE"}, {"HJ", "THHJ"}}}};
        // The net total is the net amount plus the net tax, not the difference of the line totals.
        d.derived = {{QStringLiteral("SRJE"), {{QStringLiteral("RKJE"), 1}, {QStringLiteral("THJE"), -1}}},
                     {QStringLiteral("SRSE"), {{QStringLiteral("RKSE"), 1}, {QStringLiteral("THSE"), -1}}},
                     {QStringLiteral("SRHJ"), {{QStringLiteral("SRJE"), 1}, {QStringLiteral("SRSE"), 1}}}};
        d.chartTitle = QStringLiteral("采购开单情况");
        d.chartField = QStringLiteral("SRJE");
        d.pageHeaderLabel = QStringLiteral("开单日期:");
        d.titleWithGrouping = true;
        return d;
    }();
    return decl;
}

const report::LineReportDeclaration& PurchaseDetailReport()
{
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormCG102");
        d.caption = QStringLiteral("采购开单明细表");
        d.printKey = QStringLiteral("CG102");
        d.conditionSet = QStringLiteral("CG_102");
        d.columns = report::MedicineResultColumns() + QList<ResultColumn>{report::NumberColumn("RKSL", QStringLiteral("采购入库|数量")),
                                                            report::NumberColumn("RKJE", QStringLiteral("采购入库|金额"), true),
                                                            report::NumberColumn("THSL", QStringLiteral("采购退货|数量")),
                                                            report::NumberColumn("THJE", QStringLiteral("采购退货|金额"), true),
                                                            report::NumberColumn("SRSL", QStringLiteral("实际入库|数量")),
                                                            report::NumberColumn("SRJE", QStringLiteral("实际入库|金额"), true)};
        // Written out by hand, since this report carries quantities at scale 4 next to amounts.
        // Tax and line totals are neither read nor shown here.
        d.numeric = {{QStringLiteral("RKSL"), QString(), kQty}, {QStringLiteral("RKJE"), QString(), kAmountScale},
                     {QStringLiteral("THSL"), QString(), kQty}, {QStringLiteral("THJE"), QString(), kAmountScale},
                     {QStringLiteral("SRSL"), QString(), kQty}, {QStringLiteral("SRJE"), QString(), kAmountScale}};
        d.reads = {{QStringLiteral("RKD"), {{"SL", "RKSL"}, {"JE", "RKJE"}}},
                   {QStringLiteral("THD"), {{"SL", "THSL"}, {"JE", "THJE"}}}};
        // The same subtraction serves quantity and amount: RKSL 10 and THSL 3 give SRSL 7.
        d.derived = {{QStringLiteral("SRSL"), {{QStringLiteral("RKSL"), 1}, {QStringLiteral("THSL"), -1}}},
                     {QStringLiteral("SRJE"), {{QStringLiteral("RKJE"), 1}, {QStringLiteral("THJE"), -1}}}};
        return d;
    }();
    return decl;
}

}  // namespace purchasing
