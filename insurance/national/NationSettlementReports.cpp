/*
 * Fills an in-memory row set with one of two settlement reports, both drawn from a single grouped
 * query over YB_JSXX. The set must first get its columns from the setup function and then go to
 * the reader with the same report kind. The columns present in the set decide which sums are
 * copied and totalled. Grouping and summing happen in SQL; the code then swaps codes for names,
 * joins some sums into one column, blanks zeros and adds the total row.
 */
#include "NationSettlementReports.h"

#include "NationDeptFilter.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/DataUtils.h"
#include "session/DMForm.h"

#include <iterator>

namespace nation {

namespace {

using Params = QList<QPair<QString, QVariant>>;
const QString kAll = QStringLiteral("%");
const QString kTotalRow = QStringLiteral("【合计】");

struct Amount {
    const char* field;
    const char* title;
    bool summary;  // a column of YB101 too (YB102 has them all)
};
const Amount kAmounts[] = {
    {"medfee_sumamt", "总费用", true}, {"acct_pay", "账户支付", true},     {"acct_mulaid_pay", "共济支付", false},
    {"psn_cash_pay", "现金支付", true}, {"hifp_pay", "统筹支付", true},    {"cvlserv_pay", "公补支付", true},
    {"hi_pay", "大病/大额支付", true},  {"maf_pay", "医疗救助", true},     {"oth_pay", "其他支付", true},
};

// The stored sums of the query and how each report column is made of them.
struct Summed {
    const char* field;
    const char* first;
    const char* second;  // added to the first; null for none
};
// Each first and second must match a column alias of the query, and each field a name in kAmounts,
// because a field without a column in the set is skipped silently. Two columns join two sums:
// hifmi_pay 120.50 and hifob_pay 30.00 show as hi_pay 150.50.
const Summed kSummed[] = {
    {"medfee_sumamt", "medfee_sumamt", nullptr}, {"acct_pay", "acct_pay", nullptr},
    {"acct_mulaid_pay", "acct_mulaid_pay", nullptr}, {"psn_cash_pay", "psn_cash_pay", nullptr},
    {"hifp_pay", "hifp_pay", nullptr},           {"cvlserv_pay", "cvlserv_pay", nullptr},
    {"hi_pay", "hifmi_pay", "hifob_pay"},        {"maf_pay", "maf_pay", nullptr},
    {"oth_pay", "oth_pay", "hifes_pay"},
};

// Takes the first entry whose code matches exactly. An unknown code is returned as it stands, so
// its group can still be told apart in the report.
QString nameIn(const RowSet* list, const QString& code, const char* key, const char* name)
{
    if (list)
        for (int r = 0; r < list->count(); ++r)
            if (list->value(r, QLatin1String(key)).toString() == code)
                return list->value(r, QLatin1String(name)).toString().trimmed();
    return code;
}

}  // namespace

void SetupSettlementReportColumns(RowSet& rows, SettlementReport kind)
{
    const bool allocation = kind == SettlementReport::Allocation;
    if (allocation) {
        TDataSetUtils::AddField(rows, QStringLiteral("AreaCode"), QStringLiteral("参保地"), QStringLiteral("string"), 255, 20, true);
        TDataSetUtils::AddField(rows, QStringLiteral("PersonType"), QStringLiteral("人员类别"), QStringLiteral("string"), 255, 20, true);
    } else {
        TDataSetUtils::AddField(rows, QStringLiteral("MedicalType"), QStringLiteral("医疗类别"), QStringLiteral("string"), 255, 20, true);
    }
    TDataSetUtils::AddField(rows, QStringLiteral("PersonTimes"), QStringLiteral("人次"), QStringLiteral("int"), 0, 10, true);
    // The summary leaves out acct_mulaid_pay here, and its query does not select that sum either;
    // the two choices have to stay in step.
    for (const Amount& a : kAmounts)
        if (allocation || a.summary)
            TDataSetUtils::AddField(rows, QLatin1String(a.field), QString::fromUtf8(a.title), QStringLiteral("decimal"), 0,
                                    16, true);
}

void ReadSettlementReport(TFormDM& dm, SettlementReport kind, const SettlementReportFilter& f,
                          const SettlementReportNames& names, RowSet& rows)
{
    const bool allocation = kind == SettlementReport::Allocation;
    // count(OS) counts the records whose OS is not null, whatever its value, while the amounts are
    // multiplied by it. Two records with HJ 100 and OS 1 and -1 give a sum of 0 but a PersonTimes
    // of 2.
    QString sql = allocation ? QStringLiteral("select AreaCode,PersonType,count(OS) as PersonTimes,")
                             : QStringLiteral("select MedicalType,count(OS) as PersonTimes,");
    sql += QStringLiteral("sum(HJ*OS) as medfee_sumamt,sum(GRZF*OS) as acct_pay,");
    if (allocation)
        sql += QStringLiteral("sum(GJZF*OS) as acct_mulaid_pay,");
    sql += QStringLiteral(
        "sum(ZFZF*OS) as psn_cash_pay,sum(JBTC*OS) as hifp_pay,sum(GWYBZ*OS) as cvlserv_pay,"
        "sum(DBZF*OS) as hifmi_pay,sum(DEZF*OS) as hifob_pay,sum(YLJZ*OS) as maf_pay,sum(BCZF*OS) as hifes_pay,"
        "sum(QTZF*OS) as oth_pay from YB_JSXX where Status=:settled and SettlementDate between :d1 and :d2");
    // Both bounds are inclusive, so the upper one is set to 23:59:59 to take in settlements made
    // during the last day.
    Params p{{QStringLiteral("settled"), QStringLiteral("1")},
             {QStringLiteral("d1"), f.from.startOfDay()},
             {QStringLiteral("d2"), QDateTime(f.to, QTime(23, 59, 59))}};
    // An empty department is treated like "%". The condition is appended directly after the date
    // range, so its text has to bring its own leading "and".
    const SqlFilter dept = DepartmentCondition(dm, db::Name("BMBM"), f.department.isEmpty() ? kAll : f.department);
    sql += dept.sql;
    p += dept.params;
    if (!f.personType.isEmpty() && f.personType != kAll) {
        sql += QStringLiteral(" and PersonType=:psn_type");
        p.append({QStringLiteral("psn_type"), f.personType});
    }
    // The summary ignores the medical type and local filters even when they are set. A local value
    // other than 1 or 2 adds no condition.
    if (allocation) {
        if (!f.medicalType.isEmpty() && f.medicalType != kAll) {
            sql += QStringLiteral(" and MedicalType=:med_type");
            p.append({QStringLiteral("med_type"), f.medicalType});
        }
        if (f.local == 1)
            sql += QStringLiteral(" and AreaCode in (select code from BM_XZQH where is_local=1)");
        else if (f.local == 2)
            sql += QStringLiteral(" and AreaCode not in (select code from BM_XZQH where is_local=1)");
        sql += QStringLiteral(" group by AreaCode,PersonType order by AreaCode,PersonType");
    } else {
        sql += QStringLiteral(" group by MedicalType order by MedicalType");
    }
    RowSet found(dm.MainConnection);
    found.Open(sql, p);

    // These columns are both totalled and cleared of zeros. The amounts are limited to those the
    // set has, so later lookups by name find their column.
    QStringList numeric{QStringLiteral("PersonTimes")};
    for (const Summed& s : kSummed)
        if (rows.columnIndex(QLatin1String(s.field)) >= 0)
            numeric << QLatin1String(s.field);
    // Runs parallel to numeric: totals[i] belongs to numeric[i].
    QList<FixedSum> totals;
    for (int i = 0; i < numeric.size(); ++i)
        totals.append(FixedSum(4));

    for (int r = 0; r < found.count(); ++r) {
        const int row = rows.Append();
        if (allocation) {
            const QString area = found.value(r, QStringLiteral("AreaCode")).toString();
            const QString type = found.value(r, QStringLiteral("PersonType")).toString();
            // Names are put in after the grouping by code, so two codes that share a name stay two
            // rows.
            rows.setValue(row, QStringLiteral("AreaCode"), nameIn(names.divisions, area, "code", "name"));
            rows.setValue(row, QStringLiteral("PersonType"), nameIn(names.personTypes, type, "BM", "MC"));
        } else {
            const QString type = found.value(r, QStringLiteral("MedicalType")).toString();
            rows.setValue(row, QStringLiteral("MedicalType"), nameIn(names.medicalTypes, type, "BM", "MC"));
        }
        rows.setValue(row, QStringLiteral("PersonTimes"), found.value(r, QStringLiteral("PersonTimes")).toInt());
        // A sum that is null in the database reads as 0 and is blanked below like a true zero.
        for (const Summed& s : kSummed) {
            if (rows.columnIndex(QLatin1String(s.field)) < 0)
                continue;
            FixedSum v(4);
            v += found.value(r, QLatin1String(s.first)).toDouble();
            if (s.second)
                v += found.value(r, QLatin1String(s.second)).toDouble();
            rows.setValue(row, QLatin1String(s.field), v.value());
        }
        // The value is read before its cell may be cleared, so the totals come from the figures
        // just stored in the row.
        for (int i = 0; i < numeric.size(); ++i) {
            const double v = rows.value(row, numeric[i]).toDouble();
            totals[i] += v;
            if (v == 0)
                rows.setValue(row, numeric[i], QVariant());
        }
    }
    // Appended even when the query found no groups; the row then holds only its label. The label
    // goes into the first group column, which differs by report.
    const int t = rows.Append();
    rows.setValue(t, allocation ? QStringLiteral("AreaCode") : QStringLiteral("MedicalType"), kTotalRow);
    for (int i = 0; i < numeric.size(); ++i)
        if (totals[i].value() != 0)
            rows.setValue(t, numeric[i], totals[i].value());
    rows.MergeChangeLog();
}

}  // namespace nation
