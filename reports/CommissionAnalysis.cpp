#include "CommissionAnalysis.h"

#include "db/Db.h"
#include "report/ResultTable.h"
#include "session/DMForm.h"
#include "session/Rights.h"

#include <QDateTime>
#include <QVariantMap>
#include <algorithm>

namespace {

ResultColumn col(const char* field, const QString& title, const char* type, int width, int decimals = -1,
                 bool cost = false)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QLatin1String(type), title, decimals, width);
    c.cost = cost;
    return c;
}

// A number's cell: empty when it is 0.
QVariant cell(double x) { return x == 0 ? QVariant() : QVariant(x + 0.0); }

struct Line {
    QDateTime rq;
    int sort = 0;
    QString id;
    QVariantMap values;
};

const char* const kTexts[] = {"YPBM", "YPMC", "YPGG", "JXMC", "SCCJ", "JLDW"};

}  // namespace

QList<ResultColumn> CommissionColumns()
{
    ResultColumn sort = col("SORT", QString(), "int", 40);
    sort.shown = false;
    ResultColumn rq = col("RQ", QStringLiteral("单据日期"), "varchar", 90);
    rq.dateFormat = QStringLiteral("yyyy-MM-dd");
    return {sort,
            rq,
            col("LX", QStringLiteral("单据类型"), "varchar", 90),
            col("ID", QStringLiteral("单据编号"), "varchar", 130),
            col("YPBM", QStringLiteral("药品编码"), "varchar", 90),
            col("YPMC", QStringLiteral("药品名称"), "varchar", 140),
            col("YPGG", QStringLiteral("规格"), "varchar", 80),
            col("JXMC", QStringLiteral("剂型"), "varchar", 60),
            col("SCCJ", QStringLiteral("生产厂家"), "varchar", 140),
            col("JLDW", QStringLiteral("单位"), "varchar", 40),
            col("SL", QStringLiteral("销售情况|数量"), "numeric", 70),
            col("DJ", QStringLiteral("销售情况|单价"), "numeric", 70),
            col("JE", QStringLiteral("销售情况|金额"), "numeric", 80),
            col("LR", QStringLiteral("销售情况|毛利"), "numeric", 80, -1, true),
            col("TCL_SL", QStringLiteral("提成率|数量"), "numeric", 70),
            col("TCL_JE", QStringLiteral("提成率|金额(%)"), "numeric", 70),
            col("TCL_LR", QStringLiteral("提成率|毛利(%)"), "numeric", 70),
            col("TCE_SL", QStringLiteral("数量提成"), "numeric", 80, 2),
            col("TCE_JE", QStringLiteral("金额提成"), "numeric", 80, 2),
            col("TCE_LR", QStringLiteral("毛利提成"), "numeric", 80, 2, true),
            col("TCE_HJ", QStringLiteral("提成合计"), "numeric", 80, 2)};
}

