/*
 * Builds the paged statement for the stock detail and everything needed to present its rows. The
 * rights are read once into StockDetailRights and passed, with the operator's choices, to
 * StockDetailQuery, which gathers conditions and bound values side by side. The resulting
 * PagedQuery serves both the page reader and SumStockDetail, so rows and footers follow the same
 * filter. Three amounts are not selected but added to each page by a callback, and the column list
 * names them like the others.
 */
#include "StockDetail.h"

#include "Kc002Form.h"  // ExpiryColour

#include "db/Db.h"
#include "lists/ListPaging.h"
#include "report/ResultTable.h"
#include "session/DMForm.h"
#include "session/Rights.h"

namespace reports {

namespace {

const QString kAll = QStringLiteral("%");

// Adds the leading AND itself, so sql must come without one. The parameter name has to be unique
// in the statement, because all values end up in one list.
void append(SqlFilter& to, const QString& sql, const QString& param, const QVariant& value)
{
    to.sql += QStringLiteral(" AND ") + sql;
    to.params.append({param, value});
}

// Joins the text as it stands, so more.sql must bring its own leading AND, as the department
// filters do because they are requested with that word.
void append(SqlFilter& to, const SqlFilter& more)
{
    to.sql += more.sql;
    to.params += more.params;
}

// The condition of each display type on the stock row (7: only stop-sale rows).
QString displayCondition(int displayType)
{
    // Each text starts with AND to follow WHERE 1=1. Type 7 contains a placeholder that
    // StockDetailQuery has to bind; any number not listed adds no condition and shows all rows.
    switch (displayType) {
    case 1: return QStringLiteral(" AND K.KYSL<>0");
    case 2: return QStringLiteral(" AND K.KCSL<>0");
    case 3: return QStringLiteral(" AND K.KCSL=0");
    case 4: return QStringLiteral(" AND K.KCSL<0");
    case 5: return QStringLiteral(" AND K.KCSL=0 AND K.KCJE<>0");
    case 6: return QStringLiteral(" AND K.KCSL<>0 AND K.KCJE=0");
    case 7: return QStringLiteral(" AND K.ZT=:zt");
    default: return {};
    }
}

double number(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Compares without regard to case, since databases differ in how they return column names. A
// missing column throws, because QList::value with index -1 would quietly yield an empty value and
// the amounts would be computed from 0.
int fieldOf(const QStringList& fields, const char* name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    throw db::DbError(QStringLiteral("the stock detail's page lacks %1").arg(QLatin1String(name)));
}

// The amounts at the three prices, rounded as the stock summary rounds them.
void completeDetailPage(ResultPage& page, int priceDecimals)
{
    // The positions are looked up once per page, even for a page without rows, so a missing column
    // is noticed at once.
    const int kcsl = fieldOf(page.fields, "KCSL"), pfj = fieldOf(page.fields, "PFJ"), lsj = fieldOf(page.fields, "LSJ"),
              hyj = fieldOf(page.fields, "HYJ");
    // Names and values must be appended in the same order, as a row's values are matched to the
    // fields by position.
    page.fields << QStringLiteral("PFJE") << QStringLiteral("LSJE") << QStringLiteral("HYJE");
    for (QVariantList& row : page.rows) {
        const StockValues v = ComputeStockValues(number(row.value(kcsl)), 0, number(row.value(pfj)),
                                                 number(row.value(lsj)), number(row.value(hyj)), priceDecimals);
        row << v.PFJE << v.LSJE << v.HYJE;
    }
}

}  // namespace

StockDetailRights MakeStockDetailRights(TFormDM& dm)
{
    StockDetailRights r;
    // The result goes unchanged into fields that mean the right is lacking, so true here stands
    // for a refusal, not a permission.
    r.allStockDenied = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_KC"));
    r.hideMarked = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"));
    // The same permitted departments are prepared twice because the stock row has the alias K in
    // the detail query but none in the purge.
    r.rowDepts = GetDepartmentFilterSql(dm, "K.BMBM", QStringLiteral("AND"));
    r.purgeDepts = GetDepartmentFilterSql(dm, "BMBM", QStringLiteral("AND"));
    r.priceDecimals = dm.Settings.PriceDecimals;
    return r;
}

QString StockDetailTitle(const StockDetailRequest& request)
{
    const QString title = QStringLiteral("药品库存明细表");
    // Returning here also drops a warehouse name left over without a department, in line with
    // StockDetailQuery, which ignores the warehouse in that case.
    if (request.deptCode == kAll)
        return title;
    QString out = QStringLiteral("【") + request.deptName + QStringLiteral("】") + title;
    if (request.warehouseCode != kAll)
        out += u'(' + request.warehouseName + u')';
    return out;
}

PagedQuery StockDetailQuery(const db::Connection& c, const StockDetailRights& rights, const StockDetailRequest& request,
                            const QString& searchCaption, const QString& searchText)
{
    const db::Dialect& d = c.dialect();
    // The alias the three sale prices are read from; arg puts it in place of every %1 in the
    // select list.
    const QString prices = request.departmentPrices ? QStringLiteral("P") : QStringLiteral("Y");
    // BMBM, LB, BM, SCPH, CKBM and RKPH must stay in the select list because the paging keys refer
    // to them by name. LB is read as '' when missing, since a NULL compares as unknown in SQL. The
    // inner joins leave out stock rows whose medicine or department code has no master record.
    QString sql = QStringLiteral(
                      "SELECT Y.BM, Y.TM, Y.YBBM, Y.MC, Y.TYMC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.PZWH, Y.SSXK, Y.JLDW, "
                      "K.SCPH, K.SCRQ, K.RKRQ, K.YXQZ, K.KCSL, K.YDSL, K.JCSL, K.JRSL, K.KYSL, K.CBJJ, "
                      "%1.PFJ, %1.LSJ, %1.HYJ, K.KCJE, K.DWMC, B.MC AS BMMC, K.CKMC, K.HWBH, K.BZ, "
                      "Y.JP, K.YXQX, K.BMBM, K.CKBM, K.RKPH, COALESCE(Y.LB,'') AS LB "
                      "FROM KC_KCDTB K INNER JOIN BM_YP Y ON K.YPBM=Y.BM INNER JOIN BM_BM B ON K.BMBM=B.BM")
                      .arg(prices);
    if (request.departmentPrices)
        sql += QStringLiteral(" INNER JOIN YP_PRICE P ON K.BMBM=P.BMBM AND K.YPBM=P.YPBM");
    SqlFilter where;
    where.sql = displayCondition(request.displayType);
    // Bound only for type 7, the one display condition that contains :zt.
    if (request.displayType == 7)
        where.params.append({QStringLiteral("zt"), 1});
    if (rights.hideMarked)
        append(where, QStringLiteral("(Y.BJ IS NULL OR Y.BJ<>:bj)"), QStringLiteral("bj"), QStringLiteral("*"));
    // Without SEE_ALL_KC a chosen department's sub-departments count only where permitted too.
    if (rights.allStockDenied)
        append(where, rights.rowDepts);
    // Added to the rights condition, not in place of it: choosing 01 takes in 0101 and 0102, but
    // an operator without SEE_ALL_KC still sees only the permitted ones among them.
    if (request.deptCode != kAll) {
        const db::TextCondition dept = db::MatchCodePrefix(d, "K.BMBM", QStringLiteral("dept_code"), request.deptCode);
        append(where, dept.sql, dept.param, dept.value);
        if (request.warehouseCode != kAll)
            append(where, QStringLiteral("K.CKBM=:ckbm"), QStringLiteral("ckbm"), request.warehouseCode);
    }
    if (!request.supplierCode.isEmpty())
        append(where, QStringLiteral("K.DWBM=:dwbm"), QStringLiteral("dwbm"), request.supplierCode);
    if (!request.salesClass.isEmpty())
        append(where, QStringLiteral("Y.YXFL=:yxfl"), QStringLiteral("yxfl"), request.salesClass);
    if (!request.storageCondition.isEmpty())
        append(where, QStringLiteral("Y.CCTJ=:cctj"), QStringLiteral("cctj"), request.storageCondition);
    if (!request.categoryCode.isEmpty() && request.categoryCode != kAll) {
        const db::TextCondition lb = db::MatchCodePrefix(d, "Y.LB", QStringLiteral("lb_code"), request.categoryCode);
        append(where, lb.sql, lb.param, lb.value);
    }
    // The parentheses keep an OR inside the search text's condition from reaching past it. Without
    // them, such an OR would let in rows that the department and rights conditions exclude.
    if (const SqlFilter found = BuildDrugFilter(d, searchCaption, searchText, db::Name("Y")); !found.isEmpty()) {
        where.sql += QStringLiteral(" AND (") + found.sql + u')';
        where.params += found.params;
    }

    PagedQuery out;
    // WHERE 1=1 gives the conditions, which all begin with AND, something to follow, and keeps the
    // statement valid when there are none.
    out.select = sql + QStringLiteral(" WHERE 1=1") + where.sql;
    out.params = where.params;
    // A stock row is one department, warehouse, medicine, production and receipt batch.
    out.keys = {db::Name("BMBM"), db::Name("LB"), db::Name("BM"), db::Name("SCPH"), db::Name("CKBM"), db::Name("RKPH")};
    // Copied into a local so that the callback holds its own number and does not depend on rights
    // still existing when a page is read.
    const int priceDecimals = rights.priceDecimals;
    out.completePage = [priceDecimals](ResultPage& page) { completeDetailPage(page, priceDecimals); };
    return out;
}

StockSummaryTotals SumStockDetail(db::Connection& c, const StockDetailRights& rights, const PagedQuery& query)
{
    return SumStockRows(c, query, rights.priceDecimals);
}

QVariantMap StockDetailFooters(const StockSummaryTotals& totals, int qtyDecimals)
{
    QVariantMap f = StockSummaryFooters(totals, qtyDecimals);
    f.remove(QStringLiteral("MC"));  // the detail counts no medicines
    return f;
}

// Field names must match the select list of StockDetailQuery or the three amounts
// completeDetailPage appends. A new column therefore needs a change in both places.
QList<ResultColumn> StockDetailColumns()
{
    struct Spec {
        const char* field;
        const char16_t* title;
        int kind;  // 0 text, 1 number, 2 date, 3 carried
        bool cost;
        int width;
    };
    static const Spec specs[] = {
        {"BM", u"药品编码", 0, false, 90},    {"TM", u"药品条码", 0, false, 110},   {"YBBM", u"医保编码", 0, false, 110},
        {"MC", u"药品名称", 0, false, 160},   {"TYMC", u"通用名称", 0, false, 140}, {"GG", u"规格", 0, false, 90},
        {"JXMC", u"剂型", 0, false, 60},      {"CDMC", u"产地", 0, false, 80},      {"SCCJ", u"生产厂家", 0, false, 160},
        {"PZWH", u"批准文号", 0, false, 120}, {"SSXK", u"上市许可持有人", 0, false, 140},
        {"JLDW", u"单位", 0, false, 40},      {"SCPH", u"生产批号", 0, false, 90},  {"SCRQ", u"生产日期", 2, false, 80},
        {"RKRQ", u"入库日期", 2, false, 80},  {"YXQZ", u"有效期至", 2, false, 80},  {"KCSL", u"库存数量", 1, false, 80},
        {"YDSL", u"预订数量", 1, false, 80},  {"JCSL", u"借出数量", 1, false, 80},  {"JRSL", u"借入数量", 1, false, 80},
        {"KYSL", u"可用数量", 1, false, 80},  {"CBJJ", u"成本均价", 1, true, 80},   {"PFJ", u"批发价", 1, false, 70},
        {"LSJ", u"零售价", 1, false, 70},     {"HYJ", u"会员价", 1, false, 70},     {"KCJE", u"库存金额", 1, true, 90},
        {"PFJE", u"批发金额", 1, false, 90},  {"LSJE", u"零售金额", 1, false, 90},  {"HYJE", u"会员金额", 1, false, 90},
        {"DWMC", u"供货商", 0, false, 160},   {"BMMC", u"部门", 0, false, 90},      {"CKMC", u"仓库", 0, false, 80},
        {"HWBH", u"货位编号", 0, false, 80},  {"BZ", u"备注", 0, false, 120},       {"JP", u"", 3, false, 0},
        {"YXQX", u"", 3, false, 0},           {"BMBM", u"", 3, false, 0},           {"CKBM", u"", 3, false, 0},
        {"RKPH", u"", 3, false, 0},           {"LB", u"", 3, false, 0},
    };
    QList<ResultColumn> out;
    for (const Spec& s : specs) {
        ResultColumn c;
        c.field = QLatin1String(s.field);
        c.title = QString::fromUtf16(s.title);
        // Dates and carried fields are typed as text too; what sets a date apart is its
        // dateFormat, and a carried field its shown flag.
        c.type = s.kind == 1 ? QStringLiteral("numeric") : QStringLiteral("varchar");
        if (s.kind == 2)
            c.dateFormat = QStringLiteral("yyyy/MM/dd");
        c.cost = s.cost;
        c.shown = s.kind != 3;
        c.width = s.width;
        out << c;
    }
    return out;
}

// These are ordinary columns of StockDetailColumns, unlike the carried ones, whose shown flag is
// false. A name here has to match a field there.
QStringList StockDetailHiddenColumns()
{
    return {"YBBM", "TYMC", "PZWH", "SSXK", "SCRQ", "RKRQ", "YDSL", "JCSL", "JRSL", "KYSL", "PFJ", "LSJ", "HYJ"};
}

// The expiry day itself does not count as expired: with today 2024-05-10, an expiry of 2024-05-09
// is red, while 2024-05-10 goes on to ExpiryColour. The expired case is decided first, so
// ExpiryColour is asked only about today or later dates.
std::optional<QColor> StockRowColour(const QDate& expiry, int shelfLife, const QDate& today)
{
    if (shelfLife <= 0 || !expiry.isValid() || !today.isValid())
        return std::nullopt;
    if (expiry < today)
        return QColor(Qt::red);
    return ExpiryColour(expiry, today, shelfLife);
}

}  // namespace reports
