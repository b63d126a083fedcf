/*
 * Fills a result table with customer numbers per day or per handler. ReadCustomerFlow runs four
 * grouped statements, over sales and returns, first for all customers and then for members, and
 * nets them in one map of Group keyed by the item's text. cells turns a Group into a row of named
 * values, whose names must match the fields of CustomerFlowColumns. The totals row takes the same
 * path, from a Group summed over the others.
 */
#include "CustomerFlow.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "report/LineSums.h"
#include "session/DMForm.h"

#include <algorithm>
#include <map>

namespace sales {

namespace {

constexpr int kScale = 4;

ResultColumn number(const char* field, const QString& title, int width, bool cost = false, int decimals = -1)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, decimals, width * 6);
    c.cost = cost;
    return c;
}

// The net figures of one item, or of the totals row. Returns are added with a minus sign, so a
// figure can fall below 0 when more came back than was sold.
struct Group {
    FixedSum zje{kScale}, zcb{kScale}, mle{kScale}, hyje{kScale};
    qint64 kl = 0, hykl = 0;
};

// The ratio at two places where the denominator is above 0.
QVariant ratio(double numerator, double denominator, double factor)
{
    // Written as a negation so that a NaN denominator is refused as well as 0 and negative ones;
    // the cell then stays empty.
    if (!(denominator > 0))
        return {};
    return RoundShown(numerator / denominator * factor, 2);
}

// A plain 0 becomes an empty cell. The second overload keeps the counts as integers instead of
// passing them through double.
QVariant orEmpty(double v) { return v == 0 ? QVariant() : QVariant(v); }
QVariant orEmpty(qint64 v) { return v == 0 ? QVariant() : QVariant(v); }

QVariantMap cells(const QString& item, const Group& g)
{
    // Amounts are kept as numbers here because the ratios need them before a 0 is blanked: with
    // zje 420, hyje 210 and kl 4, KDJ is 105 and HYXFZB 50.
    const double zje = g.zje.value(), hyje = g.hyje.value();
    QVariantMap v{{QStringLiteral("XM"), item},
                  {QStringLiteral("ZJE"), orEmpty(zje)},
                  {QStringLiteral("ZCB"), orEmpty(g.zcb.value())},
                  {QStringLiteral("KL"), orEmpty(g.kl)},
                  {QStringLiteral("KDJ"), ratio(zje, double(g.kl), 1)},
                  {QStringLiteral("HYJE"), orEmpty(hyje)},
                  {QStringLiteral("HYKL"), orEmpty(g.hykl)},
                  {QStringLiteral("HYKDJ"), ratio(hyje, double(g.hykl), 1)},
                  {QStringLiteral("HYXFZB"), ratio(hyje, zje, 100)},
                  {QStringLiteral("MLL"), ratio(g.mle.value(), zje, 100)},
                  {QStringLiteral("MLE"), orEmpty(g.mle.value())}};
    // A ratio of exactly 0 shows as a blank too.
    for (const char* f : {"KDJ", "HYKDJ", "HYXFZB", "MLL"})
        if (v.value(QLatin1String(f)).isValid() && v.value(QLatin1String(f)).toDouble() == 0)
            v.insert(QLatin1String(f), QVariant());
    return v;
}

}  // namespace

QString FlowGroupTitle(FlowGroup group)
{
    return group == FlowGroup::Day ? QStringLiteral("销售日期") : QStringLiteral("经办人");
}

QList<ResultColumn> CustomerFlowColumns(FlowGroup group)
{
    ResultColumn kl = MakeResultColumn(QStringLiteral("KL"), QStringLiteral("int"), QStringLiteral("客流(人次)"), 0, 96);
    ResultColumn hykl = MakeResultColumn(QStringLiteral("HYKL"), QStringLiteral("int"), QStringLiteral("会员客流(人次)"), 0, 96);
    return {MakeResultColumn(QStringLiteral("XM"), QStringLiteral("varchar"), FlowGroupTitle(group), -1, 90),
            number("ZJE", QStringLiteral("总金额"), 16),
            number("ZCB", QStringLiteral("总成本"), 16, true),
            kl,
            number("KDJ", QStringLiteral("客单价(元/人次)"), 16, false, 2),
            number("HYJE", QStringLiteral("会员金额"), 16),
            hykl,
            number("HYKDJ", QStringLiteral("会员客单价(元/人次)"), 20, false, 2),
            number("HYXFZB", QStringLiteral("会员消费占比(%)"), 16, false, 2),
            number("MLL", QStringLiteral("毛利率(%)"), 16, true, 2),
            number("MLE", QStringLiteral("毛利额"), 16, true)};
}

