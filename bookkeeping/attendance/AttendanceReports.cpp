/*
 * Builds and runs the two selects over KQ_JL behind the attendance reports and describes the
 * columns their grids show. ReadRecords and ReadSummary each take the period and department clause
 * from scope, gather named parameters beside the SQL text and hand both to the local read, which
 * replaces the table's rows. The summary's select list and its grid columns are generated from the
 * same status list, so their field names agree.
 */
#include "AttendanceReports.h"

#include "db/Db.h"
#include "db/SqlText.h"
#include "session/DMForm.h"
#include "session/Rights.h"

namespace attendance {

namespace {

using Params = QList<QPair<QString, QVariant>>;

// Takes the width before the decimals, the reverse of MakeResultColumn, so that a column without
// decimals can leave the last argument out.
ResultColumn col(const QString& field, const QString& type, const QString& title, int width, int decimals = -1)
{
    return MakeResultColumn(field, type, title, decimals, width);
}

// The statuses counted by the summary, with their columns.
const QList<QPair<QString, QString>>& countedStatuses()
{
    // The first text is both the SQL alias and the grid field, the second both the value compared
    // with QDZT and the start of the title. The alias goes into the statement unquoted, so it must
    // stay a plain identifier.
    static const QList<QPair<QString, QString>> s{
        {QStringLiteral("ZCCS"), QStringLiteral("正常")}, {QStringLiteral("CDCS"), QStringLiteral("迟到")},
        {QStringLiteral("ZTCS"), QStringLiteral("早退")}, {QStringLiteral("JBCS"), QStringLiteral("加班")},
        {QStringLiteral("KGCS"), QStringLiteral("旷工")}, {QStringLiteral("QJCS"), QStringLiteral("请假")}};
    return s;
}

// The period and the department, with their values.
QString scope(TFormDM& dm, const ReportFilter& f, Params& params)
{
    // The upper bound is the midnight after the last day: 1 to 31 March reads RQ>=03-01 00:00 and
    // RQ<04-01 00:00, so an event at 23:59 on the 31st counts. A period that ends before it starts
    // finds nothing.
    QString sql = QStringLiteral(" where RQ>=:rq1 and RQ<:rq2");
    params.append({QStringLiteral("rq1"), f.from.startOfDay()});
    params.append({QStringLiteral("rq2"), f.to.addDays(1).startOfDay()});
    // Without a chosen department the operator's rights decide. The text is appended with nothing
    // in between, so its joining "and" is handed over here.
    if (f.department.isEmpty() || f.department == QLatin1String("%")) {
        const SqlFilter permitted = GetDepartmentFilterSql(dm, db::Name("BMBM"), QStringLiteral("and"));
        sql += permitted.sql;
        params.append(permitted.params);
    } else {
        // A chosen code is matched as a prefix, which is how the sub-departments come in.
        const db::TextCondition below =
            db::MatchCodePrefix(dm.MainConnection.dialect(), db::Name("BMBM"), QStringLiteral("bm"), f.department);
        sql += QStringLiteral(" and ") + below.sql;
        params.append({below.param, below.value});
    }
    return sql;
}

void read(TFormDM& dm, const QString& sql, const Params& params, ResultTable& into)
{
    db::Query q(dm.MainConnection, sql);
    for (const auto& p : params)
        q.bind(p.first, p.second);
    // The query runs before the table is touched: if it throws, the rows of the previous search
    // stay.
    q.exec();
    into.rows().ClearFilter();
    into.Clear();
    into.AppendRows(q);
}

}  // namespace

// The order matters: the first entry stands for no condition in ReadRecords, and the record window
// uses each position as a radio button's id. A status added here is counted in the summary only if
// countedStatuses gets it too.
const QStringList& SignStatusChoices()
{
    static const QStringList s{QStringLiteral("全部"), QStringLiteral("正常"), QStringLiteral("迟到"),
                               QStringLiteral("早退"), QStringLiteral("加班"), QStringLiteral("旷工"),
                               QStringLiteral("请假")};
    return s;
}

QList<ResultColumn> RecordColumns()
{
    ResultColumn rq = col(QStringLiteral("RQ"), QStringLiteral("datetime"), QStringLiteral("日期"), 80);
    rq.displayFormat = QStringLiteral("yyyy-MM-dd");
    ResultColumn qdsj = col(QStringLiteral("QDSJ"), QStringLiteral("datetime"), QStringLiteral("签到时间"), 60);
    qdsj.displayFormat = QStringLiteral("HH:mm");
    QList<ResultColumn> c{rq,
                          col(QStringLiteral("BMMC"), QStringLiteral("varchar"), QStringLiteral("部门"), 100),
                          col(QStringLiteral("YGMC"), QStringLiteral("varchar"), QStringLiteral("员工"), 70),
                          col(QStringLiteral("BCMC"), QStringLiteral("varchar"), QStringLiteral("班次"), 60),
                          col(QStringLiteral("QDLX"), QStringLiteral("varchar"), QStringLiteral("签到类型"), 60),
                          qdsj,
                          col(QStringLiteral("QDZT"), QStringLiteral("varchar"), QStringLiteral("签到状态"), 60)};
    const QPair<QString, QString> pairs[] = {{QStringLiteral("ZD"), QStringLiteral("早到")},
                                             {QStringLiteral("CD"), QStringLiteral("迟到")},
                                             {QStringLiteral("ZT"), QStringLiteral("早退")},
                                             {QStringLiteral("JB"), QStringLiteral("加班")}};
    // Each pair gives an hour and a minute column: "ZD" becomes ZD_H titled "早到|小时" and ZD_M
    // titled "早到|分钟".
    for (const auto& p : pairs) {
        c.append(col(p.first + QStringLiteral("_H"), QStringLiteral("int"), p.second + QStringLiteral("|小时"), 40));
        c.append(col(p.first + QStringLiteral("_M"), QStringLiteral("int"), p.second + QStringLiteral("|分钟"), 40));
    }
    c << col(QStringLiteral("QJSY"), QStringLiteral("varchar"), QStringLiteral("请假事由"), 120)
      << col(QStringLiteral("BZ"), QStringLiteral("varchar"), QStringLiteral("备注"), 120)
      << col(QStringLiteral("CZYMC"), QStringLiteral("varchar"), QStringLiteral("操作员"), 60);
    return c;
}

QList<ResultColumn> SummaryColumns()
{
    QList<ResultColumn> c{col(QStringLiteral("BMMC"), QStringLiteral("varchar"), QStringLiteral("部门"), 100),
                          col(QStringLiteral("YGBM"), QStringLiteral("varchar"), QStringLiteral("员工编码"), 70),
                          col(QStringLiteral("YGMC"), QStringLiteral("varchar"), QStringLiteral("员工姓名"), 70)};
    // Two decimals, as the query adds up 1.00 for each event.
    for (const auto& s : countedStatuses())
        c.append(col(s.first, QStringLiteral("numeric"), s.second + QStringLiteral("次数"), 60, 2));
    return c;
}

void ReadRecords(TFormDM& dm, const ReportFilter& f, ResultTable& into)
{
    Params params;
    QString sql = QStringLiteral("select * from KQ_JL") + scope(dm, f, params);
    // scope has already opened the where clause, so further conditions only add " and". An empty
    // value or the "all" entry adds none.
    if (!f.employee.isEmpty() && f.employee != QLatin1String("%")) {
        sql += QStringLiteral(" and YGBM=:yg");
        params.append({QStringLiteral("yg"), f.employee});
    }
    if (!f.status.isEmpty() && f.status != SignStatusChoices().first()) {
        sql += QStringLiteral(" and QDZT=:zt");
        params.append({QStringLiteral("zt"), f.status});
    }
    // ID comes last to give events that agree in the other three a fixed order.
    sql += QStringLiteral(" order by RQ, BMBM, YGBM, ID");
    read(dm, sql, params, into);
}

void ReadSummary(TFormDM& dm, const ReportFilter& f, ResultTable& into)
{
    Params params;
    QString sql = QStringLiteral("select BMBM, BMMC, YGBM, YGMC");
    int n = 0;
    // The first round gives "sum(case when QDZT=:s1 then 1.00 end) as ZCCS" with s1 bound to 正常.
    // The numbered names cannot meet the rq1, rq2 and bm of scope.
    for (const auto& s : countedStatuses()) {
        const QString p = QStringLiteral("s%1").arg(++n);
        // No row of the status: null, an empty cell rather than 0.
        sql += QStringLiteral(", sum(case when QDZT=:") + p + QStringLiteral(" then 1.00 end) as ") + s.first;
        params.append({p, s.second});
    }
    // The names are grouped as stored with the events, so an employee whose name differs between
    // events gets a row for each name.
    sql += QStringLiteral(" from KQ_JL") + scope(dm, f, params) +
           QStringLiteral(" group by BMBM, BMMC, YGBM, YGMC order by BMBM, BMMC, YGBM, YGMC");
    read(dm, sql, params, into);
}

}  // namespace attendance
