#include "StockSummary.h"
#include "StockPosting.h"

#include "session/DMForm.h"
#include "db/FixedPoint.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/ListPaging.h"
#include "report/ResultTable.h"

#include <functional>
#include <iterator>
#include <vector>

namespace reports {

namespace {

// The sums of the stock part, named as the stock table names them. They are kept to the stock
// table's four places, so a SQLite sum of binary fractions is 0 when the quantities cancel.
const char* const kSummed[] = {"KCSL", "YDSL", "JCSL", "JRSL", "KYSL", "KCJE"};

QString sumOf(const QString& column) { return QStringLiteral("ROUND(COALESCE(SUM(%1),0),4)").arg(column); }

// The filter of each display type on the sums, given by name (7 filters its rows instead: only
// stop-sale rows).
QString displayFilter(int displayType, const std::function<QString(const QString&)>& sum)
{
    const QString kcsl = sum(QStringLiteral("KCSL")), kysl = sum(QStringLiteral("KYSL")), kcje = sum(QStringLiteral("KCJE"));
    switch (displayType) {
    case 1: return kysl + QStringLiteral("<>0");
    case 2: return kcsl + QStringLiteral("<>0");
    case 3: return kcsl + QStringLiteral("=0");
    case 4: return kcsl + QStringLiteral("<0");
    case 5: return kcsl + QStringLiteral("=0 AND ") + kcje + QStringLiteral("<>0");
    case 6: return kcsl + QStringLiteral("<>0 AND ") + kcje + QStringLiteral("=0");
    default: return {};
    }
}

void append(SqlFilter& to, const QString& sql, const QString& param, const QVariant& value)
{
    to.sql += QStringLiteral(" AND ") + sql;
    to.params.append({param, value});
}

double number(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The summed columns of the footers, and the places each keeps: the stock sums are kept to the
// stock table's four, the amounts are rounded to two.
const char* const kTotalled[] = {"KCSL", "YDSL", "JCSL", "JRSL", "KYSL", "KCJE", "PFJE", "LSJE", "HYJE"};
const int kTotalledPlaces[] = {4, 4, 4, 4, 4, 4, 2, 2, 2};
constexpr size_t kTotalledCount = std::size(kTotalled);

// The footers' sums, counted in units of each column's last place: exact, so they add up alike in
// any order, row by row here or in one aggregate on the server.
struct ExactSums {
    int count = 0;
    std::vector<FixedSum> sums;

    ExactSums()
    {
        for (const int places : kTotalledPlaces)
            sums.emplace_back(places);
    }

    void addRow(const double (&values)[kTotalledCount])
    {
        for (size_t i = 0; i < kTotalledCount; ++i)
            sums[i] += values[i];
        ++count;
    }
    StockSummaryTotals totals() const
    {
        StockSummaryTotals t;
        t.count = count;
        double* out[] = {&t.KCSL, &t.YDSL, &t.JCSL, &t.JRSL, &t.KYSL, &t.KCJE, &t.PFJE, &t.LSJE, &t.HYJE};
        for (size_t i = 0; i < kTotalledCount; ++i)
            *out[i] = sums[i].value();
        return t;
    }
};

// A footer's sum at its places; what rounds to 0 (a sum of fractions that cancel) is empty.
QString shown(int decimals, double sum) { return FormatFloatText(12, decimals, false, RoundShown(sum, decimals)); }

int fieldOf(const QStringList& fields, const char* name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    throw db::DbError(QStringLiteral("the summary's page lacks %1").arg(QLatin1String(name)));
}

// A page read by the summary's statement gets the calculated columns, as FillStockValues fills them.
void completeStockPage(ResultPage& page, int priceDecimals)
{
    const int kcsl = fieldOf(page.fields, "KCSL"), kcje = fieldOf(page.fields, "KCJE"), pfj = fieldOf(page.fields, "PFJ"),
              lsj = fieldOf(page.fields, "LSJ"), hyj = fieldOf(page.fields, "HYJ");
    page.fields << QStringLiteral("PFJE") << QStringLiteral("LSJE") << QStringLiteral("HYJE") << QStringLiteral("CBJJ")
                << QStringLiteral("MLL");
    for (QVariantList& row : page.rows) {
        const StockValues v = ComputeStockValues(number(row.value(kcsl)), number(row.value(kcje)), number(row.value(pfj)),
                                                 number(row.value(lsj)), number(row.value(hyj)), priceDecimals);
        row << v.PFJE << v.LSJE << v.HYJE << v.CBJJ << v.MLL;
    }
}

}  // namespace

QStringList StockSummaryDisplayTypes()
{
    return {QStringLiteral("显示全部药品"),
            QStringLiteral("不显示可用数量为零药品"),
            QStringLiteral("不显示库存数量为零药品"),
            QStringLiteral("仅显示库存数量为零药品"),
            QStringLiteral("仅显示库存数量为负药品"),
            QStringLiteral("仅显示库存数量为零,金额不为零药品"),
            QStringLiteral("仅显示金额为零,库存数量不为零药品"),
            QStringLiteral("仅显示禁售药品")};
}

StockSummaryRights MakeStockSummaryRights(TFormDM& dm, bool allStockDenied)
{
    StockSummaryRights r;
    r.allStockDenied = allStockDenied;
    r.hideMarked = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"));
    r.permittedDepts = GetDepartmentFilterSql(dm, "BMBM", QStringLiteral("AND"));
    r.priceDecimals = dm.Settings.PriceDecimals;
    return r;
}

StockSummaryScope StockSummaryScopeOf(const StockSummaryRequest& request)
{
    StockSummaryScope s;
    s.deptCode = request.deptCode;
    s.deptName = request.deptName;
    if (request.deptCode == QLatin1String("%")) {
        s.title = QStringLiteral("药品库存汇总表");
        s.warehouseCode = QStringLiteral("%");
        s.warehouseName = QStringLiteral("全部");
        return s;
    }
    s.title = QStringLiteral("【") + request.deptName + QStringLiteral("】药品库存汇总表");
    s.warehouseCode = request.warehouseCode;
    s.warehouseName = request.warehouseName;
    if (request.warehouseCode != QLatin1String("%"))
        s.title += u'(' + request.warehouseName + u')';
    return s;
}

namespace {

// The summary's statement, either shape giving the same rows and columns. Grouped: the stock in
// scope summed per medicine in one pass, then joined with the medicines; the fastest way to read
// it all. Per medicine: the medicines in order, each with its sums from the stock index, so a
// page reads only the medicines up to its end.
PagedQuery summaryStatement(const db::Connection& c, const StockSummaryRights& rights, const StockSummaryRequest& request,
                            const QString& searchCaption, const QString& searchText, bool perMedicine)
{
    const db::Dialect& d = c.dialect();
    // The stock part: the rows in scope (columns of KC_KCDTB, unqualified).
    SqlFilter stock;
    if (request.deptCode == QLatin1String("%")) {
        if (rights.allStockDenied)
            stock = rights.permittedDepts;
    } else {
        const db::TextCondition dept = db::MatchCodePrefix(d, "BMBM", QStringLiteral("dept_code"), request.deptCode);
        append(stock, dept.sql, dept.param, dept.value);
        if (request.warehouseCode != QLatin1String("%"))
            append(stock, QStringLiteral("CKBM=:ckbm"), QStringLiteral("ckbm"), request.warehouseCode);
    }
    if (request.displayType == 7)
        append(stock, QStringLiteral("ZT=:zt"), QStringLiteral("zt"), 1);

    // The medicine part.
    SqlFilter medicine;
    if (!request.categoryCode.isEmpty() && request.categoryCode != QLatin1String("%")) {
        const db::TextCondition lb = db::MatchCodePrefix(d, "Y.LB", QStringLiteral("lb_code"), request.categoryCode);
        append(medicine, lb.sql, lb.param, lb.value);
    }
    if (!request.salesClass.isEmpty())
        append(medicine, QStringLiteral("Y.YXFL=:yxfl"), QStringLiteral("yxfl"), request.salesClass);
    if (!request.supplierCode.isEmpty())
        append(medicine, QStringLiteral("Y.GHSBM=:ghsbm"), QStringLiteral("ghsbm"), request.supplierCode);
    if (!request.storageCondition.isEmpty())
        append(medicine, QStringLiteral("Y.CCTJ=:cctj"), QStringLiteral("cctj"), request.storageCondition);
    if (rights.hideMarked)
        append(medicine, QStringLiteral("(Y.BJ IS NULL OR Y.BJ<>:bj)"), QStringLiteral("bj"), QStringLiteral("*"));
    // The search over the medicine's own columns, which the result carries unchanged.
    if (const SqlFilter found = BuildDrugFilter(d, searchCaption, searchText, db::Name("Y")); !found.isEmpty()) {
        medicine.sql += QStringLiteral(" AND (") + found.sql + u')';
        medicine.params += found.params;
    }

    const QString head = QStringLiteral("SELECT Y.BM, Y.TM, Y.MC, Y.TYMC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.PZWH, Y.SSXK, Y.JLDW, ");
    const QString prices = QStringLiteral("Y.PFJ, Y.LSJ, Y.HYJ, ");
    const QString tail = QStringLiteral("Y.HWBH, Y.JP, COALESCE(Y.LB,'') AS LB, Y.CB_FLAG");
    QString sql;
    if (perMedicine) {
        // The inner statements' unqualified columns are the stock row's.
        const auto sum = [&stock](const char* column) {
            return QStringLiteral("(SELECT %1 FROM KC_KCDTB S WHERE S.YPBM=Y.BM").arg(sumOf(QLatin1String(column))) +
                   stock.sql + QStringLiteral(") AS ") + QLatin1String(column);
        };
        sql = QStringLiteral("SELECT * FROM (") + head + sum("KCSL") + u',' + sum("YDSL") + u',' + sum("JCSL") + u',' +
              sum("JRSL") + u',' + sum("KYSL") + u',' + prices + sum("KCJE") + u',' + tail +
              QStringLiteral(" FROM BM_YP Y WHERE EXISTS (SELECT 1 FROM KC_KCDTB S WHERE S.YPBM=Y.BM") + stock.sql +
              u')' + medicine.sql + QStringLiteral(") M");
        if (const QString f = displayFilter(request.displayType, [](const QString& c) { return QStringLiteral("M.") + c; });
            !f.isEmpty())
            sql += QStringLiteral(" WHERE ") + f;
    } else {
        QStringList sums;
        for (const char* column : kSummed)
            sums << sumOf(QLatin1String(column)) + QStringLiteral(" AS ") + QLatin1String(column);
        sql = head + QStringLiteral("K.KCSL, K.YDSL, K.JCSL, K.JRSL, K.KYSL, ") + prices + QStringLiteral("K.KCJE, ") + tail +
              QStringLiteral(" FROM (SELECT YPBM, ") + sums.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM KC_KCDTB WHERE 1=1") + stock.sql;
        // A narrower choice of medicines (a category, a search) sums only their stock.
        if (!medicine.sql.isEmpty())
            sql += QStringLiteral(" AND YPBM IN (SELECT Y.BM FROM BM_YP Y WHERE 1=1") + medicine.sql + u')';
        sql += QStringLiteral(" GROUP BY YPBM");
        if (const QString having = displayFilter(request.displayType, sumOf); !having.isEmpty())
            sql += QStringLiteral(" HAVING ") + having;
        sql += QStringLiteral(") K INNER JOIN BM_YP Y ON Y.BM=K.YPBM WHERE 1=1") + medicine.sql;
    }
    PagedQuery out;
    out.select = sql;
    out.params = stock.params + medicine.params;
    out.keys = {db::Name("LB"), db::Name("BM")};
    const int priceDecimals = rights.priceDecimals;
    out.completePage = [priceDecimals](ResultPage& page) { completeStockPage(page, priceDecimals); };
    return out;
}

// The grouped statement read whole in the summary's order, only these columns.
QString wholeSql(const db::Connection& c, const PagedQuery& summary, const QString& columns)
{
    QStringList keys;
    for (const db::Name& k : summary.keys)
        keys << k.sql(c.dialect());
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM (") + summary.select +
           QStringLiteral(") pr ORDER BY ") + keys.join(QStringLiteral(", "));
}

}  // namespace

PagedQuery StockSummaryQuery(const db::Connection& c, const StockSummaryRights& rights,
                             const StockSummaryRequest& request, const QString& searchCaption,
                             const QString& searchText)
{
    return summaryStatement(c, rights, request, searchCaption, searchText, true);
}

StockValues ComputeStockValues(double KCSL, double KCJE, double PFJ, double LSJ, double HYJ, int priceDecimals)
{
    StockValues v;
    const double lsje = RoundShown(LSJ * KCSL, 2);
    v.PFJE = RoundShown(PFJ * KCSL, 2);
    v.LSJE = lsje;
    v.HYJE = RoundShown(HYJ * KCSL, 2);
    if (KCSL > 0)
        v.CBJJ = RoundShown(KCJE / KCSL, priceDecimals);
    if (lsje > 0)
        v.MLL = RoundShown((lsje - KCJE) / lsje * 100, 2);
    return v;
}

void FillStockValues(RowSet& rows, int priceDecimals)
{
    const int kcsl = rows.columnIndex(QStringLiteral("KCSL")), kcje = rows.columnIndex(QStringLiteral("KCJE")),
              pfj = rows.columnIndex(QStringLiteral("PFJ")), lsj = rows.columnIndex(QStringLiteral("LSJ")),
              hyj = rows.columnIndex(QStringLiteral("HYJ"));
    const int out[] = {rows.columnIndex(QStringLiteral("PFJE")), rows.columnIndex(QStringLiteral("LSJE")),
                       rows.columnIndex(QStringLiteral("HYJE")), rows.columnIndex(QStringLiteral("CBJJ")),
                       rows.columnIndex(QStringLiteral("MLL"))};
    for (int r = 0; r < rows.count(); ++r) {
        const StockValues v = ComputeStockValues(number(rows.value(r, kcsl)), number(rows.value(r, kcje)),
                                                 number(rows.value(r, pfj)), number(rows.value(r, lsj)),
                                                 number(rows.value(r, hyj)), priceDecimals);
        const QVariant values[] = {v.PFJE, v.LSJE, v.HYJE, v.CBJJ, v.MLL};
        for (int i = 0; i < 5; ++i)
            rows.setValue(r, out[i], values[i]);
    }
}

QList<ResultColumn> StockSummaryColumns()
{
    struct Spec {
        const char* field;
        const char16_t* title;
        int kind;  // 0 text, 1 number, 2 number at 3 places, 3 carried
        bool cost;
        int width;
    };
    static const Spec specs[] = {
        {"BM", u"药品编码", 0, false, 90},   {"TM", u"药品条码", 0, false, 110},  {"MC", u"药品名称", 0, false, 160},
        {"TYMC", u"通用名称", 0, false, 140}, {"GG", u"规格", 0, false, 90},        {"JXMC", u"剂型", 0, false, 60},
        {"CDMC", u"产地", 0, false, 80},      {"SCCJ", u"生产厂家", 0, false, 160}, {"PZWH", u"批准文号", 0, false, 120},
        {"SSXK", u"上市许可持有人", 0, false, 140}, {"JLDW", u"单位", 0, false, 40},
        {"KCSL", u"库存数量", 1, false, 80},  {"YDSL", u"预订数量", 1, false, 80},  {"JCSL", u"借出数量", 1, false, 80},
        {"JRSL", u"借入数量", 1, false, 80},  {"KYSL", u"可用数量", 1, false, 80},  {"CBJJ", u"成本均价", 2, true, 80},
        {"PFJ", u"批发价", 1, false, 70},     {"LSJ", u"零售价", 1, false, 70},     {"HYJ", u"会员价", 1, false, 70},
        {"KCJE", u"库存金额", 1, true, 90},   {"PFJE", u"批发金额", 1, false, 90},  {"LSJE", u"零售金额", 1, false, 90},
        {"HYJE", u"会员金额", 1, false, 90},  {"MLL", u"毛利率(%)", 2, true, 70},  {"HWBH", u"货位编号", 0, false, 80},
        {"JP", u"", 3, false, 0},             {"LB", u"", 3, false, 0},             {"CB_FLAG", u"", 3, false, 0},
    };
    QList<ResultColumn> out;
    for (const Spec& s : specs) {
        ResultColumn c;
        c.field = QLatin1String(s.field);
        c.title = QString::fromUtf16(s.title);
        c.type = s.kind == 1 || s.kind == 2 ? QStringLiteral("numeric") : QStringLiteral("varchar");
        c.decimals = s.kind == 2 ? 3 : -1;  // -1: the set's decimals of the field
        c.cost = s.cost;
        c.shown = s.kind != 3;
        c.width = s.width;
        out << c;
    }
    return out;
}

QStringList StockSummaryHiddenColumns()
{
    return {"TYMC", "PZWH", "SSXK", "YDSL", "JCSL", "JRSL", "KYSL", "PFJ", "LSJ", "HYJ"};
}

void ReadStockSummary(db::Connection& c, const StockSummaryRights& rights, const StockSummaryRequest& request,
                      ResultTable& out)
{
    const PagedQuery summary = summaryStatement(c, rights, request, {}, {}, false);
    db::Query q(c, wholeSql(c, summary, QStringLiteral("*")));
    for (const auto& [name, value] : summary.params)
        q.bind(name, value);
    q.exec();
    out.Clear();
    out.AppendRows(q);
    FillStockValues(out.rows(), rights.priceDecimals);
}

StockSummaryTotals SumStockSummary(const RowSet& rows)
{
    ExactSums sums;
    int columns[kTotalledCount];
    for (size_t i = 0; i < kTotalledCount; ++i)
        columns[i] = rows.columnIndex(QLatin1String(kTotalled[i]));
    double values[kTotalledCount];
    for (int r = 0; r < rows.count(); ++r) {
        for (size_t i = 0; i < kTotalledCount; ++i)
            values[i] = columns[i] >= 0 ? number(rows.value(r, columns[i])) : 0.0;
        sums.addRow(values);
    }
    return sums.totals();
}

namespace {

// A row's values as the footers sum them: its stock sums, and its amounts as the row shows them.
void addShownRow(ExactSums& sums, const double (&stock)[6], double PFJ, double LSJ, double HYJ, int priceDecimals)
{
    const StockValues v = ComputeStockValues(stock[0], stock[5], PFJ, LSJ, HYJ, priceDecimals);
    double values[kTotalledCount];
    for (int i = 0; i < 6; ++i)
        values[i] = stock[i];
    values[6] = number(v.PFJE);
    values[7] = number(v.LSJE);
    values[8] = number(v.HYJE);
    sums.addRow(values);
}

// The footers of the summary's grouped statement in one aggregate on the server, so only one
// row crosses. The stock sums are exact there (NUMERIC). An amount is rounded there to the cent
// of the exact product P of price and quantity. ComputeStockValues rounds the binary product,
// within |P|·2^-50 of P, so both give the same cent while |P| < 10^7 and P lies more than 10^-7
// from a half cent; the other rows (ties such as 0.375 or 1.005, which the binary rounding may
// take either way, and large values, RoundChecked's refused ones among them) come back whole,
// quantity and prices, and are rounded here.
ExactSums sumOnServer(db::Connection& c, const PagedQuery& summary, int priceDecimals)
{
    const char* const amounts[][2] = {{"PFJE", "PFJ"}, {"LSJE", "LSJ"}, {"HYJE", "HYJ"}};
    QString products = QStringLiteral("SELECT KCSL, YDSL, JCSL, JRSL, KYSL, KCJE");
    QString cents = QStringLiteral("SELECT P.*");
    QStringList nearHalf;
    QString sql = QStringLiteral("SELECT COUNT(*)");
    for (int i = 0; i < 6; ++i)
        sql += QStringLiteral(", CAST(COALESCE(SUM(%1),0)*10000 AS bigint)").arg(QLatin1String(kTotalled[i]));
    for (const auto& [amountName, priceName] : amounts) {
        const QLatin1String amount(amountName), price(priceName);
        products += QStringLiteral(", COALESCE(%1,0) AS %1, COALESCE(%1,0)*KCSL AS %2").arg(price, amount);
        cents += QStringLiteral(", ROUND(%1,2) AS %1_C").arg(amount);
        nearHalf << QStringLiteral("ABS(%1)>=1e7 OR ABS(%1-%1_C)>=0.0049999").arg(amount);
        sql += QStringLiteral(", CAST(COALESCE(SUM(CASE WHEN HALF THEN 0 ELSE %1_C END),0)*100 AS bigint)").arg(amount);
    }
    // OFFSET 0 keeps each step a subquery of its own, so a product and its cents are computed once.
    sql += QStringLiteral(", STRING_AGG(CAST(KCSL AS text)||' '||CAST(PFJ AS text)||' '||CAST(LSJ AS text)||' '||"
                          "CAST(HYJ AS text), ';') FILTER (WHERE HALF) FROM (SELECT C.*, (") +
           nearHalf.join(QStringLiteral(" OR ")) + QStringLiteral(") AS HALF FROM (") + cents + QStringLiteral(" FROM (") +
           products + QStringLiteral(" FROM (") + summary.select + QStringLiteral(") pr OFFSET 0) P OFFSET 0) C OFFSET 0) H");
    db::Query q(c, sql);
    for (const auto& [name, value] : summary.params)
        q.bind(name, value);
    q.exec();
    if (!q.next())
        throw db::DbError(QStringLiteral("the summary's sums gave no row"));
    ExactSums sums;
    sums.count = q.value(0).toInt();
    for (size_t i = 0; i < kTotalledCount; ++i)
        sums.sums[i].addUnits(q.value(int(i) + 1).toLongLong());
    // The rows near a half cent: their stock is summed already, their amounts are not.
    const QString near = q.value(int(kTotalledCount) + 1).toString();
    for (const QString& row : near.split(u';', Qt::SkipEmptyParts)) {
        const QStringList v = row.split(u' ');
        if (v.size() != 4)
            throw db::DbError(QStringLiteral("the summary's sums gave a malformed row: ") + row);
        const StockValues shown = ComputeStockValues(v[0].toDouble(), 0, v[1].toDouble(), v[2].toDouble(),
                                                     v[3].toDouble(), priceDecimals);
        sums.sums[6] += number(shown.PFJE);
        sums.sums[7] += number(shown.LSJE);
        sums.sums[8] += number(shown.HYJE);
    }
    return sums;
}

}  // namespace

StockSummaryTotals SumStockSummary(db::Connection& c, const StockSummaryRights& rights, const StockSummaryRequest& request,
                                   const QString& searchCaption, const QString& searchText)
{
    return SumStockRows(c, summaryStatement(c, rights, request, searchCaption, searchText, false), rights.priceDecimals);
}

StockSummaryTotals SumStockRows(db::Connection& c, const PagedQuery& summary, int priceDecimals)
{
    if (c.dialect().kind() == db::Kind::PostgreSQL)
        return sumOnServer(c, summary, priceDecimals).totals();
    // Only what the sums need, in any order: the sums are exact.
    db::Query q(c, QStringLiteral("SELECT KCSL, YDSL, JCSL, JRSL, KYSL, KCJE, PFJ, LSJ, HYJ FROM (") + summary.select +
                       QStringLiteral(") pr"));
    for (const auto& [name, value] : summary.params)
        q.bind(name, value);
    q.exec();
    ExactSums sums;
    while (q.next()) {
        double stock[6];
        for (int i = 0; i < 6; ++i)
            stock[i] = number(q.value(i));
        addShownRow(sums, stock, number(q.value(6)), number(q.value(7)), number(q.value(8)), priceDecimals);
    }
    return sums.totals();
}

QVariantMap StockSummaryFooters(const StockSummaryTotals& t, int qtyDecimals)
{
    QVariantMap f;
    f.insert(QStringLiteral("BM"), QStringLiteral("合  计"));
    f.insert(QStringLiteral("MC"), QStringLiteral("共[%1]个品种").arg(t.count));
    const QPair<const char*, double> quantities[] = {{"KCSL", t.KCSL}, {"YDSL", t.YDSL}, {"JCSL", t.JCSL},
                                                     {"JRSL", t.JRSL}, {"KYSL", t.KYSL}};
    for (const auto& q : quantities)
        f.insert(QLatin1String(q.first), shown(qtyDecimals, q.second));
    const QPair<const char*, double> amounts[] = {{"KCJE", t.KCJE}, {"PFJE", t.PFJE}, {"LSJE", t.LSJE}, {"HYJE", t.HYJE}};
    for (const auto& a : amounts)
        f.insert(QLatin1String(a.first), shown(2, a.second));
    return f;
}

int PurgeEmptyStockRows(db::Connection& c, const SqlFilter& permittedDepts)
{
    static const QString empty = QStringLiteral("KCSL=0 AND KYSL=0 AND YDSL=0 AND JCSL=0 AND JRSL=0 AND KCJE=0");
    QString sql = QStringLiteral("DELETE FROM KC_KCDTB WHERE ") + empty + permittedDepts.sql;
    // On PostgreSQL the rows to go are held first, in the order postings take stock rows, and only
    // rows so held go (one a posting filled meanwhile stays); SQLite's write transaction keeps
    // every posting out while the statement runs.
    if (documents::RowLocks::takesLocks(c))
        sql = QStringLiteral("DELETE FROM KC_KCDTB WHERE ") + documents::HeldStockRowsWhere(empty + permittedDepts.sql) +
              QStringLiteral(" AND ") + empty;
    return db::exec(c, sql, permittedDepts.params);
}

}  // namespace reports
