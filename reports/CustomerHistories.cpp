/*
 * Fills a ResultTable with one customer's open items that have fallen due, with the merged history
 * of top-ups, sales, returns and redemptions, or with the lines of one chosen document. For each
 * list a column function gives the layout and a read function supplies the rows under the same
 * field names, so the two have to change together. The history comes from four tables: rows are
 * signed, totalled and gathered in memory, then sorted and appended below their totals row. The
 * same totals, added to the opening values, give the summary lines.
 */
#include "CustomerHistories.h"

#include "db/Db.h"
#include "docs/Balances.h"
#include "report/ResultTable.h"

#include <QDateTime>
#include <QVariantMap>
#include <algorithm>

namespace {

// The argument order differs from MakeResultColumn, which takes the type before the title and the
// decimals before the width. The last two are both int, so swapping them would still compile.
ResultColumn col(const char* field, const QString& title, const char* type, int width, int decimals = -1)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QLatin1String(type), title, decimals, width);
    return c;
}

// The column is typed varchar and carries a display pattern; the rows keep the date value as it
// was read, and the pattern leaves out its time of day.
ResultColumn dateCol(const char* field, const QString& title)
{
    ResultColumn c = col(field, title, "varchar", 90);
    c.dateFormat = QStringLiteral("yyyy-MM-dd");
    return c;
}

// Keeps a sort key such as SORT in the row without showing it, hence the empty title.
ResultColumn hidden(const char* field)
{
    ResultColumn c = col(field, QString(), "int", 40);
    c.shown = false;
    return c;
}

// Midnight of the start day, so that RQ>=:a takes in documents from any hour of that first day.
QDateTime startOf(db::Connection& c, const QDate& today)
{
    return QDateTime(OpenItemsStart(c, today), QTime(0, 0));
}

// Compared with a strict less-than: an item due today and stored as midnight lies before 23:59:59
// and already counts as overdue, while one due tomorrow does not.
QDateTime endOf(const QDate& today) { return QDateTime(today, QTime(23, 59, 59)); }

// A history row waiting to be sorted: rq, sort and id are typed copies of its keys, and values is
// the row as it will be appended.
struct Dated {
    QDateTime rq;
    int sort = 0;
    QString id;
    QVariantMap values;
};

// Compares date and time first, then the source number, then the document number as text, so "10"
// comes before "9". Rows equal in all three keys keep the order in which they were read.
void sortRows(QList<Dated>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Dated& a, const Dated& b) {
        if (a.rq != b.rq)
            return a.rq < b.rq;
        if (a.sort != b.sort)
            return a.sort < b.sort;
        return a.id < b.id;
    });
}

// These two texts are both the LX value of the rows and the keys that ReadConsumptionLines
// compares with, so sharing the constants keeps the two in step.
const QString kSale = QStringLiteral("销售出库单");
const QString kReturn = QStringLiteral("销售退货单");

}  // namespace

QList<ResultColumn> OverdueColumns()
{
    ResultColumn due = dateCol("JSQZ", QStringLiteral("结算期至"));
    return {hidden("SORT"),
            dateCol("RQ", QStringLiteral("单据日期")),
            col("LX", QStringLiteral("单据类型"), "varchar", 100),
            col("ID", QStringLiteral("单据编号"), "varchar", 130),
            col("ZY", QStringLiteral("摘要"), "varchar", 160),
            col("YJS", QStringLiteral("应结算"), "numeric", 90),
            col("EJS", QStringLiteral("已结算"), "numeric", 90),
            col("WJS", QStringLiteral("未结算"), "numeric", 90),
            due,
            col("BMMC", QStringLiteral("部门"), "varchar", 100),
            col("JBRMC", QStringLiteral("经办人"), "varchar", 80),
            col("BZ", QStringLiteral("备注"), "varchar", 160)};
}

