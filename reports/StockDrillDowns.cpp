/*
 * Answers three questions about one medicine: its batches, its quantity per warehouse and the
 * trace codes still in stock. Each reader builds its SQL text and its parameter list together,
 * with departmentCondition adding to both, and binds the whole list just before running. The
 * column functions describe the result of the matching select, so a field changed in one has to be
 * changed in the other.
 */
#include "StockDrillDowns.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "report/ResultTable.h"

namespace {

// Decimals of -1 is the default for columns that set no number of places, such as the text ones.
ResultColumn col(const char* field, const char16_t* title, const char* type = "varchar", int decimals = -1,
                 int width = 80)
{
    ResultColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf16(title);
    c.type = QLatin1String(type);
    c.decimals = decimals;
    c.width = width;
    return c;
}

// Codes such as BMBM and CKBM stay in the result without being displayed, next to the names that
// are.
ResultColumn hidden(const char* field)
{
    ResultColumn c;
    c.field = QLatin1String(field);
    c.shown = false;
    return c;
}

ResultColumn dateText(const char* field, const char16_t* title)
{
    ResultColumn c = col(field, title);
    c.dateFormat = QStringLiteral("yyyy/MM/dd");
    return c;
}

// The department part of a stock condition: "%" the operator's departments, else that one alone.
void departmentCondition(TFormDM& dm, const QString& dept, const db::Name& column, bool narrowAll,
                         const QString& prefix, QString& sql, QList<QPair<QString, QVariant>>& params)
{
    // With narrowAll false, "%" adds nothing and all departments count. A chosen code is compared
    // by equality, so 01 does not bring in 0101, unlike the prefix match of StockDetailQuery. The
    // prefix names the placeholders and must not repeat within one statement.
    if (dept == QLatin1String("%")) {
        if (!narrowAll)
            return;
        const SqlFilter f = GetDepartmentFilterSql(dm, column, QStringLiteral("and"), prefix);
        sql += f.sql;
        params += f.params;
        return;
    }
    sql += QStringLiteral(" and ") + column.sql(dm.MainConnection.dialect()) + QStringLiteral("=:") + prefix;
    params.append({prefix, dept});
}

}  // namespace

// Same fields and order as the select in ReadBatchDetail. Average cost and stock amount are the
// two columns flagged as cost.
QList<ResultColumn> BatchDetailColumns()
{
    ResultColumn cbjj = col("CBJJ", u"成本均价", "numeric", 3);
    cbjj.cost = true;
    ResultColumn kcje = col("KCJE", u"库存金额", "numeric", 2);
    kcje.cost = true;
    return {hidden("BMBM"),
            col("BMMC", u"部门", "varchar", -1, 120),
            hidden("CKBM"),
            col("CKMC", u"仓库"),
            col("SCPH", u"生产批号", "varchar", -1, 100),
            dateText("SCRQ", u"生产日期"),
            dateText("YXQZ", u"有效期至"),
            col("KCSL", u"库存数量", "numeric", 2),
            col("YDSL", u"预订数量", "numeric", 2),
            col("JCSL", u"借出数量", "numeric", 2),
            col("JRSL", u"借入数量", "numeric", 2),
            col("KYSL", u"可用数量", "numeric", 2),
            cbjj,
            kcje};
}

void ReadBatchDetail(TFormDM& dm, ResultTable& out, const QString& dept, const QString& warehouse,
                     const QString& drugCode)
{
    QString sql = QStringLiteral(
        "SELECT K.BMBM, B.MC AS BMMC, K.CKBM, K.CKMC, K.SCPH, K.SCRQ, K.YXQZ, K.KCSL, K.YDSL, K.JCSL, K.JRSL, "
        "K.KYSL, K.CBJJ, K.KCJE FROM KC_KCDTB K JOIN BM_BM B ON B.BM=K.BMBM WHERE K.YPBM=:yp");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("yp"), drugCode}};
    // The rights hold for "%" whatever SEE_ALL_KC says.
    departmentCondition(dm, dept, db::Name("K.BMBM"), true, QStringLiteral("bm"), sql, params);
    if (warehouse != QLatin1String("%")) {
        sql += QStringLiteral(" and K.CKBM=:ck");
        params.append({QStringLiteral("ck"), warehouse});
    }
    // RKPH is sorted on though it is not selected: two receipts of one production batch appear as
    // separate rows, and this keeps their order steady.
    sql += QStringLiteral(" ORDER BY K.BMBM, K.CKBM, K.SCPH, K.RKPH");
    db::Query q(dm.MainConnection, sql);
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    out.AppendRows(q);
}

