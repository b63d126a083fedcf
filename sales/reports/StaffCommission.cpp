/*
 * Computes commissions per handler by running the same grouped query twice, over the sales tables
 * and over the return tables, and merging the second result with a negative sign. The database
 * multiplies each line by its rate and sums; the code here rounds, nets, adds up the total
 * commission and ranks. The field names SL to TC_LR tie the query rows, the merged result and the
 * displayed columns together, so a renamed field has to change in all of them.
 */
#include "StaffCommission.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "report/LineSums.h"
#include "report/Ranking.h"
#include "session/DMForm.h"
#include "session/Rights.h"

namespace sales {

namespace {

// Decimal places of the commission sums, finer than the amounts they come from, so that small
// percentages survive rounding.
constexpr int kCommissionScale = 4;

ResultColumn number(const char* field, const QString& title, int width, bool cost = false)
{
    ResultColumn c = MakeResultColumn(QLatin1String(field), QStringLiteral("numeric"), title, -1, width);
    c.cost = cost;
    return c;
}

// Returns one row per handler code and name, with positive sums for sales and returns alike; the
// caller applies the sign. The scope supplies the period and department conditions.
QList<QVariantMap> read(TFormDM& dm, const report::ReportScope& scope, CommissionRates rates, bool returns,
                        bool ownOnly)
{
    db::Connection& c = dm.MainConnection;
    const QString family = returns ? QStringLiteral("XTD") : QStringLiteral("XSD");
    // TCL_SL is an amount per unit, while TCL_JE and TCL_LR are percentages: 10 units at 0.5 give
    // 5, and an amount of 200 at 3 gives 6. The alias Y stands for whichever rate table is joined
    // below, so both tables must have these three columns.
    QString sql = QStringLiteral(
                      "select Z.JBRBM, Z.JBRMC, sum(M.SL), sum(M.JE), sum(M.XSML), sum(M.SL*Y.TCL_SL), "
                      "sum(M.JE*Y.TCL_JE/100), sum(M.XSML*Y.TCL_LR/100) from %1_ZB Z join %1_MX M on Z.ID=M.ID")
                      .arg(family);
    // These are inner joins, so a line without a matching employee or medicine record adds neither
    // commission nor sales figures.
    if (rates == CommissionRates::Employee)
        sql += QStringLiteral(" join BM_YG Y on Z.JBRBM=Y.BM where Z.SH='T' and M.ZP='F'");
    else {
        sql += QStringLiteral(" join BM_YP Y on M.YPBM=Y.BM where Z.SH='T' and (Y.TCL_SL>0 or Y.TCL_JE>0 or Y.TCL_LR>0)");
        // Gift lines of quantity 0 count on the sales side only; the returns take non-gift lines
        // alone.
        sql += returns ? QStringLiteral(" and M.ZP='F'") : QStringLiteral(" and (M.ZP='F' or (M.ZP='T' and M.SL=0))");
    }
    report::ScopeColumns columns;
    columns.date = db::Name("Z.RQ");
    columns.department = db::Name("Z.BMBM");
    const SqlFilter where = scope.condition(dm, c.dialect(), columns, QStringLiteral("tc"));
    if (!where.isEmpty())
        sql += QStringLiteral(" and ") + where.sql;
    if (ownOnly)
        sql += QStringLiteral(" and Z.JBRBM=:own");
    // The name is part of the grouping, so a handler whose documents carry two names comes back as
    // two rows with the same code. The merge by BM in ReadStaffCommission brings them together.
    sql += QStringLiteral(" group by Z.JBRBM, Z.JBRMC");
    db::Query q(c, sql);
    where.bindTo(q);
    if (ownOnly)
        q.bind(QStringLiteral("own"), dm.OperatorCode);
    q.exec();
    // Both arrays run parallel to the six sums of the select, which start at result column 2. A
    // new sum needs its entry at the same position in all three places.
    static const char* const fields[] = {"SL", "JE", "LR", "TC_SL", "TC_JE", "TC_LR"};
    static const int scales[] = {4, kAmountScale, kAmountScale, kCommissionScale, kCommissionScale, kCommissionScale};
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row{{QStringLiteral("BM"), q.value(0).toString()}, {QStringLiteral("MC"), q.value(1).toString()}};
        for (int i = 0; i < 6; ++i)
            row.insert(QLatin1String(fields[i]), RoundToScale(scales[i], q.value(2 + i).toDouble()));
        rows << row;
    }
    return rows;
}

}  // namespace