QStringList CustomerFlowNote()
{
    // Notes 3, 6 and 7 state in words the ratio calls in cells, so a changed formula has to be
    // changed in both places.
    return {QStringLiteral("1、总金额指销售商品的金额合计（减去退货总金额）。"),
            QStringLiteral("2、客流指销售开单单数合计（减去退货单单数）。"),
            QStringLiteral("3、客单价=总金额/客流。"),
            QStringLiteral("4、会员金额指会员购买商品的金额合计（减去会员退货总金额）。"),
            QStringLiteral("5、会员客流指会员销售开单单数合计（减去会员退货单单数）。"),
            QStringLiteral("6、会员客单价=会员金额/会员客流。"),
            QStringLiteral("7、会员消费占比=会员金额/总金额。")};
}

void ReadCustomerFlow(TFormDM& dm, const report::ReportScope& scope, FlowGroup group, ResultTable& out)
{
    db::Connection& c = dm.MainConnection;
    const QString key = group == FlowGroup::Day ? report::DayKey(c.dialect(), QStringLiteral("Z.RQ")) : QStringLiteral("Z.JBRMC");
    report::ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    const SqlFilter where = scope.condition(dm, c.dialect(), columns, QStringLiteral("kl"));
    std::map<QString, Group> groups;
    for (const bool members : {false, true})
        for (const bool returns : {false, true}) {
            QString sql = QStringLiteral("select %1, sum(Z.ZJE), sum(Z.ZCB), sum(Z.ZML), count(*) from %2 Z")
                              .arg(key, returns ? QStringLiteral("XTD_ZB") : QStringLiteral("XSD_ZB"));
            // Either branch opens the where clause, so the scope can follow with a plain "and".
            sql += members ? QStringLiteral(", BM_WLDW W where Z.DWBM=W.BM and W.DWLX=3 and Z.SH='T'")
                           : QStringLiteral(" where Z.SH='T'");
            if (!where.isEmpty())
                sql += QStringLiteral(" and ") + where.sql;
            sql += QStringLiteral(" group by ") + key;
            db::Query q(c, sql);
            where.bindTo(q);
            q.exec();
            // Five sales of 500 in all and one return of 80 leave an amount of 420 and a count of
            // 4.
            const int sign = returns ? -1 : 1;
            while (q.next()) {
                // The first row to name an item creates its group, so a day with returns alone
                // still gets a row, with negative figures and empty averages. A null name reads as
                // empty text and falls together with an empty one.
                Group& g = groups[q.value(0).toString()];
                if (members) {
                    g.hyje.add(sign * q.value(1).toDouble());
                    g.hykl += sign * q.value(4).toLongLong();
                } else {
                    g.zje.add(sign * q.value(1).toDouble());
                    g.zcb.add(sign * q.value(2).toDouble());
                    g.mle.add(sign * q.value(3).toDouble());
                    g.kl += sign * q.value(4).toLongLong();
                }
            }
        }
    Group total;
    QList<std::pair<QVariantMap, bool>> rows;
    for (const auto& [item, g] : groups) {
        rows.append({cells(item, g), false});
        total.zje.add(g.zje.value());
        total.zcb.add(g.zcb.value());
        total.mle.add(g.mle.value());
        total.hyje.add(g.hyje.value());
        total.kl += g.kl;
        total.hykl += g.hykl;
    }
    // The totals row's ratios from its own totals, empty where the condition fails.
    rows.append({cells(QStringLiteral("合计"), total), true});
    // The map already yields the items in text order, so this sort only moves the totals row to
    // the place of its text. Being stable, it leaves that row after an item with the same text.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.first.value(QStringLiteral("XM")).toString() < b.first.value(QStringLiteral("XM")).toString();
    });
    for (const auto& [values, isTotals] : rows) {
        if (isTotals)
            out.AppendTotalsRow(values);
        else
            out.AppendRow(values);
    }
}

}  // namespace sales