// Runs two statements in turn and appends the rows as they arrive. The final order therefore rests
// on the order of the sources and on each statement's order by, as nothing is sorted in memory.
// Rows already in the table stay, and the count covers just those added here.
int ReadOverdueItems(db::Connection& c, ResultTable& out, const QString& customer, const QDate& today)
{
    const QList<QPair<QString, QVariant>> params{{QStringLiteral("dw"), customer},
                                                 {QStringLiteral("a"), startOf(c, today)},
                                                 {QStringLiteral("b"), endOf(today)}};
    // Both select lists must give the same ten values in the same order, because the loop reads
    // them by position. SKQZ of the delivery note stands seventh, where the opening item has
    // M.JSQZ, and so lands in the JSQZ field.
    const struct {
        int sort;
        QString kind;
        QString sql;
    } sources[] = {
        {0, QStringLiteral("期初往来余额单"),
         QStringLiteral("select Z.ID, Z.RQ, M.ZY, M.YJS, M.EJS, M.WJS, M.JSQZ, M.BMMC, M.JBRMC, M.BZ "
                        "from QCWLD_ZB Z join QCWLD_MX M on M.ID=Z.ID "
                        "where Z.SH='T' and Z.RQ>=:a and M.JSQZ<:b and M.WJS>0 and M.KXLX=:kx and M.DWBM=:dw "
                        "order by Z.RQ, Z.ID, M.XH")},
        {1, kSale,
         QStringLiteral("select ID, RQ, ZY, YJS, EJS, WJS, SKQZ, BMMC, JBRMC, BZ from XSD_ZB "
                        "where SH='T' and DWBM=:dw and RQ>=:a and SKQZ<:b and WJS>0 order by RQ, ID")},
    };
    int n = 0;
    for (const auto& s : sources) {
        db::Query q(c, s.sql);
        for (const auto& [name, value] : params)
            q.bind(name, value);
        // The :kx placeholder occurs in the opening statement alone, so it is bound apart from the
        // shared parameters.
        if (s.sort == 0)
            q.bind(QStringLiteral("kx"), QStringLiteral("应收账款"));
        q.exec();
        while (q.next()) {
            out.AppendRow({{QStringLiteral("SORT"), s.sort},
                           {QStringLiteral("LX"), s.kind},
                           {QStringLiteral("ID"), q.value(0).toString().trimmed()},
                           {QStringLiteral("RQ"), q.value(1)},
                           {QStringLiteral("ZY"), q.value(2)},
                           {QStringLiteral("YJS"), q.value(3)},
                           {QStringLiteral("EJS"), q.value(4)},
                           {QStringLiteral("WJS"), q.value(5)},
                           {QStringLiteral("JSQZ"), q.value(6)},
                           {QStringLiteral("BMMC"), q.value(7)},
                           {QStringLiteral("JBRMC"), q.value(8)},
                           {QStringLiteral("BZ"), q.value(9)}});
            ++n;
        }
    }
    return n;
}

// A title with a bar names a group before it and the column after it; the fields of one group
// stand side by side.
QList<ResultColumn> ConsumptionColumns()
{
    return {hidden("SORT"),
            dateCol("RQ", QStringLiteral("单据日期")),
            col("LX", QStringLiteral("单据类型"), "varchar", 90),
            col("ID", QStringLiteral("单据编号"), "varchar", 130),
            col("ZSL", QStringLiteral("消费情况|总数量"), "numeric", 80),
            col("YJS", QStringLiteral("消费情况|应结算"), "numeric", 80),
            col("EJS", QStringLiteral("消费情况|已结算"), "numeric", 80),
            col("WJS", QStringLiteral("消费情况|未结算"), "numeric", 80),
            col("BCJF", QStringLiteral("积分情况|本次积分"), "numeric", 80),
            col("DXJF", QStringLiteral("积分情况|兑现积分"), "numeric", 80),
            col("CZJE", QStringLiteral("充值情况|充值金额"), "numeric", 80),
            col("CZXF", QStringLiteral("充值情况|消费金额"), "numeric", 80),
            col("BMMC", QStringLiteral("部门"), "varchar", 100),
            col("JBRMC", QStringLiteral("经办人"), "varchar", 80),
            col("BZ", QStringLiteral("备注"), "varchar", 160)};
}

// Adding 0.0 turns a negative zero into a plain one, so it does not print as "-0.00". With carried
// 100 and period 25.5 the numbers read 125.50, 100.00 and 25.50, each padded to ten characters.
QString SummaryLine(const QString& label, double carried, double period)
{
    const auto f = [](double x) { return QString::asprintf("%10.2f", x + 0.0); };
    return label + f(carried + period) + QStringLiteral("  (上年结转") + f(carried) + QStringLiteral(" + 本年发生") +
           f(period) + QStringLiteral(")");
}

