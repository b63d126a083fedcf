/*
 * Each read builds its SQL in pieces beside a list of named parameters, runs it on the main
 * connection and appends the rows to the caller's ResultTable. The column functions describe the
 * fields those reads deliver, so the field names on both sides must agree. periodCondition decides
 * what belongs to the operator's shift for both the document and the medicine list. Handover
 * records and documents go straight from query to table, while medicines are gathered in memory
 * first because sales, returns and stock are merged there. No shift data is kept between calls;
 * operator, session date and connection come from the TFormDM passed in.
 */
#include "ShiftLists.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QMap>
#include <cmath>

namespace shift {

namespace {

using Params = QList<QPair<QString, QVariant>>;

ResultColumn col(const char* field, const char* type, const QString& title, int decimals = -1, int width = 80)
{
    ResultColumn c;
    c.field = QLatin1String(field);
    c.type = QLatin1String(type);
    c.title = title;
    c.decimals = decimals;
    c.width = width;
    return c;
}

// The shift of the operator: " and <alias>SHR=:shr" after the period (open, or the session day).
QString periodCondition(TFormDM& dm, Period period, const QString& alias, Params& params)
{
    // The text begins with " and", so the statement it is added to must already have a where
    // clause. The alias carries its own dot ("Z.") and is empty for a query on a single table.
    QString sql;
    if (period == Period::Open) {
        // The brackets confine the or. Without them the surrounding ands would bind tighter, and a
        // row could pass on one half without meeting the approver condition.
        sql = QStringLiteral(" and (") + alias + QStringLiteral("ID_JBD is null or ") + alias + QStringLiteral("ID_JBD=:empty)");
        params.append({QStringLiteral("empty"), QString()});
    } else {
        // Both ends are the session date, so one day is covered. ID_JBD is not tested here:
        // documents a handover has already stamped stay in this list.
        const SqlFilter day = SqlDateRange(dm.SessionDate, dm.SessionDate, QStringLiteral("day"));
        sql = QStringLiteral(" and ") + alias + QStringLiteral("RQ between ") + day.sql;
        params.append(day.params);
    }
    // The approver is compared by the operator's name, not by a code; SH must also be "T" for the
    // document to count.
    sql += QStringLiteral(" and ") + alias + QStringLiteral("SHR=:shr and ") + alias + QStringLiteral("SH=:sh");
    params.append({QStringLiteral("shr"), dm.OperatorName});
    params.append({QStringLiteral("sh"), QStringLiteral("T")});
    return sql;
}

// Binds by name, so the pieces of one statement must not use the same parameter name for different
// values.
void bindAll(db::Query& q, const Params& params)
{
    for (const auto& p : params)
        q.bind(p.first, p.second);
}

QVariant blankZero(double v)
{
    return std::abs(v) < 0.00005 ? QVariant() : QVariant(v);
}

}  // namespace

QList<ResultColumn> HandoverRecordColumns()
{
    QList<ResultColumn> c{
        col("ID", "varchar", QStringLiteral("单据编号"), -1, 110),
        col("SJ", "datetime", QStringLiteral("交班时间"), -1, 140),
        col("JBR", "varchar", QStringLiteral("交班人")),
        col("GBR", "varchar", QStringLiteral("接班人")),
        col("SL1", "int", QStringLiteral("销售出库单|数量"), 0, 48),
        col("XJ1", "numeric", QStringLiteral("销售出库单|收现金"), 2, 80),
        col("SL2", "int", QStringLiteral("销售退货单|数量"), 0, 48),
        col("XJ2", "numeric", QStringLiteral("销售退货单|退现金"), 2, 80),
        col("SL3", "int", QStringLiteral("会员充值单|数量"), 0, 48),
        col("XJ3", "numeric", QStringLiteral("会员充值单|充现金"), 2, 80),
        col("CSJE", "numeric", QStringLiteral("初始现金"), 2, 80),
        col("YYJE", "numeric", QStringLiteral("营业现金"), 2, 80),
        col("QXJE", "numeric", QStringLiteral("现金合计"), 2, 80),
        col("BBYE", "numeric", QStringLiteral("留存现金"), 2, 80),
        col("BZ", "varchar", QStringLiteral("备注"), -1, 160),
    };
    // Index 9 is XJ3, the cash of top-ups. The index is positional: a column inserted above it
    // would make this line hide a different one.
    c[9].shown = false;
    return c;
}

void ReadHandoverRecords(TFormDM& dm, ResultTable& out, const QDate& from, const QDate& to, const QString& dept)
{
    const SqlFilter range = SqlDateRange(from, to, QStringLiteral("rq"));
    QString sql = QStringLiteral("select * from JBD_ZB where RQ between ") + range.sql;
    Params params = range.params;
    // An empty department counts like "%": the operator's department filter applies instead of a
    // code prefix.
    if (dept.isEmpty() || dept == QLatin1String("%")) {
        const SqlFilter depts = GetDepartmentFilterSql(dm, db::Name("BMBM"), QStringLiteral("and"));
        sql += depts.sql;
        params.append(depts.params);
    } else {
        const db::TextCondition d =
            db::MatchCodePrefix(dm.MainConnection.dialect(), db::Name("BMBM"), QStringLiteral("bm"), dept);
        sql += QStringLiteral(" and ") + d.sql;
        params.append({d.param, d.value});
    }
    sql += QStringLiteral(" order by RQ,ID");
    db::Query q(dm.MainConnection, sql);
    bindAll(q, params);
    q.exec();
    out.AppendRows(q);
}

QList<ResultColumn> ShiftDocumentColumns()
{
    ResultColumn date = col("RQ", "varchar", QStringLiteral("单据日期"), -1, 140);
    date.dateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return {date,
            col("ID", "varchar", QStringLiteral("单据编号"), -1, 110),
            col("ZY", "varchar", QStringLiteral("摘要"), -1, 160),
            col("BMMC", "varchar", QStringLiteral("部门")),
            col("DWMC", "varchar", QStringLiteral("客户")),
            col("ZSL", "numeric", QStringLiteral("总数量"), 2),
            col("ZJE", "numeric", QStringLiteral("总金额"), 2),
            col("ZSE", "numeric", QStringLiteral("总税额"), 2),
            col("ZHJ", "numeric", QStringLiteral("总合计"), 2),
            col("TJE", "numeric", QStringLiteral("调减额"), 2),
            col("YJS", "numeric", QStringLiteral("应结算"), 2),
            col("XJS", "numeric", QStringLiteral("本次现付"), 2),
            col("EJS", "numeric", QStringLiteral("已结算"), 2),
            col("WJS", "numeric", QStringLiteral("未结算"), 2),
            col("ZZK", "numeric", QStringLiteral("总折扣"), 2),
            col("JE", "numeric", QStringLiteral("充值金额"), 2),
            col("ZS", "numeric", QStringLiteral("赠送金额"), 2),
            col("HJ", "numeric", QStringLiteral("合计"), 2),
            col("JSFSMC", "varchar", QStringLiteral("结算方式")),
            col("JBRMC", "varchar", QStringLiteral("营业员")),
            col("ZDR", "varchar", QStringLiteral("制单人")),
            col("SHR", "varchar", QStringLiteral("审核人")),
            col("ZDZK", "numeric", QStringLiteral("整单折扣"), -1, 60),
            col("SKQZ", "datetime", QStringLiteral("收款期至")),
            col("FKQZ", "datetime", QStringLiteral("付款期至")),
            col("BZ", "varchar", QStringLiteral("备注"), -1, 160)};
}

// Top-ups work from a list of what is shown, sales and returns from a list of what is not. A
// column newly added to ShiftDocumentColumns therefore appears for sales and returns at once, but
// for top-ups only after its field is entered in topUps.
bool ShiftDocumentShows(int kind, const QString& field)
{
    static const QStringList topUpOnly{QStringLiteral("JE"), QStringLiteral("ZS"), QStringLiteral("HJ")};
    static const QStringList topUps{QStringLiteral("RQ"),     QStringLiteral("ID"),    QStringLiteral("ZY"),
                                    QStringLiteral("BMMC"),   QStringLiteral("DWMC"),  QStringLiteral("JE"),
                                    QStringLiteral("ZS"),     QStringLiteral("HJ"),    QStringLiteral("JSFSMC"),
                                    QStringLiteral("JBRMC"),  QStringLiteral("ZDR"),   QStringLiteral("SHR"),
                                    QStringLiteral("BZ")};
    if (kind == 2)
        return topUps.contains(field, Qt::CaseInsensitive);
    if (topUpOnly.contains(field, Qt::CaseInsensitive))
        return false;
    if (field.compare(QLatin1String("SKQZ"), Qt::CaseInsensitive) == 0)
        return kind == 0;
    if (field.compare(QLatin1String("FKQZ"), Qt::CaseInsensitive) == 0)
        return kind == 1;
    return true;
}

QString ShiftDocumentTitle(int kind, const QString& field, const QString& title)
{
    if (kind == 2 && field.compare(QLatin1String("JBRMC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("经办人");
    return title;
}

void ReadShiftDocuments(TFormDM& dm, ResultTable& out, int kind, Period period, bool debtsOnly)
{
    // The order must follow the kind numbers, since kind is the index. The clamp keeps a number
    // outside 0 to 2 within the array: -1 reads XSD_ZB, 5 reads CZD_ZB.
    static const char* const tables[] = {"XSD_ZB", "XTD_ZB", "CZD_ZB"};
    Params params;
    // The "1=1" gives the optional conditions below a where clause to attach to, whichever of them
    // is present.
    QString sql = QStringLiteral("select * from ") + QLatin1String(tables[std::clamp(kind, 0, 2)]) + QStringLiteral(" where 1=1");
    if (debtsOnly && kind != 2)
        sql += QStringLiteral(" and WJS>0");
    sql += periodCondition(dm, period, QString(), params) + QStringLiteral(" order by RQ,ID");
    db::Query q(dm.MainConnection, sql);
    bindAll(q, params);
    q.exec();
    out.AppendRows(q);
}

QList<ResultColumn> ShiftMedicineColumns(bool seeStock)
{
    QList<ResultColumn> c{
        col("YPBM", "varchar", QStringLiteral("药品编码"), -1, 80),
        col("YPMC", "varchar", QStringLiteral("药品名称"), -1, 160),
        col("YPGG", "varchar", QStringLiteral("规格"), -1, 80),
        col("JXMC", "varchar", QStringLiteral("剂型")),
        col("SCCJ", "varchar", QStringLiteral("生产厂家"), -1, 160),
        col("JLDW", "varchar", QStringLiteral("单位")),
        col("XSSL", "numeric", QStringLiteral("销售|数量"), -1),
        col("XSJE", "numeric", QStringLiteral("销售|金额"), -1),
        col("THSL", "numeric", QStringLiteral("退货|数量"), -1),
        col("THJE", "numeric", QStringLiteral("退货|金额"), -1),
        col("SXSL", "numeric", QStringLiteral("实际销售|数量"), -1),
        col("SXJE", "numeric", QStringLiteral("实际销售|金额"), -1),
        col("XSCB", "numeric", QStringLiteral("实际销售|成本"), -1),
        col("XSML", "numeric", QStringLiteral("实际销售|毛利"), -1),
        col("XSMLL", "numeric", QStringLiteral("实际销售|毛利率(%)"), 2),
        col("KCSL", "numeric", QStringLiteral("库存数量"), -1),
    };
    // 12 to 14 are XSCB, XSML and XSMLL, and 15 below is KCSL. These positions must move along
    // when columns are added or reordered.
    for (int i = 12; i <= 14; ++i)
        c[i].cost = true;
    c[15].shown = seeStock;
    return c;
}

QVariant MarginRate(double margin, double netAmount)
{
    // Covers division by zero as well as a shift whose returns reach or exceed its sales, where a
    // percentage would mean nothing.
    if (netAmount <= 0)
        return {};
    // Margin 2 on net 3 gives 66.6667, raised to 66.6717 and cut to 66.67. The half unit is added
    // for losses as well, so -2 on 3 becomes -66.6617 and is cut to -66.66, not -66.67.
    const double rate = margin / netAmount * 100 + 0.005;
    // The tiny offset points away from zero, so a product that binary arithmetic leaves just short
    // of a whole number is not cut one unit too low.
    return std::trunc(rate * 100 + (rate >= 0 ? 1e-9 : -1e-9)) / 100;
}

void ReadShiftMedicines(TFormDM& dm, ResultTable& out, Period period, const QString& category)
{
    // Sold and returned quantities and amounts are kept apart, while cost and margin are already
    // net of returns. kcsl stays an invalid QVariant, shown as empty, until a stock figure is
    // found.
    struct Row {
        QVariantMap text;
        double xssl = 0, xsje = 0, thsl = 0, thje = 0, xscb = 0, xsml = 0;
        QVariant kcsl;
    };
    // The map's key order is what puts the medicines in code order; the grouped queries have no
    // order by.
    QMap<QString, Row> rows;
    Params params;
    // The "Z." ties the shift conditions to the document header within the three-table join.
    QString cond = periodCondition(dm, period, QStringLiteral("Z."), params);
    if (!category.isEmpty() && category != QLatin1String("%")) {
        const db::TextCondition lb =
            db::MatchCodePrefix(dm.MainConnection.dialect(), db::Name("Y.LB"), QStringLiteral("lb"), category);
        cond += QStringLiteral(" and ") + lb.sql;
        params.append({lb.param, lb.value});
    }
    if (CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"))) {
        // The null test is needed because in SQL a comparison with null is not true, so medicines
        // without a BJ would otherwise drop out.
        cond += QStringLiteral(" and (Y.BJ is null or Y.BJ<>:bj)");
        params.append({QStringLiteral("bj"), QStringLiteral("*")});
    }
    // Both passes use the same condition and parameters and differ only in the table prefix, so
    // each medicine's sales and returns are drawn from the same shift.
    for (const char* kind : {"XSD", "XTD"}) {
        const bool returns = qstrcmp(kind, "XTD") == 0;
        db::Query q(dm.MainConnection,
                    QStringLiteral("select Y.BM,Y.MC,Y.GG,Y.JXMC,Y.SCCJ,Y.JLDW,sum(M.SL),sum(M.JE),sum(M.XSCB),sum(M.XSML) "
                                   "from %1_ZB Z,%1_MX M,BM_YP Y where Z.ID=M.ID and M.YPBM=Y.BM")
                            .arg(QLatin1String(kind)) +
                        cond + QStringLiteral(" group by Y.BM,Y.MC,Y.GG,Y.JXMC,Y.SCCJ,Y.JLDW"));
        bindAll(q, params);
        q.exec();
        while (q.next()) {
            const QString code = q.value(0).toString();
            // Creates the row on first sight, whichever pass that is, so a medicine that was only
            // returned is listed too. The descriptive texts are filled once and the second pass
            // leaves them alone.
            Row& r = rows[code];
            if (r.text.isEmpty())
                r.text = {{QStringLiteral("YPBM"), code},          {QStringLiteral("YPMC"), q.value(1)},
                          {QStringLiteral("YPGG"), q.value(2)},    {QStringLiteral("JXMC"), q.value(3)},
                          {QStringLiteral("SCCJ"), q.value(4)},    {QStringLiteral("JLDW"), q.value(5)}};
            // Example: 10 sold for 100 (cost 60, margin 40) and 2 returned for 20 (cost 12, margin
            // 8) leave XSSL 10, THSL 2, cost 48 and margin 32. The net 8 and 80 are worked out
            // later in figures, which gives a rate of 40.
            if (returns) {
                r.thsl += q.value(6).toDouble();
                r.thje += q.value(7).toDouble();
                r.xscb -= q.value(8).toDouble();
                r.xsml -= q.value(9).toDouble();
            } else {
                r.xssl += q.value(6).toDouble();
                r.xsje += q.value(7).toDouble();
                r.xscb += q.value(8).toDouble();
                r.xsml += q.value(9).toDouble();
            }
        }
    }

    // Stock of the operator's stock department: a clinic section's is its parent's.
    QString stockSql = QStringLiteral("select YPBM,sum(KYSL) from KC_KCDTB");
    Params stockParams;
    // For the administrator no where clause is added, so the sum runs over all departments.
    if (!dm.IsAdmin()) {
        QString stockDept = dm.OperatorDept;
        db::Query d(dm.MainConnection, QStringLiteral("select CC,FL from BM_BM where BM=:bm"));
        d.bind(QStringLiteral("bm"), dm.OperatorDept).exec();
        // When the department has no BM_BM row or its CC is 0, the operator's own department stays
        // in use.
        if (d.next() && d.value(0).toInt() > 0)
            stockDept = d.value(1).toString();
        stockSql += QStringLiteral(" where BMBM=:bm");
        stockParams.append({QStringLiteral("bm"), stockDept});
    }
    stockSql += QStringLiteral(" group by YPBM having sum(KYSL)<>0");
    {
        db::Query s(dm.MainConnection, stockSql);
        bindAll(s, stockParams);
        s.exec();
        while (s.next()) {
            // Uses find, not the index operator, which would insert an empty row for every stocked
            // medicine the shift never touched.
            auto it = rows.find(s.value(0).toString());
            if (it != rows.end())
                it->kcsl = s.value(1).toDouble();
        }
    }

    double total[8] = {};
    // The positions here must match names below; positions 5 (net amount) and 7 (margin) are also
    // read directly for the rate.
    auto figures = [](const Row& r, double* f) {
        f[0] = r.xssl;
        f[1] = r.xsje;
        f[2] = r.thsl;
        f[3] = r.thje;
        f[4] = r.xssl - r.thsl;
        f[5] = r.xsje - r.thje;
        f[6] = r.xscb;
        f[7] = r.xsml;
    };
    static const char* const names[8] = {"XSSL", "XSJE", "THSL", "THJE", "SXSL", "SXJE", "XSCB", "XSML"};
    // Rows are held back because the totals row must be appended first, yet is known only after
    // the loop.
    QList<QVariantMap> shown;
    for (const Row& r : rows) {
        double f[8];
        figures(r, f);
        QVariantMap values = r.text;
        for (int i = 0; i < 8; ++i) {
            f[i] = RoundShown(f[i], 4);
            // Adds the figure after rounding, so the totals row agrees with the column as listed.
            total[i] += f[i];
            values.insert(QLatin1String(names[i]), blankZero(f[i]));
        }
        values.insert(QStringLiteral("XSMLL"), MarginRate(f[7], f[5]));
        values.insert(QStringLiteral("KCSL"), r.kcsl);
        shown.append(values);
    }
    QVariantMap totals{{QStringLiteral("YPMC"), QStringLiteral("合  计")}};
    for (int i = 0; i < 8; ++i) {
        // Rounded again because adding doubles can leave a small binary remainder, which would
        // also keep blankZero from seeing a clean zero.
        total[i] = RoundShown(total[i], 4);
        totals.insert(QLatin1String(names[i]), blankZero(total[i]));
    }
    // The rate is computed from the summed margin and net amount, not averaged: 40 on 100 and 10
    // on 400 give 50 on 500, which is 10, whereas the mean of 40 and 2.5 would be 21.25.
    totals.insert(QStringLiteral("XSMLL"), MarginRate(total[7], total[5]));
    // Its code is empty: in the list's code order it stands first.
    out.AppendTotalsRow(totals);
    for (const QVariantMap& v : shown)
        out.AppendRow(v);
}

}  // namespace shift
