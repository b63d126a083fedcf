/*
 * Builds the sales table by hour of the day. ReadHourlySales reads the sales and then the returns
 * through ReadLineSums, merges both into one GroupedResult keyed by the hour, derives the net
 * quantity, amount and margin rate, and writes the rows out. Only then are the hours given labels
 * and the rows ordered or ranked, since both steps work on the finished table. The hidden SDBM
 * column carries the bare hour for them.
 */
#include "HourlySales.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "report/LineSums.h"
#include "report/Ranking.h"
#include "session/DMForm.h"

namespace sales {

namespace {
constexpr int kQty = 4;

ResultColumn number(const char* field, const QString& title, bool cost = false)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, -1, 90);
    c.cost = cost;
    return c;
}
}  // namespace

QString HourLabel(int hour) { return QString::number(hour).leftJustified(2, u' ') + QStringLiteral("点"); }

QList<ResultColumn> HourlySalesColumns()
{
    // Hidden but needed: the labels are made from this number and the clock order sorts by it,
    // where the label text would put "10点" before "9 点".
    ResultColumn hour = MakeResultColumn(QStringLiteral("SDBM"), QStringLiteral("int"), QString(), 0, 10);
    hour.shown = false;
    ResultColumn rate = number("XSMLL", QStringLiteral("实际销售|毛利率(%)"), true);
    rate.decimals = 2;
    ResultColumn sort = MakeResultColumn(QStringLiteral("Sort"), QStringLiteral("int"), QString(), 0, 10);
    sort.shown = false;
    return {hour,
            MakeResultColumn(QStringLiteral("YYSD"), QStringLiteral("varchar"), QStringLiteral("营业时段"), -1, 80),
            number("XSSL", QStringLiteral("销售|数量")),
            number("XSJE", QStringLiteral("销售|金额")),
            number("THSL", QStringLiteral("退货|数量")),
            number("THJE", QStringLiteral("退货|金额")),
            number("SXSL", QStringLiteral("实际销售|数量")),
            number("SXJE", QStringLiteral("实际销售|金额")),
            number("XSCB", QStringLiteral("实际销售|成本"), true),
            number("XSML", QStringLiteral("实际销售|毛利"), true),
            rate,
            MakeResultColumn(QStringLiteral("IsMC"), QStringLiteral("int"), QStringLiteral("名次"), 0, 50),
            sort};
}

void ReadHourlySales(TFormDM& dm, const report::ReportScope& scope, const QString& category, const QString& ranking,
                     ResultTable& out)
{
    // SXSL and SXJE have no source column: neither pass reads them, and the derive calls below
    // fill them.
    const QList<report::LineSum> numeric{
        {QStringLiteral("XSSL"), QString(), kQty}, {QStringLiteral("XSJE"), QString(), kAmountScale},
        {QStringLiteral("THSL"), QString(), kQty}, {QStringLiteral("THJE"), QString(), kAmountScale},
        {QStringLiteral("SXSL"), QString(), kQty}, {QStringLiteral("SXJE"), QString(), kAmountScale},
        {QStringLiteral("XSCB"), QString(), kAmountScale}, {QStringLiteral("XSML"), QString(), kAmountScale}};
    report::GroupedResult result(numeric);
    const QString hour = report::HourKey(dm.MainConnection.dialect(), QStringLiteral("Z.RQ"));
    const QStringList texts{QStringLiteral("SDBM")};
    for (const bool returns : {false, true}) {
        report::LineSumsRequest r;
        r.kind = returns ? QStringLiteral("XTD") : QStringLiteral("XSD");
        r.group = {{QStringLiteral("SDBM"), hour}};
        r.sums = {{returns ? QStringLiteral("THSL") : QStringLiteral("XSSL"), QStringLiteral("SL"), kQty},
                  {returns ? QStringLiteral("THJE") : QStringLiteral("XSJE"), QStringLiteral("JE"), kAmountScale},
                  {QStringLiteral("XSCB"), QStringLiteral("XSCB"), kAmountScale},
                  {QStringLiteral("XSML"), QStringLiteral("XSML"), kAmountScale}};
        r.scope = scope;
        r.category = category;
        const QList<QVariantMap> rows = report::ReadLineSums(dm, r);
        QMap<QString, QString> plus, minus;
        // Fields whose source column begins with XS, cost and margin, are taken off in the returns
        // pass; the return's own quantity and amount are added to THSL and THJE. In the sales pass
        // everything is added and minus stays empty.
        for (const report::LineSum& s : r.sums)
            (returns && s.column.startsWith(QStringLiteral("XS")) ? minus : plus).insert(s.field, s.field);
        result.merge(rows, QStringLiteral("SDBM"), texts, plus, 1);
        if (!minus.isEmpty())
            result.merge(rows, QStringLiteral("SDBM"), texts, minus, -1);
    }
    // With 10 sold for 200 at a cost of 150, and 2 taken back for 40 at a cost of 30, the hour
    // nets 8 for 160, cost 120 and margin 40. The rate divides by SXJE, so that has to be derived
    // first.
    result.derive(QStringLiteral("SXSL"), {{QStringLiteral("XSSL"), 1}, {QStringLiteral("THSL"), -1}});
    result.derive(QStringLiteral("SXJE"), {{QStringLiteral("XSJE"), 1}, {QStringLiteral("THJE"), -1}});
    result.rate(QStringLiteral("XSMLL"), QStringLiteral("XSML"), QStringLiteral("SXJE"));
    result.writeTo(out, QStringLiteral("SDBM"), QStringLiteral("YYSD"), QStringLiteral("合计"));
    // The totals row is passed over and keeps its text.
    for (int r = 0; r < out.count(); ++r)
        if (!out.isTotalsRow(r))
            out.rows().setValue(r, QStringLiteral("YYSD"), HourLabel(out.value(r, QStringLiteral("SDBM")).toInt()));
    report::MarkSortColumn(out);
    if (ranking.isEmpty())
        report::OrderBy(out, QStringLiteral("SDBM"));
    else
        report::RankBy(out, ranking);
}

}  // namespace sales
