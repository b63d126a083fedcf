#include "SingleItems.h"

#include "db/Db.h"
#include "db/ReadAside.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"  // SqlDateRange
#include "report/CustomPlans.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace sales {

namespace {

const QList<std::pair<QString, db::Name>> kFilterColumns{
    {QStringLiteral("编码"), db::Name("YPBM")}, {QStringLiteral("条码"), db::Name("YPTM")},
    {QStringLiteral("名称"), db::Name("YPMC")}, {QStringLiteral("简拼"), db::Name("YPJP")},
    {QStringLiteral("规格"), db::Name("YPGG")}, {QStringLiteral("剂型"), db::Name("JXMC")},
    {QStringLiteral("生产厂家"), db::Name("SCCJ")}};

ResultColumn text(const char* field, const QString& title, int width)
{
    return MakeResultColumn(QLatin1String(field), QStringLiteral("varchar"), title, -1, width);
}

ResultColumn number(const char* field, const QString& title, int decimals = -1, bool cost = false, int width = 80)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, decimals, width);
    c.cost = cost;
    return c;
}

// While it lives, PostgreSQL passes the workers' rows on to one aggregate of the session's own:
// a month's sales per medicine and department leave about three lines to a group, so the
// planner's summing in every worker and once more after does the work twice (0.42 s against
// 0.18 s for a chain's month of 280,000 lines). Off on SQLite.
class GatheredRows : public report::SessionSettings {
public:
    explicit GatheredRows(db::Connection& c) : report::SessionSettings(c, {{"parallel_tuple_cost", "0"}}) {}
};

// A medicine's store cells: KC and XS of store i at 2i and 2i+1, only those with a row.
struct SummaryCells {
    std::vector<std::pair<int, double>> values;
    double sums[2] = {0, 0};  // KCHJ, XSHJ

    // v into the cells of the stores listed, KC (kind 0) or XS (kind 1).
    void add(const std::vector<int>& stores, int kind, double v)
    {
        for (const int s : stores) {
            const int slot = 2 * s + kind;
            auto held = std::find_if(values.begin(), values.end(), [slot](const auto& p) { return p.first == slot; });
            if (held == values.end())
                values.emplace_back(slot, v);
            else
                held->second += v;
            sums[kind] += v;
        }
    }
    void merge(const SummaryCells& other)
    {
        for (const auto& [slot, v] : other.values) {
            auto held = std::find_if(values.begin(), values.end(), [slot](const auto& p) { return p.first == slot; });
            if (held == values.end())
                values.emplace_back(slot, v);
            else
                held->second += v;
        }
        sums[0] += other.sums[0];
        sums[1] += other.sums[1];
    }
};

constexpr int kMedicineColumns = 14;  // the summary's BM … JHJ

// A listed medicine: its code, its cells BM … JHJ as shown, its place in the summed cells.
struct Listed {
    QByteArray code;
    QVariantList medicine;
    int cells = -1;
};

// One statement's medicines, in the order its rows first name them. Codes are kept by their bytes
// as they came: the parts bring some two million rows, and a text made of each, only to find it,
// cost more than the reading.
struct SummaryPart {
    QHash<QByteArray, int> at;
    std::vector<QByteArray> codes;
    std::vector<SummaryCells> cells;
};

double summaryNumber(const db::Query& q, int i)
{
    db::Cell cell;
    q.read(i, cell);
    switch (cell.kind) {
    case db::Cell::Null: return 0.0;
    case db::Cell::Double: return cell.real;
    case db::Cell::Int:
    case db::Cell::LongLong: return double(cell.integer);
    default: return q.value(i).toDouble();
    }
}

// A code's bytes, valid until the next row: the driver's own when it has them, else made into spare.
QByteArray summaryCode(const db::Query& q, int i, QByteArray& spare)
{
    const char* data = nullptr;
    qsizetype size = 0;
    if (q.text(i, data, size))
        return QByteArray::fromRawData(data, size);
    spare = q.value(i).toString().toUtf8();
    return spare;
}

