/*
 * Sums approved sales orders into one row per group, with a closing totals row. The grouping's
 * choice text steers everything: it selects the SQL expressions for BM and MC, the column titles
 * and the extra category join. A caller finds the grouping by its text, takes the columns for it
 * and has ReadOrderSummary fill the table. The result names in kSums must match those in
 * OrderSummaryColumns, since rows are filled by column name.
 */
#include "SalesOrderSummary.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <array>

namespace sales {

namespace {

const QString kTotal = QStringLiteral("合计");

// The six sums: result column, line column, places kept.
struct Sum {
    const char* field;
    const char* line;
    int scale;
};
// ReadOrderSummary's totals array follows this order and repeats these scales, so a change here
// has to be made there too.
constexpr std::array<Sum, 6> kSums{{{"DHSL", "SL", 4},
                                    {"DHJE", "JE", kAmountScale},
                                    {"DHSE", "SE", kAmountScale},
                                    {"DHHJ", "HJ", kAmountScale},
                                    {"YFSL", "YFSL", 4},
                                    {"WFSL", "WFSL", 4}}};

// The two expressions that fill BM and MC. The dates are the day's (or month's) text, so that a
// group is one day whatever the orders' times.
QPair<QString, QString> expressions(const QString& choice, const db::Dialect& d)
{
    if (choice == QStringLiteral("部门"))
        return {QStringLiteral("Z.BMBM"), QStringLiteral("Z.BMMC")};
    if (choice == QStringLiteral("日期"))
        return {d.dateText(QStringLiteral("Z.RQ")), d.dateText(QStringLiteral("Z.RQ"))};
    if (choice == QStringLiteral("年月")) {
        // The first seven characters keep year and month: a day text 2024-03-15 becomes 2024-03.
        const QString month = QStringLiteral("substr(%1,1,7)").arg(d.dateText(QStringLiteral("Z.RQ")));
        return {month, month};
    }
    if (choice == QStringLiteral("客户"))
        return {QStringLiteral("Z.DWBM"), QStringLiteral("Z.DWMC")};
    if (choice == QStringLiteral("经办人"))
        return {QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC")};
    // Reached by 药品类别, the one choice for which the query joins L. A new choice needs its own case
    // above, or its SQL would name a table that is not joined.
    return {QStringLiteral("L.BM"), QStringLiteral("L.MC")};
}

}  // namespace

const QList<OrderGrouping>& OrderGroupings()
{
    static const QList<OrderGrouping> groupings{{QStringLiteral("部门"), false},  {QStringLiteral("日期"), true},
                                                {QStringLiteral("年月"), true},   {QStringLiteral("客户"), false},
                                                {QStringLiteral("经办人"), false}, {QStringLiteral("药品类别"), false}};
    return groupings;
}

// The pointer leads into the static list, so it stays valid and is not the caller's to delete. An
// unknown choice gives null.
const OrderGrouping* FindOrderGrouping(const QString& choice)
{
    for (const OrderGrouping& g : OrderGroupings())
        if (g.choice == choice)
            return &g;
    return nullptr;
}

QList<ResultColumn> OrderSummaryColumns(const OrderGrouping& grouping)
{
    ResultColumn code = MakeResultColumn(QStringLiteral("BM"), QStringLiteral("varchar"),
                      grouping.dated ? grouping.choice : grouping.choice + QStringLiteral("编码"), -1, 100);
    ResultColumn name = MakeResultColumn(QStringLiteral("MC"), QStringLiteral("varchar"), grouping.choice + QStringLiteral("名称"), -1, 160);
    // For a dated grouping BM and MC hold the same text, so the name column is hidden and the code
    // column carries the plain choice as its title.
    name.shown = !grouping.dated;
    const auto num = [](const char* field, const QString& title) {
        return MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, -1, 90);
    };
    return {code,
            name,
            num("DHSL", QStringLiteral("订货|数量")),
            num("DHJE", QStringLiteral("订货|金额")),
            num("DHSE", QStringLiteral("订货|税额")),
            num("DHHJ", QStringLiteral("订货|合计")),
            num("YFSL", QStringLiteral("已发货数量")),
            num("WFSL", QStringLiteral("未发货数量"))};
}

void ReadOrderSummary(TFormDM& dm, ResultTable& out, const OrderGrouping& grouping, const report::ReportScope& scope)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    const bool byCategory = grouping.choice == QStringLiteral("药品类别");
    const auto [bm, mc] = expressions(grouping.choice, d);
    QString sql = QStringLiteral("select ") + bm + QStringLiteral(" as BM, ") + mc + QStringLiteral(" as MC");
    for (const Sum& s : kSums)
        sql += QStringLiteral(", sum(M.%1) as %2").arg(QLatin1String(s.line), QLatin1String(s.field));
    // These are inner joins: a line whose customer or medicine has no master row drops out of the
    // sums, although W supplies no selected column.
    sql += QStringLiteral(" from XDD_ZB Z join XDD_MX M on Z.ID=M.ID join BM_WLDW W on Z.DWBM=W.BM "
                          "join BM_YP Y on M.YPBM=Y.BM");
    // A medicine without a matching category drops out here, so this grouping can total less than
    // the others.
    if (byCategory)
        sql += QStringLiteral(" join BM_YPLB L on Y.LB=L.BM");
    sql += QStringLiteral(" where Z.SH='T'");
    report::ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    const SqlFilter where = scope.condition(dm, d, columns, QStringLiteral("hz"));
    if (!where.isEmpty())
        sql += QStringLiteral(" and ") + where.sql;
    // Null needs its own test, because in SQL null<>'*' is not true and medicines with an empty BJ
    // would disappear.
    if (CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP")))
        sql += QStringLiteral(" and (Y.BJ is null or Y.BJ<>'*')");
    // Grouping by the name as well splits a code that orders carry under two names into two rows.
    sql += QStringLiteral(" group by ") + bm + QStringLiteral(", ") + mc + QStringLiteral(" order by ") +
           d.bytewise(bm) + QStringLiteral(", ") + d.bytewise(mc);

    db::Query q(c, sql);
    where.bindTo(q);
    q.exec();
    std::array<FixedSum, kSums.size()> totals{FixedSum(4), FixedSum(kAmountScale), FixedSum(kAmountScale),
                                              FixedSum(kAmountScale), FixedSum(4), FixedSum(4)};
    while (q.next()) {
        QVariantMap row{{QStringLiteral("BM"), q.value(QStringLiteral("BM"))}, {QStringLiteral("MC"), q.value(QStringLiteral("MC"))}};
        for (size_t i = 0; i < kSums.size(); ++i) {
            // Rounding comes before adding, so the total equals the sum of the rows shown: two
            // groups of 1.00004 pieces give 1 and 1, total 2, not 2.0001. A null sum reads as 0.
            const double v = RoundToScale(kSums[i].scale, q.value(QLatin1String(kSums[i].field)).toDouble());
            totals[i].add(v);
            // A sum of 0 shows empty.
            if (v != 0)
                row[QLatin1String(kSums[i].field)] = v;
        }
        out.AppendRow(row);
    }
    // The label goes into a visible column, and MC is hidden for dated groupings. Without any
    // group the row is still appended, with the label alone.
    QVariantMap total{{grouping.dated ? QStringLiteral("BM") : QStringLiteral("MC"), kTotal}};
    for (size_t i = 0; i < kSums.size(); ++i)
        if (totals[i].value() != 0)
            total[QLatin1String(kSums[i].field)] = totals[i].value();
    out.AppendTotalsRow(total);
}

}  // namespace sales