void ReadCommission(TFormDM& dm, ResultTable& out, const CommissionRequest& request)
{
    db::Connection& c = dm.MainConnection;
    const bool byEmployee = request.rateSource == 0;
    SqlFilter dept;
    if (request.department.trimmed().isEmpty()) {
        dept = GetDepartmentFilterSql(dm, db::Name("Z.BMBM"), QStringLiteral("and"));
    } else {
        const db::TextCondition t =
            db::MatchCodePrefix(c.dialect(), db::Name("Z.BMBM"), QStringLiteral("bm"), request.department.trimmed());
        dept.sql = QStringLiteral(" and ") + t.sql;
        dept.params = {{t.param, t.value}};
    }
    const struct {
        int sort;
        QString kind;
        db::Name header, lines;
        double sign;
    } sources[] = {
        {1, QStringLiteral("销售出库单"), db::Name("XSD_ZB"), db::Name("XSD_MX"), 1},
        {2, QStringLiteral("销售退货单"), db::Name("XTD_ZB"), db::Name("XTD_MX"), -1},
    };
    QList<Line> lines;
    for (const auto& s : sources) {
        // Medicine rates also count a sale's gifts given at quantity 0; never a return's.
        QString join, lineCondition;
        if (byEmployee) {
            join = QStringLiteral("join BM_YG R on R.BM=Z.JBRBM");
            lineCondition = QStringLiteral("M.ZP='F'");
        } else {
            join = QStringLiteral("join BM_YP R on R.BM=M.YPBM and (R.TCL_SL>0 or R.TCL_JE>0 or R.TCL_LR>0)");
            lineCondition = s.sort == 1 ? QStringLiteral("(M.ZP='F' or (M.ZP='T' and M.SL=0))") : QStringLiteral("M.ZP='F'");
        }
        const QString sql =
            QStringLiteral("select Z.RQ, Z.ID, M.YPBM, M.YPMC, M.YPGG, M.JXMC, M.SCCJ, M.JLDW, "
                           "coalesce(M.SL,0), coalesce(M.DJ,0), coalesce(M.JE,0), coalesce(M.XSML,0), "
                           "coalesce(R.TCL_SL,0), coalesce(R.TCL_JE,0), coalesce(R.TCL_LR,0) "
                           "from %1 Z join %2 M on M.ID=Z.ID %3 "
                           "where Z.SH='T' and Z.RQ>=:a and Z.RQ<=:b and Z.JBRBM=:yg and %4%5 order by Z.RQ, Z.ID, M.XH")
                .arg(s.header.sql(c.dialect()), s.lines.sql(c.dialect()), join, lineCondition, dept.sql);
        db::Query q(c, sql);
        q.bind(QStringLiteral("a"), QDateTime(request.from, QTime(0, 0)))
            .bind(QStringLiteral("b"), QDateTime(request.to, QTime(23, 59, 59)))
            .bind(QStringLiteral("yg"), request.salesperson);
        dept.bindTo(q);
        q.exec();
        while (q.next()) {
            Line l;
            l.rq = db::toDateTime(q.value(0));
            l.sort = s.sort;
            l.id = q.value(1).toString().trimmed();
            l.values = {{QStringLiteral("SORT"), s.sort}, {QStringLiteral("LX"), s.kind},
                        {QStringLiteral("RQ"), q.value(0)}, {QStringLiteral("ID"), l.id}};
            for (int i = 0; i < 6; ++i)
                l.values[QLatin1String(kTexts[i])] = q.value(2 + i);
            const double SL = q.value(8).toDouble(), DJ = q.value(9).toDouble(), JE = q.value(10).toDouble(),
                         LR = q.value(11).toDouble();
            const double rSL = q.value(12).toDouble(), rJE = q.value(13).toDouble(), rLR = q.value(14).toDouble();
            // Exact products, as the staff commission report sums them; the columns show two decimals.
            const double tSL = SL * rSL, tJE = JE * rJE / 100, tLR = LR * rLR / 100;
            l.values[QStringLiteral("SL")] = cell(s.sign * SL);
            l.values[QStringLiteral("DJ")] = cell(DJ);
            l.values[QStringLiteral("JE")] = cell(s.sign * JE);
            l.values[QStringLiteral("LR")] = cell(s.sign * LR);
            l.values[QStringLiteral("TCL_SL")] = cell(rSL);
            l.values[QStringLiteral("TCL_JE")] = cell(rJE);
            l.values[QStringLiteral("TCL_LR")] = cell(rLR);
            l.values[QStringLiteral("TCE_SL")] = cell(s.sign * tSL);
            l.values[QStringLiteral("TCE_JE")] = cell(s.sign * tJE);
            l.values[QStringLiteral("TCE_LR")] = cell(s.sign * tLR);
            l.values[QStringLiteral("TCE_HJ")] = cell(s.sign * (tSL + tJE + tLR));
            lines << l;
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.rq != b.rq)
            return a.rq < b.rq;
        if (a.sort != b.sort)
            return a.sort < b.sort;
        return a.id < b.id;
    });
    double totals[4] = {0, 0, 0, 0};
    const char* const commissions[] = {"TCE_SL", "TCE_JE", "TCE_LR", "TCE_HJ"};
    for (const Line& l : lines)
        for (int i = 0; i < 4; ++i)
            totals[i] += l.values.value(QLatin1String(commissions[i])).toDouble();
    QVariantMap total{{QStringLiteral("LX"), QStringLiteral("合计")}};
    for (int i = 0; i < 4; ++i)
        total[QLatin1String(commissions[i])] = cell(totals[i]);
    out.AppendTotalsRow(total);
    for (const Line& l : lines)
        out.AppendRow(l.values);
}