CommissionRates CommissionRatesSetting(TFormDM& dm)
{
    // Without a settings object the value falls back to 0 and so to the employee's rates; 1, 2 or
    // -1 all choose the medicine's.
    const int tc = dm.IniDefault ? dm.IniDefault->ReadInteger(QStringLiteral("Public"), QStringLiteral("TC"), 0) : 0;
    return tc == 0 ? CommissionRates::Employee : CommissionRates::Medicine;
}

QList<ResultColumn> StaffCommissionColumns()
{
    ResultColumn rank = MakeResultColumn(QStringLiteral("IsMC"), QStringLiteral("int"), QStringLiteral("名次"), 0, 60);
    return {MakeResultColumn(QStringLiteral("BM"), QStringLiteral("varchar"), QStringLiteral("员工|编码"), -1, 70),
            MakeResultColumn(QStringLiteral("MC"), QStringLiteral("varchar"), QStringLiteral("员工|名称"), -1, 90),
            number("SL", QStringLiteral("销售|数量"), 100),
            number("JE", QStringLiteral("销售|金额"), 100),
            number("LR", QStringLiteral("销售|毛利"), 100, true),
            number("TC_SL", QStringLiteral("数量提成"), 80),
            number("TC_JE", QStringLiteral("金额提成"), 80),
            number("TC_LR", QStringLiteral("毛利提成"), 80, true),
            number("TC_HJ", QStringLiteral("提成合计"), 80),
            rank};
}

void ReadStaffCommission(TFormDM& dm, const report::ReportScope& scope, CommissionRates rates, ResultTable& out)
{
    // Asked once and passed to both reads, so sales and returns cover the same handlers. A true
    // result brings the restriction to the operator's own code.
    const bool ownOnly = CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_TC"));
    report::GroupedResult result({{QStringLiteral("SL"), QString(), 4},
                                  {QStringLiteral("JE"), QString(), kAmountScale},
                                  {QStringLiteral("LR"), QString(), kAmountScale},
                                  {QStringLiteral("TC_SL"), QString(), kCommissionScale},
                                  {QStringLiteral("TC_JE"), QString(), kCommissionScale},
                                  {QStringLiteral("TC_LR"), QString(), kCommissionScale},
                                  {QStringLiteral("TC_HJ"), QString(), kCommissionScale}});
    const QStringList texts{QStringLiteral("BM"), QStringLiteral("MC")};
    QMap<QString, QString> sums;
    for (const char* f : {"SL", "JE", "LR", "TC_SL", "TC_JE", "TC_LR"})
        sums.insert(QLatin1String(f), QLatin1String(f));
    // Sales of 500 and returns of 120 give 380. The returns go through the same field map, which
    // works because read() names its fields as the result does.
    result.merge(read(dm, scope, rates, false, ownOnly), QStringLiteral("BM"), texts, sums, 1);
    result.merge(read(dm, scope, rates, true, ownOnly), QStringLiteral("BM"), texts, sums, -1);
    // Derived after both merges, so the total is taken from net commissions: 5, 6 and 2 give 13.
    result.derive(QStringLiteral("TC_HJ"),
                  {{QStringLiteral("TC_SL"), 1}, {QStringLiteral("TC_JE"), 1}, {QStringLiteral("TC_LR"), 1}});
    result.writeTo(out, QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("合  计"));
    // The totals row carries the commissions only.
    for (int r = 0; r < out.count(); ++r)
        if (out.isTotalsRow(r))
            for (const char* f : {"SL", "JE", "LR"})
                out.rows().setValue(r, QLatin1String(f), QVariant());
    // Ranking works on the rows in out, so it has to follow writeTo.
    report::RankBy(out, QStringLiteral("TC_HJ"));
}

}  // namespace sales
