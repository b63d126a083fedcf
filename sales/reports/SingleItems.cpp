#include "SingleItems.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"  // SqlDateRange
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QHash>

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
    q.select = QStringLiteral(
                   "select X.* from (select B.BM as BMBM, B.MC as BMMC, Y.BM as YPBM, Y.TM as YPTM, Y.MC as YPMC, "
                   "Y.JP as YPJP, Y.GG as YPGG, Y.JXMC as JXMC, Y.CDMC as CDMC, Y.SCCJ as SCCJ, Y.JLDW as JLDW, S.XSSL, "
                   "S.XSJE, S.XSCB, S.XSML from (select Z.BMBM as BMBM, M.YPBM as YPBM, sum(M.SL) as XSSL, "
                   "sum(M.JE) as XSJE, sum(M.XSCB) as XSCB, sum(M.XSML) as XSML from XSD_ZB Z, XSD_MX M, BM_YP Y "
                   "where %1 group by Z.BMBM, M.YPBM) S, BM_BM B, BM_YP Y where S.BMBM=B.BM and S.YPBM=Y.BM) X%2")
                   .arg(c, outer);
    q.keys = {db::Name("BMBM"), db::Name("YPBM")};
    // The count comes with the first page (one pass over the period's lines), and the stock of
    // the shown rows alone is read per page: a lookup for every row would run before the count.
    q.countWithFirstPage = true;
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

// The result's field to the statement's column it sorts by; empty: not sortable.
QString orderColumn(const QList<Store>& stores, const QString& field)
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
    if (field == QStringLiteral("KCHJ") || field == QStringLiteral("XSHJ"))
        return field;
    for (int i = 0; i < stores.size(); ++i) {
        if (field == QStringLiteral("KC") + stores[i].code)
            return QStringLiteral("KC_%1").arg(i);
        if (field == QStringLiteral("XS") + stores[i].code)
            return QStringLiteral("XS_%1").arg(i);
    }
    return {};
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

bool StoreSummarySorts(const QList<Store>& stores, const QString& field) { return !orderColumn(stores, field).isEmpty(); }