// A text cell without the driver's QVariant on the way; a null one as it came.
QVariant summaryText(const db::Query& q, int i)
{
    const char* data = nullptr;
    qsizetype size = 0;
    return q.text(i, data, size) ? QVariant(QString::fromUtf8(data, size)) : q.value(i);
}

// The medicine codes that split the medicines into six ranges of about as many, in code order
// (none for fewer than 4,000 medicines: one statement reads them at once).
QStringList stockBounds(db::Connection& c)
{
    constexpr int kRanges = 6;
    const qlonglong n = db::scalar(c, QStringLiteral("select count(*) from BM_YP")).toLongLong();
    QStringList out;
    if (n < 4000)
        return out;
    db::Query q(c, QStringLiteral("select BM from BM_YP order by BM limit 1 offset :at"));
    for (int i = 1; i < kRanges; ++i) {
        q.bind(QStringLiteral("at"), n * i / kRanges);
        q.exec();
        if (q.next())
            out << q.value(0).toString();
    }
    out.removeDuplicates();
    return out;
}

QString lacksAllMedicines(TFormDM& dm)
{
    return CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP")) ? QStringLiteral(" and (Y.BJ is null or Y.BJ<>'*')")
                                                                       : QString();
}

}  // namespace

QList<ResultColumn> SingleItemColumns(int priceDecimals)
{
    ResultColumn jp = text("YPJP", QStringLiteral("药品简拼"), 60);
    jp.shown = false;
    return {text("BMBM", QStringLiteral("部门编码 "), 80),
            text("BMMC", QStringLiteral("部门名称"), 100),
            text("YPBM", QStringLiteral("药品编码"), 90),
            text("YPTM", QStringLiteral("药品条码"), 100),
            text("YPMC", QStringLiteral("药品名称"), 160),
            text("YPGG", QStringLiteral("规格"), 90),
            text("JXMC", QStringLiteral("剂型"), 60),
            text("CDMC", QStringLiteral("产地"), 90),
            text("SCCJ", QStringLiteral("生产厂家"), 140),
            text("JLDW", QStringLiteral("单位"), 50),
            number("XSSL", QStringLiteral("销售数量"), 2),
            number("XSDJ", QStringLiteral("销售单价"), priceDecimals),
            number("XSJE", QStringLiteral("销售金额"), 2),
            number("XSCB", QStringLiteral("销售成本"), 2, true),
            number("XSML", QStringLiteral("销售毛利"), 2, true),
            number("KCSL", QStringLiteral("库存数量"), 2),
            jp};
}

QStringList SingleItemFilterItems()
{
    QStringList items{QStringLiteral("全部")};
    for (const auto& [item, column] : kFilterColumns)
        items << item;
    items << QString();
    return items;
}