ConsumptionSummary ReadConsumptionHistory(db::Connection& c, ResultTable& out, const QString& customer,
                                          const QDate& today)
{
    const QDateTime start = startOf(c, today);
    // The columns of a source's row, as (field, statement column, sign).
    struct Source {
        int sort;
        QString kind;
        db::Name table;
        QList<QPair<const char*, const char*>> values;
        double sign;
    };
    // The sale's own CZJE is card money spent, so it goes to the field CZXF; the result's CZJE is
    // filled by the top-up's HJ instead.
    const QList<QPair<const char*, const char*>> sale = {{"ZSL", "ZSL"},   {"YJS", "YJS"},   {"EJS", "EJS"},
                                                         {"WJS", "WJS"},   {"BCJF", "BCJF"}, {"DXJF", "DXJF"},
                                                         {"CZXF", "CZJE"}};
    // The sign -1 makes a return reduce the totals: a sale with YJS 100 and a return with YJS 30
    // add up to 70.
    const QList<Source> sources = {
        {1, QStringLiteral("会员充值单"), db::Name("CZD_ZB"), {{"CZJE", "HJ"}}, 1},
        {2, kSale, db::Name("XSD_ZB"), sale, 1},
        {3, kReturn, db::Name("XTD_ZB"), sale, -1},
        {4, QStringLiteral("兑现积分单"), db::Name("DFD_ZB"), {{"DXJF", "DXJF"}}, 1},
    };
    const QStringList summed{QStringLiteral("YJS"),  QStringLiteral("EJS"),  QStringLiteral("WJS"), QStringLiteral("BCJF"),
                             QStringLiteral("DXJF"), QStringLiteral("CZJE"), QStringLiteral("CZXF")};
    // Each summed field starts at 0.0, so a customer without documents still gets a complete
    // totals row. ZSL is absent here, which is what keeps it out of the sums below.
    QVariantMap totals;
    for (const QString& f : summed)
        totals[f] = 0.0;
    QList<Dated> rows;
    for (const Source& s : sources) {
        QStringList columns;
        for (const auto& v : s.values)
            columns << QStringLiteral("coalesce(%1,0)").arg(QLatin1String(v.second));
        // Both arguments go into one arg call, so the column list and the table name are filled in
        // together. The five fixed columns come first, which is why the source's own values start
        // at position 5.
        db::Query q(c, QStringLiteral("select ID, RQ, BMMC, JBRMC, BZ, %1 from %2 where SH='T' and DWBM=:dw and RQ>=:a")
                           .arg(columns.join(QStringLiteral(", ")), s.table.sql(c.dialect())));
        q.bind(QStringLiteral("dw"), customer).bind(QStringLiteral("a"), start).exec();
        while (q.next()) {
            Dated r;
            r.rq = db::toDateTime(q.value(1));
            r.sort = s.sort;
            r.id = q.value(0).toString().trimmed();
            r.values = {{QStringLiteral("SORT"), s.sort},   {QStringLiteral("LX"), s.kind},
                        {QStringLiteral("ID"), r.id},       {QStringLiteral("RQ"), q.value(1)},
                        {QStringLiteral("BMMC"), q.value(2)}, {QStringLiteral("JBRMC"), q.value(3)},
                        {QStringLiteral("BZ"), q.value(4)}};
            for (int i = 0; i < s.values.size(); ++i) {
                const QString field = QLatin1String(s.values[i].first);
                // For a return, -1 times 0 gives a negative zero; adding 0.0 makes it an ordinary
                // zero.
                const double x = s.sign * q.value(5 + i).toDouble() + 0.0;
                r.values[field] = x;
                if (totals.contains(field))
                    totals[field] = totals[field].toDouble() + x;
            }
            rows << r;
        }
    }
    // The four statements have no order by and are read one after another, so the common date
    // order arises here.
    sortRows(rows);
    // The label goes into a copy, leaving totals with numbers alone for the summaries further
    // down.
    QVariantMap total = totals;
    total[QStringLiteral("LX")] = QStringLiteral("合  计");
    out.AppendTotalsRow(total);
    for (const Dated& r : rows)
        out.AppendRow(r.values);

    // The carried-over values: the earliest matching opening line from the start.
    const auto carried = [&](const QString& kind) {
        // Takes one opening line of the given kind, the first by date, number and line. If there
        // is none, the three values stay 0 and the summary shows the period's figures alone.
        db::Query q(c, QStringLiteral("select coalesce(M.YJS,0), coalesce(M.EJS,0), coalesce(M.WJS,0) "
                                      "from QCWLD_ZB Z join QCWLD_MX M on M.ID=Z.ID "
                                      "where Z.SH='T' and M.DWBM=:dw and M.KXLX=:kx and Z.RQ>=:a "
                                      "order by Z.RQ, Z.ID, M.XH ") +
                           c.dialect().limit(1));
        q.bind(QStringLiteral("dw"), customer).bind(QStringLiteral("kx"), kind).bind(QStringLiteral("a"), start).exec();
        struct {
            double YJS = 0, EJS = 0, WJS = 0;
        } v;
        if (q.next()) {
            v.YJS = q.value(0).toDouble();
            v.EJS = q.value(1).toDouble();
            v.WJS = q.value(2).toDouble();
        }
        return v;
    };
    const auto sum = [&totals](const char* f) { return totals.value(QLatin1String(f)).toDouble(); };
    const auto spent = carried(QStringLiteral("累计消费"));
    const auto points = carried(QStringLiteral("会员积分"));
    const auto card = carried(QStringLiteral("会员充值"));
    ConsumptionSummary s;
    s.consumption = SummaryLine(QStringLiteral("累计消费："), spent.WJS, sum("YJS"));
    // Earned, redeemed and remaining points pair with the opening YJS, EJS and WJS. With opening
    // values 500, 200 and 300, and 80 earned and 30 redeemed since, the lines show 580, 230 and
    // 350. The card lines below follow the same pattern with top-ups and spending.
    s.points = {SummaryLine(QStringLiteral("累计积分："), points.YJS, sum("BCJF")),
                SummaryLine(QStringLiteral("兑现积分："), points.EJS, sum("DXJF")),
                SummaryLine(QStringLiteral("剩余积分："), points.WJS, sum("BCJF") - sum("DXJF"))};
    s.card = {SummaryLine(QStringLiteral("累计充值："), card.YJS, sum("CZJE")),
              SummaryLine(QStringLiteral("累计消费："), card.EJS, sum("CZXF")),
              SummaryLine(QStringLiteral("当前余额："), card.WJS, sum("CZJE") - sum("CZXF"))};
    return s;
}