QList<ResultColumn> StockDistributionColumns()
{
    ResultColumn bmmc = col("BMMC", u"部门", "varchar", -1, 150);
    bmmc.footer = QStringLiteral("合 计");
    ResultColumn kcsl = col("KCSL", u"数量", "numeric", 2);
    kcsl.footer = QStringLiteral("sum");
    return {hidden("BMBM"), bmmc, hidden("CKBM"), col("CKMC", u"仓库", "varchar", -1, 120), kcsl};
}

void ReadStockDistribution(TFormDM& dm, ResultTable& out, const QString& dept, const QString& drugCode,
                           bool allStockDenied)
{
    // The column called KCSL holds the sum of KYSL, the available quantity, so it can differ from
    // the KCSL that ReadBatchDetail lists for the same warehouse.
    QString sql = QStringLiteral("SELECT K.BMBM, B.MC AS BMMC, K.CKBM, K.CKMC, SUM(K.KYSL) AS KCSL "
                                 "FROM KC_KCDTB K JOIN BM_BM B ON B.BM=K.BMBM WHERE K.YPBM=:yp");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("yp"), drugCode}};
    departmentCondition(dm, dept, db::Name("K.BMBM"), allStockDenied, QStringLiteral("bm"), sql, params);
    // The warehouse name is part of the grouping, so stock rows with one warehouse code but
    // different stored names give separate lines.
    sql += QStringLiteral(" GROUP BY K.BMBM, B.MC, K.CKBM, K.CKMC ORDER BY K.BMBM, K.CKBM");
    db::Query q(dm.MainConnection, sql);
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    out.AppendRows(q);
}

void FindDistributionDrugs(TFormDM& dm, RowSet& matches, const QString& text, bool typed)
{
    FindCodeBoxDrugs(dm.MainConnection, matches, text, typed);
}

QStringList ReadTraceCodesInStock(TFormDM& dm, const QString& dept, const QString& warehouse, const QString& drugCode)
{
    QList<QPair<QString, QVariant>> params;
    // The same condition twice, each with its own placeholders.
    const auto condition = [&](const QString& p) {
        // The prefix keeps the two copies apart, giving i_yp and o_yp for the medicine. Each call
        // also appends its values to params as a side effect.
        QString sql = QStringLiteral("YPBM=:") + p + QStringLiteral("yp");
        params.append({p + QStringLiteral("yp"), drugCode});
        // "%" is every department: the operator's departments do not narrow the codes.
        departmentCondition(dm, dept, db::Name("BMBM"), false, p + QStringLiteral("bm"), sql, params);
        if (warehouse != QLatin1String("%")) {
            // The code writer names no warehouse: such a row belongs to any warehouse chosen.
            sql += QStringLiteral(" and (CKBM=:") + p + QStringLiteral("ck OR CKBM IS NULL OR CKBM='')");
            params.append({p + QStringLiteral("ck"), warehouse});
        }
        return sql;
    };
    // Both calls must come before the binding loop, which would otherwise miss their values. A
    // code is listed when it has a row with ZT=1 and none with ZT=2 under the same condition. If
    // its ZT=1 row is in department 01 and its ZT=2 row in 02, choosing 01 lists it, while "%"
    // does not.
    const QString in = condition(QStringLiteral("i_"));
    const QString out = condition(QStringLiteral("o_"));
    db::Query q(dm.MainConnection,
                QStringLiteral("SELECT DISTINCT CODE FROM JG_JGDTB WHERE ZT=1 and ") + in +
                    QStringLiteral(" and CODE NOT IN (SELECT CODE FROM JG_JGDTB WHERE ZT=2 and ") + out +
                    QStringLiteral(") ORDER BY CODE"));
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

// Codes A and B give A, tab, newline, B, tab, newline and then 共 2 个; an empty list gives just 共 0
// 个. The count is filled into its own literal before joining, so a percent sign within a code is
// left untouched.
QString TraceCodeListText(const QStringList& codes)
{
    QString text;
    for (const QString& code : codes)
        text += code + QStringLiteral("\t\n");
    return text + QStringLiteral("共 %1 个").arg(codes.size());
}
