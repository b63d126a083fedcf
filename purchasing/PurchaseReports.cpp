#include "PurchaseReports.h"

#include "db/FixedPoint.h"

namespace purchasing {

namespace {

using report::LineGrouping;
using report::LineSum;

constexpr int kQty = 4;

ResultColumn text(const char* field, const QString& title, int width)
{
    return MakeResultColumn(QLatin1String(field), QStringLiteral("varchar"), title, -1, width);
}

ResultColumn number(const char* field, const QString& title, bool cost = false, int width = 90)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, -1, width);
    c.cost = cost;
    return c;
}

QList<ResultColumn> groupColumns() { return {text("BM", QString(), 100), text("MC", QString(), 160)}; }

QList<ResultColumn> medicineColumns()
{
    return {text("YPBM", QStringLiteral("药品编码"), 100), text("YPMC", QStringLiteral("药品名称"), 160),
            text("YPGG", QStringLiteral("规格"), 100),     text("JXMC", QStringLiteral("剂型"), 80),
            text("SCCJ", QStringLiteral("生产厂家"), 160), text("JLDW", QStringLiteral("单位"), 40)};
}

LineGrouping columns(const QString& choice, const QString& code, const QString& name,
                     report::CodeTable join = report::CodeTable::None)
{
    LineGrouping g;
    g.choice = choice;
    g.code = code;
    g.name = name;
    g.join = join;
    return g;
}

LineGrouping dated(const QString& choice, LineGrouping::Key key)
{
    LineGrouping g;
    g.choice = choice;
    g.key = key;
    return g;
}

// The order reports' six sums, their result fields and scales.
const QList<LineSum>& orderSums()
{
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
    for (const LineSum& s : orderSums())
        r.sums[s.column] = s.field;
    return r;
}

QList<ResultColumn> orderNumbers(bool detail)
{
    return {number("DHSL", QStringLiteral("订货|数量")),
            number("DHJE", QStringLiteral("订货|金额"), detail),
            number("DHSE", QStringLiteral("订货|税额"), detail),
            number("DHHJ", QStringLiteral("订货|合计"), detail),
            number("YDSL", QStringLiteral("已到货数量")),
            number("WDSL", QStringLiteral("未到货数量"))};
}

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
        d.groupings = {columns(QStringLiteral("部门"), QStringLiteral("Z.BMBM"), QStringLiteral("Z.BMMC")),
                       dated(QStringLiteral("日期"), LineGrouping::Key::Day),
                       dated(QStringLiteral("年月"), LineGrouping::Key::Month),
                       columns(QStringLiteral("供货商"), QStringLiteral("Z.DWBM"), QStringLiteral("Z.DWMC")),
                       columns(QStringLiteral("经办人"), QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC"))};
        d.defaultGrouping = QStringLiteral("日期");
        d.noGroupingMessage = QStringLiteral("请选择汇总方式！");
        d.reads = {orderRead()};
        d.chartTitle = QStringLiteral("采购订货情况");
        d.chartField = QStringLiteral("DHJE");
        return d;
    }();
    return decl;
}

const report::LineReportDeclaration& OrderDetailReport()
{
    static const report::LineReportDeclaration decl = [] {
        report::LineReportDeclaration d;
        d.objectName = QStringLiteral("FormCG002");
        d.caption = QStringLiteral("采购订单明细表");
        d.printKey = QStringLiteral("CG002");
        d.conditionSet = QStringLiteral("CG_002");
        d.columns = medicineColumns() + orderNumbers(true);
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
        for (const auto& [prefix, top] : {std::pair{"RK", QStringLiteral("采购入库")}, std::pair{"TH", QStringLiteral("采购退货")},
                                          std::pair{"SR", QStringLiteral("实际入库")}})
            for (const auto& [suffix, sub] : {std::pair{"JE", QStringLiteral("金额")}, std::pair{"SE", QStringLiteral("税额")},
                                              std::pair{"HJ", QStringLiteral("合计")}}) {
                const QString field = QLatin1String(prefix) + QLatin1String(suffix);
                d.columns << number(field.toLatin1().constData(), top + u'|' + sub);
                d.numeric << LineSum{field, QString(), kAmountScale};
            }
        d.groupings = {columns(QStringLiteral("部门"), QStringLiteral("Z.BMBM"), QStringLiteral("Z.BMMC")),
                       columns(QStringLiteral("仓库"), QStringLiteral("M.CKBM"), QStringLiteral("M.CKMC")),
                       dated(QStringLiteral("日期"), LineGrouping::Key::Day),
                       dated(QStringLiteral("年月"), LineGrouping::Key::Month),
                       columns(QStringLiteral("类别"), QStringLiteral("L.BM"), QStringLiteral("L.MC"), report::CodeTable::Category),
                       columns(QStringLiteral("供货商"), QStringLiteral("Z.DWBM"), QStringLiteral("Z.DWMC")),
                       columns(QStringLiteral("经办人"), QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC"))};
        d.defaultGrouping = QStringLiteral("日期");
        d.noGroupingMessage = QStringLiteral("请选择[汇总方式]！");
        d.departmentNeededFor = QStringLiteral("仓库");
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
        d.columns = medicineColumns() + QList<ResultColumn>{number("RKSL", QStringLiteral("采购入库|数量")),
                                                            number("RKJE", QStringLiteral("采购入库|金额"), true),
                                                            number("THSL", QStringLiteral("采购退货|数量")),
                                                            number("THJE", QStringLiteral("采购退货|金额"), true),
                                                            number("SRSL", QStringLiteral("实际入库|数量")),
                                                            number("SRJE", QStringLiteral("实际入库|金额"), true)};
        d.numeric = {{QStringLiteral("RKSL"), QString(), kQty}, {QStringLiteral("RKJE"), QString(), kAmountScale},
                     {QStringLiteral("THSL"), QString(), kQty}, {QStringLiteral("THJE"), QString(), kAmountScale},
                     {QStringLiteral("SRSL"), QString(), kQty}, {QStringLiteral("SRJE"), QString(), kAmountScale}};
        d.reads = {{QStringLiteral("RKD"), {{"SL", "RKSL"}, {"JE", "RKJE"}}},
                   {QStringLiteral("THD"), {{"SL", "THSL"}, {"JE", "THJE"}}}};
        d.derived = {{QStringLiteral("SRSL"), {{QStringLiteral("RKSL"), 1}, {QStringLiteral("THSL"), -1}}},
                     {QStringLiteral("SRJE"), {{QStringLiteral("RKJE"), 1}, {QStringLiteral("THJE"), -1}}}};
        return d;
    }();
    return decl;
}

}  // namespace purchasing