PagedQuery SingleItemQuery(TFormDM& dm, const SingleItemFilters& f, int priceDecimals)
{
    const db::Dialect& d = dm.MainConnection.dialect();
    report::ReportScope scope;
    scope.from = f.from;
    scope.to = f.to;
    scope.department = f.department;
    report::ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    const SqlFilter where = scope.condition(dm, d, columns, QStringLiteral("dp"));
    PagedQuery q;
    QString c = QStringLiteral("Z.ID=M.ID and M.YPBM=Y.BM and Z.SH='T'");
    if (!where.isEmpty())
        c += QStringLiteral(" and ") + where.sql;
    q.params += where.params;
    if (!f.staff.handler.isEmpty()) {
        c += QStringLiteral(" and Z.JBRBM=:dp_jbr");
        q.params.append({QStringLiteral("dp_jbr"), f.staff.handler});
    }
    if (!f.staff.maker.isEmpty()) {
        c += QStringLiteral(" and Z.ZDR=:dp_zdr");
        q.params.append({QStringLiteral("dp_zdr"), f.staff.maker});
    }
    if (!f.staff.approver.isEmpty()) {
        c += QStringLiteral(" and Z.SHR=:dp_shr");
        q.params.append({QStringLiteral("dp_shr"), f.staff.approver});
    }
    if (!f.category.isEmpty() && f.category != QStringLiteral("%")) {
        const db::TextCondition lb = db::MatchCodePrefix(d, db::Name("Y.LB"), QStringLiteral("dp_lb"), f.category);
        c += QStringLiteral(" and ") + lb.sql;
        q.params.append({lb.param, lb.value});
    }
    if (!f.marketingClass.isEmpty()) {
        c += QStringLiteral(" and Y.YXFL=:dp_yxfl");
        q.params.append({QStringLiteral("dp_yxfl"), f.marketingClass});
    }
    c += lacksAllMedicines(dm);
    QString outer;
    if (!f.filterText.isEmpty() && !f.filterItem.isEmpty()) {
        QStringList parts;
        int i = 0;
        for (const auto& [item, column] : kFilterColumns) {
            if (f.filterItem != QStringLiteral("全部") && f.filterItem != item)
                continue;
            const db::TextCondition m =
                db::MatchText(d, column.qualified(db::Name("X")), QStringLiteral("dp_flt%1").arg(i++), f.filterText);
            parts << m.sql;
            q.params.append({m.param, m.value});
        }
        if (!parts.isEmpty())
            outer = QStringLiteral(" where (") + parts.join(QStringLiteral(" or ")) + u')';
    }
    // The lines are summed per department and medicine code alone, the names joined to the sums:
    // grouping by every descriptive column made the server hash wide keys for each line.
    const QString sums = QStringLiteral(
                             "select Z.BMBM as BMBM, M.YPBM as YPBM, sum(M.SL) as XSSL, sum(M.JE) as XSJE, "
                             "sum(M.XSCB) as XSCB, sum(M.XSML) as XSML from XSD_ZB Z, XSD_MX M, BM_YP Y where %1 "
                             "group by Z.BMBM, M.YPBM")
                             .arg(c);
    if (outer.isEmpty()) {
        // Counted over the sums in key order before the medicines' names are joined: the first
        // page then looks up the names of its own rows alone, not of every row before the count.
        // The sums come from rows joined with the medicines already, so the join keeps every one.
        q.select = QStringLiteral(
                       "select S.BMBM as BMBM, S.BMMC as BMMC, S.YPBM as YPBM, Y.TM as YPTM, Y.MC as YPMC, Y.JP as YPJP, "
                       "Y.GG as YPGG, Y.JXMC as JXMC, Y.CDMC as CDMC, Y.SCCJ as SCCJ, Y.JLDW as JLDW, S.XSSL as XSSL, "
                       "S.XSJE as XSJE, S.XSCB as XSCB, S.XSML as XSML, S.N as DP_N from (select G.BMBM as BMBM, "
                       "B.MC as BMMC, G.YPBM as YPBM, G.XSSL as XSSL, G.XSJE as XSJE, G.XSCB as XSCB, G.XSML as XSML, "
                       "count(*) over () as N from (%1) G, BM_BM B where G.BMBM=B.BM order by G.BMBM, G.YPBM) S, "
                       "BM_YP Y where S.YPBM=Y.BM")
                       .arg(sums);
        q.countField = QStringLiteral("DP_N");
    } else {
        q.select = QStringLiteral(
                       "select X.* from (select B.BM as BMBM, B.MC as BMMC, Y.BM as YPBM, Y.TM as YPTM, Y.MC as YPMC, "
                       "Y.JP as YPJP, Y.GG as YPGG, Y.JXMC as JXMC, Y.CDMC as CDMC, Y.SCCJ as SCCJ, Y.JLDW as JLDW, "
                       "S.XSSL, S.XSJE, S.XSCB, S.XSML from (%1) S, BM_BM B, BM_YP Y where S.BMBM=B.BM and S.YPBM=Y.BM) X%2")
                       .arg(sums, outer);
    }
    q.keys = {db::Name("BMBM"), db::Name("YPBM")};
    // The count comes with the first page (one pass over the period's lines), and the stock of
    // the shown rows alone is read per page: a lookup for every row would run before the count.
    q.countWithFirstPage = true;
    q.inMemoryPlans = true;
    db::Connection* connection = &dm.MainConnection;
    q.completePage = [priceDecimals, connection](ResultPage& page) {
        auto at = [&page](const char* field) {
            for (int i = 0; i < page.fields.size(); ++i)
                if (page.fields[i].compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        const int sl = at("XSSL"), je = at("XSJE"), bm = at("BMBM"), yp = at("YPBM");
        QHash<QPair<QString, QString>, QVariant> stock;
        if (!page.rows.isEmpty() && bm >= 0 && yp >= 0) {
            QStringList pairs;
            QList<QPair<QString, QVariant>> params;
            for (int r = 0; r < page.rows.size(); ++r) {
                pairs << QStringLiteral("(K.BMBM=:kb%1 and K.YPBM=:ky%1)").arg(r);
                params.append({QStringLiteral("kb%1").arg(r), page.rows[r].value(bm)});
                params.append({QStringLiteral("ky%1").arg(r), page.rows[r].value(yp)});
            }
            db::Query k(*connection, QStringLiteral("select K.BMBM, K.YPBM, sum(K.KYSL) from KC_KCDTB K where ") +
                                         pairs.join(QStringLiteral(" or ")) + QStringLiteral(" group by K.BMBM, K.YPBM"));
            for (const auto& [name, value] : params)
                k.bind(name, value);
            k.exec();
            while (k.next())
                stock.insert({k.value(0).toString(), k.value(1).toString()}, k.value(2));
        }
        page.fields << QStringLiteral("KCSL") << QStringLiteral("XSDJ");
        for (QVariantList& row : page.rows) {
            const double quantity = sl >= 0 ? row.value(sl).toDouble() : 0;
            row << stock.value({row.value(bm).toString(), row.value(yp).toString()});
            row << (quantity > 0 ? QVariant(RoundShown(row.value(je).toDouble() / quantity, priceDecimals)) : QVariant());
        }
    };
    return q;
}

QList<Store> SummaryStores(TFormDM& dm)
{
    const SqlFilter permitted = GetDepartmentFilterSql(dm, db::Name("BM"), QStringLiteral("and"), QStringLiteral("md"));
    db::Query q(dm.MainConnection,
                QStringLiteral("select BM, MC from BM_BM where FL='*' and QY_FLAG='T'") + permitted.sql + QStringLiteral(" order by BM"));
    permitted.bindTo(q);
    q.exec();
    QList<Store> out;
    while (q.next())
        out << Store{q.value(0).toString(), q.value(1).toString()};
    return out;
}

QList<ResultColumn> StoreSummaryColumns(const QList<Store>& stores)
{
    QList<ResultColumn> out{text("BM", QStringLiteral("药品编码"), 78),
                            text("TM", QStringLiteral("药品条码"), 78),
                            text("MC", QStringLiteral("药品名称"), 120),
                            text("GG", QStringLiteral("规格"), 60),
                            text("JXMC", QStringLiteral("剂型"), 60),
                            text("CDMC", QStringLiteral("产地"), 60),
                            text("SCCJ", QStringLiteral("生产厂家"), 120),
                            text("LBMC", QStringLiteral("商品分类"), 120),
                            text("JLDW", QStringLiteral("单位"), 24),
                            text("YXFL", QStringLiteral("营销分类"), 24),
                            number("PFJ", QStringLiteral("批发价"), -1, false, 60),
                            number("LSJ", QStringLiteral("零售价"), -1, false, 60),
                            number("HYJ", QStringLiteral("会员价"), -1, false, 60),
                            number("JHJ", QStringLiteral("进货价"), -1, true, 60),
                            number("KCHJ", QStringLiteral("库存合计"), -1, false, 60),
                            number("XSHJ", QStringLiteral("销售合计"), -1, false, 60)};
    for (const Store& s : stores) {
        out << MakeResultColumn(QStringLiteral("KC") + s.code, QStringLiteral("numeric"), s.name + QStringLiteral("|库存"), -1, 60);
        out << MakeResultColumn(QStringLiteral("XS") + s.code, QStringLiteral("numeric"), s.name + QStringLiteral("|销售"), -1, 60);
    }
    return out;
}

namespace {

// The medicine columns a title click sorts by in the medicines' statement.
QString medicineOrder(const QString& field)
{
    static const QStringList medicine{QStringLiteral("BM"), QStringLiteral("TM"), QStringLiteral("MC"), QStringLiteral("GG"),
                                      QStringLiteral("JXMC"), QStringLiteral("CDMC"), QStringLiteral("SCCJ"),
                                      QStringLiteral("JLDW"), QStringLiteral("YXFL"), QStringLiteral("PFJ"),
                                      QStringLiteral("LSJ"), QStringLiteral("HYJ")};
    if (field == QStringLiteral("LBMC"))
        return QStringLiteral("L.MC");
    if (medicine.contains(field))
        return QStringLiteral("Y.") + field;
    if (field == QStringLiteral("JHJ"))
        return QStringLiteral("Y.JJ");
    return {};
}

// The store cell a title click sorts by: 0 KCHJ, 1 XSHJ, then 2 + the cell (KC and XS of store i
// at 2i and 2i+1); -1: none of them.
int cellOrder(const QList<Store>& stores, const QString& field)
{
    if (field == QStringLiteral("KCHJ"))
        return 0;
    if (field == QStringLiteral("XSHJ"))
        return 1;
    for (int i = 0; i < stores.size(); ++i) {
        if (field == QStringLiteral("KC") + stores[i].code)
            return 2 + 2 * i;
        if (field == QStringLiteral("XS") + stores[i].code)
            return 3 + 2 * i;
    }
    return -1;
}

// The medicine filters over Y, their placeholders under prefix.
SqlFilter medicineFilter(TFormDM& dm, const StoreSummaryFilters& f, const QString& prefix)
{
    const db::Dialect& d = dm.MainConnection.dialect();
    SqlFilter out;
    const std::pair<const QString*, db::Name> parts[] = {{&f.code, db::Name("Y.BM")}, {&f.barcode, db::Name("Y.TM")},
                                                         {&f.name, db::Name("Y.MC")}, {&f.initials, db::Name("Y.JP")},
                                                         {&f.manufacturer, db::Name("Y.SCCJ")}};
    int i = 0;
    for (const auto& [value, column] : parts) {
        ++i;
        if (value->isEmpty())
            continue;
        const db::TextCondition m = db::MatchText(d, column, prefix + QString::number(i), *value);
        out.sql += QStringLiteral(" and ") + m.sql;
        out.params.append({m.param, m.value});
    }
    out.sql += lacksAllMedicines(dm);
    return out;
}

}  // namespace

bool StoreSummarySorts(const QList<Store>& stores, const QString& field)
{
    return !medicineOrder(field).isEmpty() || cellOrder(stores, field) >= 0;
}

void ReadStoreSummary(TFormDM& dm, const QList<Store>& stores, const StoreSummaryFilters& f, ResultTable& out)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    const SqlFilter salesMedicines = medicineFilter(dm, f, QStringLiteral("hzs"));
    const SqlFilter stockMedicines = medicineFilter(dm, f, QStringLiteral("hzk"));
    const SqlFilter listedMedicines = medicineFilter(dm, f, QStringLiteral("hzy"));
    const SqlFilter period = SqlDateRange(f.from, f.to, QStringLiteral("hz_rq"));
    // Only the rows of the stores shown, unless every store is (the administrator's).
    QString salesWithin, stockWithin;
    QList<QPair<QString, QVariant>> salesParams = period.params + salesMedicines.params, stockParams = stockMedicines.params;
    if (!dm.IsAdmin()) {
        QStringList sales, stock;
        for (int i = 0; i < stores.size(); ++i) {
            const db::TextCondition s = db::MatchCodePrefix(d, db::Name("Z.BMBM"), QStringLiteral("hzws%1").arg(i), stores[i].code);
            const db::TextCondition k = db::MatchCodePrefix(d, db::Name("K.BMBM"), QStringLiteral("hzwk%1").arg(i), stores[i].code);
            sales << s.sql;
            stock << k.sql;
            salesParams.append({s.param, s.value});
            stockParams.append({k.param, k.value});
        }
        salesWithin = sales.isEmpty() ? QStringLiteral(" and 1=0") : QStringLiteral(" and (") + sales.join(QStringLiteral(" or ")) + u')';
        stockWithin = stock.isEmpty() ? QStringLiteral(" and 1=0") : QStringLiteral(" and (") + stock.join(QStringLiteral(" or ")) + u')';
    }
    // Each part is summed per medicine and department in SQL and put into its store cells here:
    // pivoted in SQL, every one of the few hundred thousand sums went through an aggregate per
    // store column (twenty stores: 0.4 s for the stock alone), and the medicines' rows were
    // planned as a few hundred and looked up one by one. The medicines are joined in the parts
    // only for their filters.
    const bool filtered = !salesMedicines.sql.isEmpty();
    const QString salesSql = QStringLiteral("select M.YPBM, Z.BMBM, sum(M.SL) from XSD_ZB Z, XSD_MX M") +
                             (filtered ? QStringLiteral(", BM_YP Y") : QString()) + QStringLiteral(" where Z.ID=M.ID") +
                             (filtered ? QStringLiteral(" and M.YPBM=Y.BM") : QString()) +
                             QStringLiteral(" and Z.SH='T' and Z.RQ between ") + period.sql + salesMedicines.sql + salesWithin +
                             QStringLiteral(" group by M.YPBM, Z.BMBM");
    const QString stockFrom = QStringLiteral("select K.YPBM, K.BMBM, sum(K.KCSL) from KC_KCDTB K") +
                              (filtered ? QStringLiteral(", BM_YP Y where K.YPBM=Y.BM") : QStringLiteral(" where 1=1")) +
                              stockMedicines.sql + stockWithin;
    const QString stockGroup = QStringLiteral(" group by K.YPBM, K.BMBM");

    // The medicines of a listed category, in the order asked for or by code (a sort by a store
    // cell or a total orders them afterwards, ties by code), read beside the parts below.
    const QString byMedicine = medicineOrder(f.sortField);
    const int byCell = byMedicine.isEmpty() ? cellOrder(stores, f.sortField) : -1;
    const QString direction = f.descending ? QStringLiteral(" desc") : QStringLiteral(" asc");
    QString order = QStringLiteral(" order by Y.BM");
    if (!byMedicine.isEmpty())
        order = QStringLiteral(" order by ") + byMedicine + direction +
                (byMedicine == QStringLiteral("Y.BM") ? QString() : QStringLiteral(", Y.BM"));
    std::vector<bool> numeric;
    for (const ResultColumn& col : out.columns())
        numeric.push_back(col.type == QStringLiteral("numeric"));
    const QString listedSql = QStringLiteral("select Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, L.MC as LBMC, Y.JLDW, Y.YXFL, "
                                             "Y.PFJ, Y.LSJ, Y.HYJ, Y.JJ as JHJ from BM_YP Y, BM_YPLB L where Y.LB=L.BM") +
                              listedMedicines.sql + order;
    db::ReadAside<std::vector<Listed>> listedRead(c, [listedSql, listedMedicines, numeric](db::Connection& on) {
        std::vector<Listed> out;
        db::Query q(on, listedSql);
        listedMedicines.bindTo(q);
        q.exec();
        QByteArray spare;
        while (q.next()) {
            const QByteArray code = summaryCode(q, 0, spare);
            Listed l{QByteArray(code.constData(), code.size()), {}, -1};
            l.medicine.reserve(kMedicineColumns);
            for (int i = 0; i < kMedicineColumns; ++i) {
                if (i < int(numeric.size()) && numeric[size_t(i)]) {
                    const double n = summaryNumber(q, i);
                    l.medicine << (n == 0 ? QVariant() : QVariant(n));
                } else {
                    l.medicine << summaryText(q, i);
                }
            }
            out.push_back(std::move(l));
        }
        return out;
    });

    // Each part is read into medicines of its own, in the order its rows name them, and joined
    // into one set of cells by code afterwards.
    const auto readPart = [stores](db::Connection& on, const QString& sql, const QList<QPair<QString, QVariant>>& params,
                                   int kind) {
        SummaryPart part;
        // Planned for the period (kept prepared, a part would be planned once for any dates from
        // its sixth run) and for a set in memory: a month's headers by INDEX_XSD_ZB_RQSUMS, then
        // their lines by INDEX_XSD_MX_SUMS, read in parallel and summed once; the stock from
        // INDEX_KC_KCDTB_YPBM, in medicine order.
        report::InMemoryPlans plans(on);
        std::optional<GatheredRows> gathered;
        if (kind == 1)
            gathered.emplace(on);
        db::Query q(on, sql);
        for (const auto& [name, value] : params)
            q.bind(name, value);
        q.exec();
        // A department's stores: each store whose code its own begins with (a store counts itself
        // and the departments below it, and one below two nested stores counts in both).
        QHash<QByteArray, std::vector<int>> storesOf;
        const auto storesOfDepartment = [&](const QByteArray& department) -> const std::vector<int>& {
            auto at = storesOf.find(department);
            if (at == storesOf.end()) {
                const QString code = QString::fromUtf8(department);
                std::vector<int> in;
                for (int i = 0; i < stores.size(); ++i)
                    if (code.startsWith(stores[i].code))
                        in.push_back(i);
                at = storesOf.insert(QByteArray(department.constData(), department.size()), in);
            }
            return *at;
        };
        // The stock comes by medicine: its rows mostly name the medicine of the row before.
        QByteArray lastMedicine, spareMedicine, spareDepartment;
        int last = -1;
        while (q.next()) {
            const QByteArray medicine = summaryCode(q, 0, spareMedicine);
            if (last < 0 || medicine != lastMedicine) {
                auto at = part.at.find(medicine);
                if (at == part.at.end()) {
                    at = part.at.insert(QByteArray(medicine.constData(), medicine.size()), int(part.cells.size()));
                    part.cells.emplace_back();
                    part.codes.push_back(at.key());
                }
                last = *at;
                lastMedicine = at.key();
            }
            const std::vector<int>& in = storesOfDepartment(summaryCode(q, 1, spareDepartment));
            if (!in.empty())
                part.cells[size_t(last)].add(in, kind, summaryNumber(q, 2));
        }
        return part;
    };
    const auto stockReader = [&](const QString& range, const QList<QPair<QString, QVariant>>& rangeParams) {
        return [readPart, sql = stockFrom + range + stockGroup, params = stockParams + rangeParams](db::Connection& on) {
            return readPart(on, sql, params, 0);
        };
    };
    // On PostgreSQL the stock (a chain's two million rows) is read in medicine ranges side by side,
    // each on a connection of its own, while the sales are read here.
    std::vector<std::unique_ptr<db::ReadAside<SummaryPart>>> stockParts;
    const QStringList bounds = c.kind() == db::Kind::PostgreSQL && c.transactionDepth() == 0 ? stockBounds(c) : QStringList();
    for (int i = 0; i <= bounds.size(); ++i) {
        QString range;
        QList<QPair<QString, QVariant>> rangeParams;
        if (i > 0) {
            range += QStringLiteral(" and K.YPBM>=:hzr_lo");
            rangeParams.append({QStringLiteral("hzr_lo"), bounds[i - 1]});
        }
        if (i < bounds.size()) {
            range += QStringLiteral(" and K.YPBM<:hzr_hi");
            rangeParams.append({QStringLiteral("hzr_hi"), bounds[i]});
        }
        stockParts.emplace_back(new db::ReadAside<SummaryPart>(c, stockReader(range, rangeParams)));
    }
    SummaryPart salesPart = readPart(c, salesSql, salesParams, 1);

    // A medicine's place in cells by its code.
    QHash<QByteArray, int> medicineAt;
    std::vector<SummaryCells> cells;
    const auto join = [&](SummaryPart&& part) {
        if (cells.empty()) {
            medicineAt = std::move(part.at);
            cells = std::move(part.cells);
            return;
        }
        medicineAt.reserve(medicineAt.size() + part.at.size());
        for (size_t i = 0; i < part.cells.size(); ++i) {
            const auto at = medicineAt.constFind(part.codes[i]);
            if (at == medicineAt.cend()) {
                medicineAt.insert(part.codes[i], int(cells.size()));
                cells.push_back(std::move(part.cells[i]));
            } else {
                cells[size_t(*at)].merge(part.cells[i]);
            }
        }
    };
    // The sales first, while the stock's ranges are still being read.
    join(std::move(salesPart));
    for (const std::unique_ptr<db::ReadAside<SummaryPart>>& p : stockParts)
        join(p->take());

    std::vector<Listed> listed = listedRead.take();
    // Most store cells are empty: a 0 is shown as none.
    const auto shown = [](double n) { return n == 0 ? QVariant() : QVariant(n); };
    // Straight into the rows, each cell at its column's place: the table's own appending copies
    // every one of the 56 cells twice more per row to format dates, and these columns hold none.
    RowSet& rows = out.rows();
    std::vector<int> at;  // the rows' place of each listed cell: BM … JHJ, KCHJ, XSHJ, the store cells
    for (const ResultColumn& col : out.columns())
        at.push_back(rows.columnIndex(col.field));
    QVector<QVariant> row(rows.columns().size());  // emptied again by each row's appending
    const auto put = [&](size_t cell, QVariant v) {
        if (cell < at.size() && at[cell] >= 0 && v.isValid())
            row[at[cell]] = std::move(v);
    };
    const auto append = [&](Listed& l) {
        for (int i = 0; i < kMedicineColumns && i < l.medicine.size(); ++i)
            put(size_t(i), std::move(l.medicine[i]));
        const SummaryCells& m = cells[size_t(l.cells)];
        put(kMedicineColumns, shown(m.sums[0]));
        put(kMedicineColumns + 1, shown(m.sums[1]));
        for (const auto& [slot, v] : m.values)
            put(size_t(kMedicineColumns + 2 + slot), shown(v));
        rows.AppendValuesFrom(row);
    };
    for (Listed& l : listed) {
        const auto found = medicineAt.constFind(l.code);
        l.cells = found == medicineAt.cend() ? -1 : *found;
    }
    std::erase_if(listed, [](const Listed& l) { return l.cells < 0; });
    if (byCell >= 0) {
        const auto key = [&](const Listed& l) {
            const SummaryCells& m = cells[size_t(l.cells)];
            if (byCell < 2)
                return m.sums[byCell];
            for (const auto& [slot, v] : m.values)
                if (slot == byCell - 2)
                    return v;
            return 0.0;
        };
        std::stable_sort(listed.begin(), listed.end(), [&](const Listed& a, const Listed& b) {
            return f.descending ? key(b) < key(a) : key(a) < key(b);
        });
    }
    for (Listed& l : listed)
        append(l);
}

}  // namespace sales