QList<ResultColumn> ConsumptionLineColumns()
{
    ResultColumn expiry = dateCol("YXQZ", QStringLiteral("有效期至"));
    return {col("NB", QStringLiteral("序号"), "int", 40),
            col("YPBM", QStringLiteral("药品编码"), "varchar", 90),
            col("YPMC", QStringLiteral("药品名称"), "varchar", 140),
            col("YPGG", QStringLiteral("规格"), "varchar", 80),
            col("JXMC", QStringLiteral("剂型"), "varchar", 60),
            col("SCCJ", QStringLiteral("生产厂家"), "varchar", 140),
            col("SCPH", QStringLiteral("生产批号"), "varchar", 90),
            expiry,
            col("JLDW", QStringLiteral("单位"), "varchar", 40),
            col("SL", QStringLiteral("数量"), "numeric", 70),
            col("YJ", QStringLiteral("原价"), "numeric", 70, 2),
            col("ZK", QStringLiteral("折扣(%)"), "numeric", 60),
            col("DJ", QStringLiteral("单价"), "numeric", 70, 2),
            col("JE", QStringLiteral("金额"), "numeric", 80, 2),
            col("SE", QStringLiteral("税额"), "numeric", 70, 2),
            col("HJ", QStringLiteral("价税合计"), "numeric", 80, 2)};
}

void ReadConsumptionLines(db::Connection& c, ResultTable& out, const QString& kind, const QString& id)
{
    // Clearing comes before the kind is checked, so choosing a top-up or redemption, which has no
    // lines here, also removes the lines of the document shown before.
    out.Clear();
    db::Name table("XSD_MX");
    if (kind == kReturn)
        table = db::Name("XTD_MX");
    else if (kind != kSale)
        return;
    // The select list names the fields of ConsumptionLineColumns in the same order; keep both
    // alike when adding one. The table name comes from the two fixed choices above, and the
    // document number is bound.
    db::Query q(c, QStringLiteral("select NB, YPBM, YPMC, YPGG, JXMC, SCCJ, SCPH, YXQZ, JLDW, SL, YJ, ZK, DJ, JE, SE, HJ "
                                  "from %1 where ID=:id order by NB")
                       .arg(table.sql(c.dialect())));
    q.bind(QStringLiteral("id"), id).exec();
    out.AppendRows(q);
}