void ReadStoreSummary(TFormDM& dm, const QList<Store>& stores, const StoreSummaryFilters& f, ResultTable& out)
{
    db::Connection& c = dm.MainConnection;
    const db::Dialect& d = c.dialect();
    QList<QPair<QString, QVariant>> params;
    const SqlFilter salesMedicines = medicineFilter(dm, f, QStringLiteral("hzs"));
    const SqlFilter stockMedicines = medicineFilter(dm, f, QStringLiteral("hzk"));
    const SqlFilter period = SqlDateRange(f.from, f.to, QStringLiteral("hz_rq"));
    params += period.params;
    params += salesMedicines.params;
    params += stockMedicines.params;
    // Only the rows of the stores shown, unless every store is (the administrator's).
    QString salesWithin, stockWithin;
    if (!dm.IsAdmin()) {
        QStringList sales, stock;
        for (int i = 0; i < stores.size(); ++i) {
            const db::TextCondition s = db::MatchCodePrefix(d, db::Name("Z.BMBM"), QStringLiteral("hzws%1").arg(i), stores[i].code);
            const db::TextCondition k = db::MatchCodePrefix(d, db::Name("K.BMBM"), QStringLiteral("hzwk%1").arg(i), stores[i].code);
            sales << s.sql;
            stock << k.sql;
            params.append({s.param, s.value});
            params.append({k.param, k.value});
        }
        salesWithin = sales.isEmpty() ? QStringLiteral(" and 1=0") : QStringLiteral(" and (") + sales.join(QStringLiteral(" or ")) + u')';
        stockWithin = stock.isEmpty() ? QStringLiteral(" and 1=0") : QStringLiteral(" and (") + stock.join(QStringLiteral(" or ")) + u')';
    }
    // Stores whose codes have one length are never below one another: a department is then in
    // one store at most, found by one join on its code's first characters. Otherwise each store
    // tests every department.
    bool oneLength = true;
    for (const Store& st : stores)
        oneLength = oneLength && st.code.size() == stores.first().code.size() && !st.code.isEmpty();
    // The store sums of one part (sales "XS" or stock "KC") over its rows A summed per medicine
    // and department; its placeholders under its own prefix.
    const auto pivot = [&](const QString& kind, const QString& prefix) {
        QString sums, join;
        QStringList storeRows;
        for (int i = 0; i < stores.size(); ++i) {
            const QString name = prefix + QString::number(i);
            params.append({name, stores[i].code});
            if (oneLength) {
                storeRows << QStringLiteral("select :%1 as CODE, %2 as I").arg(name).arg(i);
                sums += QStringLiteral(", sum(case when S.I=%1 then A.%2 else 0 end) as %2_%1").arg(i).arg(kind);
            } else {
                // The department's code begins with the store's: its first characters equal to
                // the code. The length is a number from here.
                sums += QStringLiteral(", sum(case when substr(A.BMBM,1,%1)=:%2 then A.%3 else 0 end) as %3_%4")
                            .arg(stores[i].code.size())
                            .arg(name, kind)
                            .arg(i);
            }
        }
        if (oneLength && !stores.isEmpty())
            join = QStringLiteral(" left join (") + storeRows.join(QStringLiteral(" union all ")) +
                   QStringLiteral(") S on substr(A.BMBM,1,%1)=S.CODE").arg(stores.first().code.size());
        return std::pair{sums, join};
    };
    const auto [salesSums, salesJoin] = pivot(QStringLiteral("XS"), QStringLiteral("hzsx"));
    const auto [stockSums, stockJoin] = pivot(QStringLiteral("KC"), QStringLiteral("hzsk"));
    QString storeColumns;
    QStringList kc, xs;
    for (int i = 0; i < stores.size(); ++i) {
        kc << QStringLiteral("coalesce(K.KC_%1,0)").arg(i);
        xs << QStringLiteral("coalesce(X.XS_%1,0)").arg(i);
        storeColumns += QStringLiteral(", %1 as KC_%3, %2 as XS_%3").arg(kc.last(), xs.last()).arg(i);
    }
    // Each part summed per medicine and department, then pivoted per medicine on its own, and the
    // two joined: one aggregate over the union of both would be planned for a few hundred
    // medicines and spill. The medicines are joined in the parts only for their filters.
    const bool filtered = !salesMedicines.sql.isEmpty();
    QString sql = QStringLiteral("with X as (select A.YPBM as YPBM") + salesSums +
                  QStringLiteral(" from (select M.YPBM as YPBM, Z.BMBM as BMBM, sum(M.SL) as XS from XSD_ZB Z, XSD_MX M") +
                  (filtered ? QStringLiteral(", BM_YP Y") : QString()) + QStringLiteral(" where Z.ID=M.ID") +
                  (filtered ? QStringLiteral(" and M.YPBM=Y.BM") : QString()) + QStringLiteral(" and Z.SH='T' and Z.RQ between ") +
                  period.sql + salesMedicines.sql + salesWithin + QStringLiteral(" group by M.YPBM, Z.BMBM) A") + salesJoin +
                  QStringLiteral(" group by A.YPBM), K as (select A.YPBM as YPBM") + stockSums +
                  QStringLiteral(" from (select K.YPBM as YPBM, K.BMBM as BMBM, sum(K.KCSL) as KC from KC_KCDTB K") +
                  (filtered ? QStringLiteral(", BM_YP Y where K.YPBM=Y.BM") : QStringLiteral(" where 1=1")) +
                  stockMedicines.sql + stockWithin + QStringLiteral(" group by K.YPBM, K.BMBM) A") + stockJoin +
                  QStringLiteral(" group by A.YPBM) select Y.BM, Y.TM, Y.MC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, L.MC as LBMC, "
                                 "Y.JLDW, Y.YXFL, Y.PFJ, Y.LSJ, Y.HYJ, Y.JJ as JHJ, ") +
                  (kc.isEmpty() ? QStringLiteral("0") : kc.join(u'+')) + QStringLiteral(" as KCHJ, ") +
                  (xs.isEmpty() ? QStringLiteral("0") : xs.join(u'+')) + QStringLiteral(" as XSHJ") + storeColumns +
                  QStringLiteral(" from X full join K on X.YPBM=K.YPBM, BM_YP Y, BM_YPLB L "
                                 "where coalesce(X.YPBM,K.YPBM)=Y.BM and Y.LB=L.BM");
    const QString order = orderColumn(stores, f.sortField);
    if (!order.isEmpty()) {
        sql += QStringLiteral(" order by ") + order + (f.descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
        if (order != QStringLiteral("Y.BM"))
            sql += QStringLiteral(", Y.BM");
    }
    db::Query q(c, sql);
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    // Every medicine with a stock row anywhere is a row, most of their store cells empty: the
    // columns' kinds are looked up once, and each number converted once.
    QStringList fields;
    std::vector<bool> numeric;
    for (const ResultColumn& col : out.columns()) {
        fields << col.field;
        numeric.push_back(col.type == QStringLiteral("numeric"));
    }
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            QVariant v = q.value(i);
            if (numeric[size_t(i)]) {
                const double n = v.isNull() ? 0 : v.toDouble();
                row << (n == 0 ? QVariant() : QVariant(n));
            } else {
                row << std::move(v);
            }
        }
        rows << std::move(row);
    }
    out.AppendRows(fields, rows);
}

}  // namespace sales
