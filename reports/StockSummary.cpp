#include "StockSummary.h"

#include "app/DMForm.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "report/ResultTable.h"

namespace reports {

namespace {

// The sums of the stock part, named as the stock table names them. They are kept to the stock
// table's four places, so a SQLite sum of binary fractions is 0 when the quantities cancel.
const char* const kSummed[] = {"KCSL", "YDSL", "JCSL", "JRSL", "KYSL", "KCJE"};

QString sumOf(const QString& column) { return QStringLiteral("ROUND(COALESCE(SUM(%1),0),4)").arg(column); }

// The group filter of each display type (7 filters its rows instead: only stop-sale rows).
QString groupFilter(int displayType)
{
    const QString kcsl = sumOf(QStringLiteral("KCSL")), kysl = sumOf(QStringLiteral("KYSL")),
                  kcje = sumOf(QStringLiteral("KCJE"));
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

// + 0.0: a negative product that rounds to 0 is 0, not -0.
double rounded(int decimals, double v) { return RoundChecked(nullptr, decimals, QString(), v) + 0.0; }

// A footer's sum at its places; what rounds to 0 (a sum of fractions that cancel) is empty.
QString shown(int decimals, double sum) { return FormatFloatText(12, decimals, false, rounded(decimals, sum)); }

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

SqlFilter StockSummaryStatement(const db::Connection& c, const StockSummaryRights& rights,
                                const StockSummaryRequest& request)
{
    const db::Dialect& d = c.dialect();
    // The stock part: the rows in scope, summed per medicine.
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

    QStringList sums;
    for (const char* column : kSummed)
        sums << sumOf(QLatin1String(column)) + QStringLiteral(" AS ") + QLatin1String(column);
    QString sql = QStringLiteral("SELECT Y.BM, Y.TM, Y.MC, Y.TYMC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.PZWH, Y.SSXK, Y.JLDW, "
                                 "K.KCSL, K.YDSL, K.JCSL, K.JRSL, K.KYSL, Y.PFJ, Y.LSJ, Y.HYJ, K.KCJE, Y.HWBH, Y.JP, Y.LB, "
                                 "Y.CB_FLAG FROM (SELECT YPBM, ") +
                  sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM KC_KCDTB WHERE 1=1") + stock.sql +
                  QStringLiteral(" GROUP BY YPBM");
    if (const QString having = groupFilter(request.displayType); !having.isEmpty())
        sql += QStringLiteral(" HAVING ") + having;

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

    sql += QStringLiteral(") K INNER JOIN BM_YP Y ON Y.BM=K.YPBM WHERE 1=1") + medicine.sql +
           QStringLiteral(" ORDER BY COALESCE(Y.LB,''), Y.BM");
    SqlFilter out{sql, stock.params};
    out.params += medicine.params;
    return out;
}

StockValues ComputeStockValues(double KCSL, double KCJE, double PFJ, double LSJ, double HYJ, int priceDecimals)
{
    StockValues v;
    const double lsje = rounded(2, LSJ * KCSL);
    v.PFJE = rounded(2, PFJ * KCSL);
    v.LSJE = lsje;
    v.HYJE = rounded(2, HYJ * KCSL);
    if (KCSL > 0)
        v.CBJJ = rounded(priceDecimals, KCJE / KCSL);
    if (lsje > 0)
        v.MLL = rounded(2, (lsje - KCJE) / lsje * 100);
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
    const SqlFilter statement = StockSummaryStatement(c, rights, request);
    db::Query q(c, statement.sql);
    statement.bindTo(q);
    q.exec();
    out.Clear();
    out.AppendRows(q);
    FillStockValues(out.rows(), rights.priceDecimals);
}

StockSummaryTotals SumStockSummary(const RowSet& rows)
{
    StockSummaryTotals t;
    const QStringList names{"KCSL", "YDSL", "JCSL", "JRSL", "KYSL", "KCJE", "PFJE", "LSJE", "HYJE"};
    double* sums[] = {&t.KCSL, &t.YDSL, &t.JCSL, &t.JRSL, &t.KYSL, &t.KCJE, &t.PFJE, &t.LSJE, &t.HYJE};
    int columns[9];
    for (int i = 0; i < 9; ++i)
        columns[i] = rows.columnIndex(names[i]);
    t.count = rows.count();
    for (int r = 0; r < rows.count(); ++r)
        for (int i = 0; i < 9; ++i)
            if (columns[i] >= 0)
                *sums[i] += number(rows.value(r, columns[i]));
    return t;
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
    return db::exec(c,
                    QStringLiteral("DELETE FROM KC_KCDTB WHERE KCSL=0 AND KYSL=0 AND YDSL=0 AND JCSL=0 AND JRSL=0 AND KCJE=0") +
                        permittedDepts.sql,
                    permittedDepts.params);
}

}  // namespace reports
