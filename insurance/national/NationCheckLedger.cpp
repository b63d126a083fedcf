/*
 * Builds the local settlement list and the group totals from YB_JSXX, and writes to that table
 * when a reversal is claimed or a department's rows are repaired. The column set-up has to run on
 * an empty set before the matching read, because the reads only append rows and set cells by name.
 * Both reads build SQL text and bound parameters side by side, turn codes into names through the
 * caller's lookup lists, and finish in appendTotals, which sums whatever rows the set holds. Both
 * writes put the row change and its log entry in one transaction, so neither is kept without the
 * other.
 */
#include "NationCheckLedger.h"

#include "NationDeptFilter.h"

#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/DataUtils.h"
#include "session/DMForm.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace nation {

namespace {

using Params = QList<QPair<QString, QVariant>>;

// Means "no filter" in the code and region filters. It has to be tested before a condition is
// added, because those conditions compare with "=", where "%" would match only a stored "%".
const QString kAll = QStringLiteral("%");

// One grid column as plain literals, so the tables below need no construction at run time. The
// title holds UTF-8 text, while name and type are plain ASCII; setup() converts each accordingly.
struct Field {
    const char* name;
    const char* title;
    const char* type;
    int width;
    // A hidden column still exists in the set and carries its value; it is only kept out of view.
    bool shown;
};

// Where a code and its name are both needed there are two columns: MedicalType and AreaCode keep
// the raw code hidden, MedicalType_ and AreaName show the text. ReadLedger sets cells by these
// names, so a rename here has to be made there and in kAmounts and kSummed too.
const Field kLedgerFields[] = {
    {"SettlementDate", "结算日期", "datetime", 20, true},
    {"SettlementType", "结算类型", "text", 12, true},
    {"SettlementStatus", "结算状态", "text", 10, true},
    {"PersonNumber", "证件号码", "text", 20, true},
    {"PersonCode", "人员编号", "text", 20, true},
    {"PersonName", "姓名", "text", 10, true},
    {"PersonSex", "性别", "text", 10, true},
    {"PersonAge", "年龄", "text", 10, true},
    {"PersonType", "人员类别", "text", 10, true},
    {"PersonUnit", "参保单位", "text", 20, false},
    {"DiseaseName", "疾病名称", "text", 20, true},
    {"MedicalType_", "医疗类别", "text", 20, true},
    {"InsuranceType", "险种类型", "text", 20, true},
    {"medfee_sumamt", "医疗费总额", "decimal", 16, true},
    {"inscp_scp_amt", "符合政策范围金额", "decimal", 18, true},
    {"fund_pay_sumamt", "基金支付总额", "decimal", 16, true},
    {"hifp_pay", "统筹支付", "decimal", 16, true},
    {"cvlserv_pay", "公补支付", "decimal", 16, true},
    {"hifob_pay", "大额补助", "decimal", 16, true},
    {"hifmi_pay", "大病保险", "decimal", 16, true},
    {"maf_pay", "医疗救助", "decimal", 16, true},
    {"oth_pay", "其他支付", "decimal", 16, true},
    {"acct_pay", "个人账户支付", "decimal", 16, true},
    {"acct_mulaid_pay", "个人共济支付", "decimal", 16, true},
    {"cash_payamt", "个人现金支付", "decimal", 16, true},
    {"wlt_fee_sumamt", "医保钱包支付", "decimal", 16, true},
    {"hi_payamt_acc", "大病/救助累计报销金额", "decimal", 24, true},
    {"VisitNumber", "就诊ID", "text", 40, true},
    {"SettlementNumber", "结算ID", "text", 40, true},
    {"BusinessSequence", "报文ID", "text", 40, true},
    {"DJLX", "单据类型", "text", 20, false},
    {"DJID", "单据编号", "text", 20, true},
    {"BMMC", "部门", "text", 20, true},
    {"AreaCode", "参保地", "text", 20, false},
    {"AreaName", "参保地", "text", 20, true},
    {"RegionCode", "就医地", "text", 20, true},
    {"PayDept", "清算机构", "text", 20, true},
    {"PayType", "清算类别", "text", 20, true},
    {"MedicalType", "医疗类别", "text", 20, false},
};

// The underscore is used the other way round from the ledger: names ending in "_" hold the raw
// group codes and are hidden, the plain names hold the display text. ReadTotals leaves stmt_rslt
// and stmt_rslt_dscr empty.
const Field kTotalsFields[] = {
    {"mdtrtarea_admvs", "定点医疗机构行政区划", "text", 30, true},
    {"clr_optins", "清算机构", "text", 20, true},
    {"clr_type", "清算类别", "text", 20, true},
    {"insutype", "险种类型", "text", 30, true},
    {"medfee_sumamt", "医疗费总额", "decimal", 16, true},
    {"fund_pay_sumamt", "基金支付总额", "decimal", 16, true},
    {"acct_pay", "个人账户支付金额", "decimal", 16, true},
    {"wlt_fee_sumamt", "医保钱包支付金额", "decimal", 16, true},
    {"fixmedins_setl_cnt", "定点医药机构结算笔数", "int", 24, true},
    {"stmt_rslt", "对账结果", "text", 20, true},
    {"stmt_rslt_dscr", "对账结果说明", "text", 200, true},
    {"mdtrtarea_admvs_", "定点医疗机构行政区划", "text", 0, false},
    {"clr_optins_", "清算机构", "text", 0, false},
    {"clr_type_", "清算类别", "text", 0, false},
    {"insutype_", "险种类型", "text", 0, false},
};

// The list's amount column and the stored column it comes from ("+" adds two).
struct Amount {
    const char* column;
    const char* stored;
    // Null when one stored column is enough; the reader tests it before adding.
    const char* plus;
};
// Only oth_pay has two sources: a row with QTZF 5 and BCZF 3 shows 8. The wallet amount and the
// others are taken from a single column.
const Amount kAmounts[] = {
    {"medfee_sumamt", "HJ", nullptr},     {"inscp_scp_amt", "FHZC", nullptr}, {"fund_pay_sumamt", "TCZF", nullptr},
    {"hifp_pay", "JBTC", nullptr},        {"cvlserv_pay", "GWYBZ", nullptr},  {"hifob_pay", "DEZF", nullptr},
    {"hifmi_pay", "DBZF", nullptr},       {"maf_pay", "YLJZ", nullptr},       {"oth_pay", "QTZF", "BCZF"},
    {"acct_pay", "GRZF", nullptr},        {"acct_mulaid_pay", "GJZF", nullptr}, {"cash_payamt", "ZFZF", nullptr},
    {"wlt_fee_sumamt", "QBZF", nullptr},
};
// Holds the columns of kAmounts plus hi_payamt_acc, which ReadLedger copies instead of reading. An
// amount column left out of this list would get no total and would keep its zero cells visible.
const char* const kSummed[] = {"medfee_sumamt", "inscp_scp_amt", "fund_pay_sumamt", "hifp_pay", "cvlserv_pay",
                               "hifob_pay", "hifmi_pay", "maf_pay", "oth_pay", "acct_pay", "acct_mulaid_pay",
                               "cash_payamt", "wlt_fee_sumamt", "hi_payamt_acc"};
const char* const kGroupSummed[] = {"medfee_sumamt", "fund_pay_sumamt", "acct_pay", "wlt_fee_sumamt"};

// Adds the columns in table order. It does not clear the set first, so calling it twice on one set
// would ask for the same columns again.
void setup(RowSet& rows, const Field* fields, int count)
{
    for (int i = 0; i < count; ++i) {
        const Field& f = fields[i];
        // Titles must go through fromUtf8 because they are Chinese; fromLatin1 would turn each of
        // their bytes into a separate character.
        TDataSetUtils::AddField(rows, QString::fromLatin1(f.name), QString::fromUtf8(f.title),
                                QString::fromLatin1(f.type), 255, f.width, f.shown);
    }
}

// The name of a code in a lookup list, the code when it is not there (or has no name).
QString nameOf(const RowSet* list, const QString& code, const char* key = "BM", const char* name = "MC")
{
    // A null list is allowed, so a caller may leave out any lookup and simply gets codes.
    if (!list || code.isEmpty())
        return code;
    // The comparison ignores case and the first match decides, even if a later entry with the same
    // code has a better name.
    for (int r = 0; r < list->count(); ++r)
        if (list->value(r, QLatin1String(key)).toString().compare(code, Qt::CaseInsensitive) == 0) {
            // A name made only of blanks counts as no name, so the cell shows the code instead of
            // looking empty.
            const QString n = list->value(r, QLatin1String(name)).toString().trimmed();
            return n.isEmpty() ? code : n;
        }
    return code;
}

// Tells a listed code from an unlisted one, which nameOf cannot do because it hands back the code
// in both situations. It compares in the same case-insensitive way, so the two agree on what is
// found.
bool inList(const RowSet* list, const QString& code, const char* key)
{
    if (!list || code.isEmpty())
        return false;
    for (int r = 0; r < list->count(); ++r)
        if (list->value(r, QLatin1String(key)).toString().compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Returns a fragment that starts with " and", so it can only follow an existing where clause. The
// text is fixed and binds nothing; the division table BM_XZQH decides which area codes are local.
QString localCondition(int local)
{
    if (local == 1)
        return QStringLiteral(" and AreaCode in (select code from BM_XZQH where is_local=1)");
    if (local == 2)
        return QStringLiteral(" and AreaCode not in (select code from BM_XZQH where is_local=1)");
    // 0 and any other number leave the area unrestricted.
    return {};
}

// Adds the d1 and d2 parameters that the three period queries name in their between clause.
void bindRange(Params& p, const QDate& from, const QDate& to)
{
    p.append({QStringLiteral("d1"), from.startOfDay()});
    // The end is the last second of the day because between includes both ends. With midnight
    // instead, a period of one day would find only settlements stamped exactly 00:00:00.
    p.append({QStringLiteral("d2"), QDateTime(to, QTime(23, 59, 59))});
}

// Adds the condition and its parameter together so that the two cannot drift apart. Column and
// parameter name go into the SQL text as they are and must be literals from the code; only the
// value is bound. Each call on one statement needs its own parameter name.
void equal(QString& sql, Params& p, const char* column, const QString& value, const char* name)
{
    sql += QStringLiteral(" and ") + QLatin1String(column) + QStringLiteral("=:") + QLatin1String(name);
    p.append({QLatin1String(name), value});
}

// Walks the rows: sums each column exactly, clears zero cells, appends the totals row.
void appendTotals(RowSet& rows, const char* const* columns, int count, const char* labelColumn)
{
    // One running sum per column, at the same index as its name in columns.
    QList<FixedSum> sums;
    for (int i = 0; i < count; ++i)
        sums.append(FixedSum(4));
    // The count is taken before the totals row is appended, so that row is never added to itself.
    const int last = rows.count();
    for (int r = 0; r < last; ++r)
        for (int i = 0; i < count; ++i) {
            const QString c = QLatin1String(columns[i]);
            const QVariant v = rows.value(r, c);
            // A null cell reads as 0 and leaves the sum alone. The value is added before the cell
            // may be cleared below.
            sums[i] += v.toDouble();
            // Negative zero also equals 0, so the -0 that a sign change makes of an empty amount
            // is cleared too. Cells that are already null are left untouched.
            if (!v.isNull() && v.toDouble() == 0)
                rows.setValue(r, c, QVariant());
        }
    const int t = rows.Append();
    rows.setValue(t, QLatin1String(labelColumn), kLedgerTotalRow);
    // A total of zero stays empty like the cells above it: amounts of 30 and -30 leave both rows
    // filled and the total blank.
    for (int i = 0; i < count; ++i)
        if (sums[i].value() != 0)
            rows.setValue(t, QLatin1String(columns[i]), sums[i].value());
}

// A null cell comes back as an empty text, which the lookups above return unchanged.
QString text(const RowSet& rows, int r, const char* c) { return rows.value(r, QLatin1String(c)).toString(); }

}  // namespace

void SetupLedgerColumns(RowSet& list) { setup(list, kLedgerFields, int(std::size(kLedgerFields))); }
void SetupTotalsColumns(RowSet& groups) { setup(groups, kTotalsFields, int(std::size(kTotalsFields))); }

// An unknown status is shown as stored, so an unexpected value stays visible in the list.
QString LedgerStatusText(const QString& status)
{
    if (status == QLatin1String("0"))
        return QStringLiteral("失败");
    if (status == QLatin1String("1"))
        return QStringLiteral("成功");
    if (status == QLatin1String("2"))
        return QStringLiteral("冲正");
    return status;
}

// Only "XSD" counts as a sale and only user type "0" as a pharmacy; every other value takes the
// second choice. A return at a pharmacy therefore gives 2103, and a sale under any other user type
// 2207.
QString ReversedTrans(const QString& kind, const QString& userType)
{
    const bool pharmacy = userType == QLatin1String("0");
    if (kind == QLatin1String("XSD"))
        return pharmacy ? QStringLiteral("2102") : QStringLiteral("2207");
    return pharmacy ? QStringLiteral("2103") : QStringLiteral("2208");
}

// The labels carry the code in the same "name(code)" form that ReadTotals builds for its other
// group columns, but come from fixed texts and need no lookup list.
QString ClearingTypeText(const QString& code)
{
    if (code == QLatin1String("11"))
        return QStringLiteral("门诊(11)");
    if (code == QLatin1String("41"))
        return QStringLiteral("药店购药(41)");
    if (code == QLatin1String("99"))
        return QStringLiteral("其他(99)");
    return code;
}

// Expects the list empty and already given its columns by SetupLedgerColumns. Rows present
// beforehand would be counted in the totals at the end.
void ReadLedger(TFormDM& dm, const LedgerFilter& f, const LedgerLookups& lookups, RowSet& list)
{
    Params p;
    bindRange(p, f.from, f.to);
    QString sql = QStringLiteral("select * from YB_JSXX where SettlementDate between :d1 and :d2");
    // The department condition comes as SQL text with its own parameters. Both have to be taken
    // over, or the statement would name parameters that nobody bound.
    const SqlFilter dept = DepartmentCondition(dm, db::Name("BMBM"), f.department);
    sql += dept.sql;
    p += dept.params;
    // Any text other than these two, such as "全部", adds no condition and lists both kinds.
    if (f.settlementType == QStringLiteral("医保结算"))
        equal(sql, p, "DJLX", QStringLiteral("XSD"), "kind");
    else if (f.settlementType == QStringLiteral("结算撤销"))
        equal(sql, p, "DJLX", QStringLiteral("XTD"), "kind");
    // Maps the window's wording to the stored status, the reverse of LedgerStatusText. "全部" is
    // deliberately not a key, so the contains test below skips the condition for it; the
    // certificate map works alike.
    static const QHash<QString, QString> statuses{{QStringLiteral("成功"), QStringLiteral("1")},
                                                  {QStringLiteral("失败"), QStringLiteral("0")},
                                                  {QStringLiteral("冲正"), QStringLiteral("2")}};
    if (statuses.contains(f.settlementStatus))
        equal(sql, p, "Status", statuses.value(f.settlementStatus), "status");
    static const QHash<QString, QString> certificates{{QStringLiteral("电子凭证"), QStringLiteral("01")},
                                                      {QStringLiteral("身份证"), QStringLiteral("02")},
                                                      {QStringLiteral("社保卡"), QStringLiteral("03")}};
    if (certificates.contains(f.certificate))
        equal(sql, p, "CertificateType", certificates.value(f.certificate), "cert");
    // For filters picked from a list: both an empty text and "%" mean no restriction.
    const auto code = [&](const char* column, const QString& value, const char* name) {
        if (!value.isEmpty() && value != kAll)
            equal(sql, p, column, value, name);
    };
    code("MedicalType", f.medicalType, "medType");
    code("PersonType", f.personType, "psnType");
    code("AreaCode", f.areaCode, "area");
    code("PayDept", f.payDept, "payDept");
    // For typed or exact filters only the empty text means no restriction; a "%" here is bound and
    // compared as an ordinary character.
    const auto exact = [&](const char* column, const QString& value, const char* name) {
        if (!value.isEmpty())
            equal(sql, p, column, value, name);
    };
    exact("PayType", f.payType, "payType");
    exact("SettlementNumber", f.settlementNumber, "setlId");
    exact("DJID", f.documentId, "docId");
    exact("PersonNumber", f.personNumber, "psnNumber");
    exact("PersonName", f.personName, "psnName");
    sql += localCondition(f.local);
    // The order puts rows of the same moment together by kind and then by document, so repeated
    // reads list them alike.
    sql += QStringLiteral(" order by SettlementDate, DJLX, DJID");

    RowSet found(dm.MainConnection);
    found.Open(sql, p);
    // With both kinds in one list, returns have to count against sales. When one kind was chosen,
    // the amounts keep their stored sign.
    const bool negate = f.settlementType == QStringLiteral("全部");
    // Columns with the same name in the table and in the list, taken over unchanged. Those that
    // need a name, a label or a sign are set one by one below.
    static const char* const copied[] = {"SettlementDate", "DJLX", "DJID", "PersonNumber", "PersonCode",
                                         "PersonName", "PersonSex", "PersonAge", "PersonUnit", "DiseaseName",
                                         "VisitNumber", "SettlementNumber", "BusinessSequence", "AreaCode",
                                         "RegionCode", "PayDept", "PayType", "MedicalType"};
    for (int r = 0; r < found.count(); ++r) {
        const int row = list.Append();
        for (const char* c : copied)
            list.setValue(row, QLatin1String(c), found.value(r, QLatin1String(c)));
        const QString kind = text(found, r, "DJLX");
        // Every kind other than "XSD" is labelled as a cancellation.
        list.setValue(row, QStringLiteral("SettlementType"),
                      kind == QLatin1String("XSD") ? QStringLiteral("医保结算") : QStringLiteral("结算撤销"));
        list.setValue(row, QStringLiteral("SettlementStatus"), LedgerStatusText(text(found, r, "Status")));
        list.setValue(row, QStringLiteral("PersonType"), nameOf(lookups.personTypes, text(found, r, "PersonType")));
        list.setValue(row, QStringLiteral("MedicalType_"), nameOf(lookups.medicalTypes, text(found, r, "MedicalType")));
        list.setValue(row, QStringLiteral("InsuranceType"),
                      nameOf(lookups.insuranceTypes, text(found, r, "InsuranceType")));
        list.setValue(row, QStringLiteral("BMMC"), nameOf(lookups.departments, text(found, r, "BMBM")));
        list.setValue(row, QStringLiteral("AreaName"),
                      nameOf(lookups.divisions, text(found, r, "AreaCode"), "code", "name"));
        // Under "全部" a sale of 100 and a return stored as 100 give 100 and -100, and the total
        // cell stays empty. Under "结算撤销" the same return shows 100.
        const double sign = negate && kind == QLatin1String("XTD") ? -1 : 1;
        for (const Amount& a : kAmounts) {
            FixedSum v(4);
            v += found.value(r, QLatin1String(a.stored)).toDouble();
            if (a.plus)
                v += found.value(r, QLatin1String(a.plus)).toDouble();
            list.setValue(row, QLatin1String(a.column), sign * v.value());
        }
        // Must follow the loop above: it copies the finished hifmi_pay cell, sign included, and
        // not a stored column of its own.
        list.setValue(row, QStringLiteral("hi_payamt_acc"), list.value(row, QStringLiteral("hifmi_pay")));
    }
    // Comes last because it also empties the zero cells. The label goes into SettlementType, where
    // the other rows carry their kind.
    appendTotals(list, kSummed, int(std::size(kSummed)), "SettlementType");
}

QString ReversalLogText(const QString& kind, const QString& id, const QString& msgId, const QString& infno)
{
    return QStringLiteral("医保冲正：%1 %2，报文ID %3，交易 %4").arg(kind, id, msgId, infno);
}

// The status test inside the update is what settles a race. If two users listed a row as "1", the
// first update makes it "2"; the second then finds no row with "1", changes nothing and returns
// false.
bool ClaimReversal(TFormDM& dm, const QString& kind, const QString& id, const QString& wasStatus)
{
    db::Transaction t(dm.MainConnection);
    const int n = db::exec(dm.MainConnection,
                           QStringLiteral("update YB_JSXX set Status=:reversed where DJLX=:k and DJID=:id and Status=:was"),
                           {{QStringLiteral("reversed"), QStringLiteral("2")},
                            {QStringLiteral("k"), kind},
                            {QStringLiteral("id"), id},
                            {QStringLiteral("was"), wasStatus}});
    // Logged only when a row was really claimed, and before the commit, so the entry belongs to
    // the same transaction as the update.
    if (n > 0)
        dm.WriteSystemLog(QStringLiteral("医保冲正：%1 %2 已冲正 (reversed)").arg(kind, id));
    t.commit();
    return n > 0;
}

// Expects the set empty and prepared by SetupTotalsColumns. It gives one row for each combination
// of region, clearing institution, clearing type and insurance type.
void ReadTotals(TFormDM& dm, const TotalsFilter& f, const LedgerLookups& lookups, RowSet& groups)
{
    Params p;
    bindRange(p, f.from, f.to);
    // Each amount is multiplied by the row's OS before summing, while count(1) counts every
    // settled row as one whatever its OS. Failed and reversed rows are left out by the status
    // condition.
    QString sql = QStringLiteral(
        "select RegionCode as mdtrtarea_admvs_,PayDept as clr_optins_,PayType as clr_type_,InsuranceType as insutype_,"
        "sum(HJ*OS) as medfee_sumamt,sum(TCZF*OS) as fund_pay_sumamt,sum(GRZF*OS) as acct_pay,"
        "sum(QBZF*OS) as wlt_fee_sumamt,count(1) as fixmedins_setl_cnt from YB_JSXX "
        "where Status=:settled and SettlementDate between :d1 and :d2");
    p.append({QStringLiteral("settled"), QStringLiteral("1")});
    const SqlFilter dept = DepartmentCondition(dm, db::Name("BMBM"), f.department);
    sql += dept.sql;
    p += dept.params;
    if (!f.regionCode.isEmpty() && f.regionCode != kAll)
        equal(sql, p, "RegionCode", f.regionCode, "region");
    // Without cash, settlements in which neither the fund nor the personal account paid anything
    // are dropped, which lowers the settlement count as well as the sums.
    if (!f.includeCash)
        sql += QStringLiteral(" and (TCZF>0 or GRZF>0)");
    sql += localCondition(f.local);
    // The order positions refer to the first four selected columns, the group codes, so those must
    // stay in front if the select list changes.
    sql += QStringLiteral(" group by RegionCode,PayDept,PayType,InsuranceType order by 1,2,3,4");
    RowSet found(dm.MainConnection);
    found.Open(sql, p);
    for (int r = 0; r < found.count(); ++r) {
        const int row = groups.Append();
        const QString region = text(found, r, "mdtrtarea_admvs_");
        const QString payDept = text(found, r, "clr_optins_");
        const QString payType = text(found, r, "clr_type_");
        const QString insutype = text(found, r, "insutype_");
        // The raw codes are kept next to the display texts, because a text such as "name(code)"
        // can no longer be used as a code.
        groups.setValue(row, QStringLiteral("mdtrtarea_admvs_"), region);
        groups.setValue(row, QStringLiteral("clr_optins_"), payDept);
        groups.setValue(row, QStringLiteral("clr_type_"), payType);
        groups.setValue(row, QStringLiteral("insutype_"), insutype);
        // Passes the database's sum through FixedSum so that it is rounded the same way as the
        // ledger amounts.
        const auto sum = [&](const char* c) {
            FixedSum s(4);
            s += found.value(r, QLatin1String(c)).toDouble();
            return s;
        };
        const double fund = sum("fund_pay_sumamt").value();
        const double acct = sum("acct_pay").value();
        groups.setValue(row, QStringLiteral("fund_pay_sumamt"), fund);
        groups.setValue(row, QStringLiteral("acct_pay"), acct);
        groups.setValue(row, QStringLiteral("wlt_fee_sumamt"), sum("wlt_fee_sumamt").value());
        // Without cash the fee total is not the stored total but what fund and account paid: a
        // fund sum of 80.5 and an account sum of 19.5 give 100, even if HJ sums to 130.
        FixedSum fundAndAcct(4);
        fundAndAcct += fund;
        fundAndAcct += acct;
        groups.setValue(row, QStringLiteral("medfee_sumamt"),
                        f.includeCash ? sum("medfee_sumamt").value() : fundAndAcct.value());
        groups.setValue(row, QStringLiteral("fixmedins_setl_cnt"), found.value(r, QStringLiteral("fixmedins_setl_cnt")).toInt());
        // The inList test is needed because nameOf returns the code when it finds nothing; an
        // unlisted "X1" would otherwise read "X1(X1)" and not plain "X1".
        const auto shown = [](const RowSet* list, const QString& code, const char* key, const char* name) {
            return inList(list, code, key) ? nameOf(list, code, key, name) + u'(' + code + u')' : code;
        };
        groups.setValue(row, QStringLiteral("mdtrtarea_admvs"), shown(lookups.divisions, region, "code", "name"));
        groups.setValue(row, QStringLiteral("clr_optins"), shown(lookups.clearingInstitutions, payDept, "BM", "MC"));
        groups.setValue(row, QStringLiteral("clr_type"), ClearingTypeText(payType));
        groups.setValue(row, QStringLiteral("insutype"), shown(lookups.insuranceTypes, insutype, "BM", "MC"));
    }
    appendTotals(groups, kGroupSummed, int(std::size(kGroupSummed)), "mdtrtarea_admvs");
}

// The department is compared with "=", without the DepartmentCondition of the reads, so it has to
// be one exact code. If a write throws, the rows committed before it stay repaired, but no result
// is returned.
RepairResult RepairSettlements(TFormDM& dm, const RepairInput& in)
{
    Params p;
    bindRange(p, in.from, in.to);
    p.append({QStringLiteral("settled"), QStringLiteral("1")});
    p.append({QStringLiteral("dept"), in.department});
    RowSet found(dm.MainConnection);
    // Reads only the keys of the settled rows; each full row is loaded in its own turn, just
    // before it is changed.
    found.Open(QStringLiteral("select DJLX, DJID from YB_JSXX where Status=:settled and SettlementDate between :d1 "
                              "and :d2 and BMBM=:dept order by DJLX, DJID"),
               p);
    // The stored column and the answer's key; a return takes the amounts with the sign changed
    // (the answer gives them negative) but the policy-scope amount as it is.
    struct Copy {
        // Sale and return answers use the same key for each amount except the cash one, which is
        // psn_cash_pay for a sale and cash_payamt otherwise.
        const char* column;
        const char* sale;
        const char* other;
        bool negate;
    };
    static const Copy copies[] = {
        {"FHZC", "inscp_scp_amt", "inscp_scp_amt", false}, {"JBTC", "hifp_pay", "hifp_pay", true},
        {"GWYBZ", "cvlserv_pay", "cvlserv_pay", true},     {"BCZF", "hifes_pay", "hifes_pay", true},
        {"DBZF", "hifmi_pay", "hifmi_pay", true},          {"DEZF", "hifob_pay", "hifob_pay", true},
        {"YLJZ", "maf_pay", "maf_pay", true},              {"QTZF", "oth_pay", "oth_pay", true},
        {"TCZF", "fund_pay_sumamt", "fund_pay_sumamt", true}, {"GRZF", "acct_pay", "acct_pay", true},
        {"ZFZF", "psn_cash_pay", "cash_payamt", true},     {"HJ", "medfee_sumamt", "medfee_sumamt", true},
    };
    RepairResult result;
    for (int r = 0; r < found.count(); ++r) {
        const QString kind = text(found, r, "DJLX");
        const QString id = text(found, r, "DJID");
        RowSet row(dm.MainConnection);
        // The only query here that also passes the table name, and the only set whose edits are
        // written back, by ApplyUpdates below.
        row.Open(QStringLiteral("select * from YB_JSXX where DJLX=:k and DJID=:id"),
                 {{QStringLiteral("k"), kind}, {QStringLiteral("id"), id}}, db::Name("YB_JSXX"));
        // The row may have gone since the keys were read; it is then skipped and not counted.
        if (row.count() == 0)
            continue;
        // Changes are collected first and written later, so a row that already agrees costs no
        // transaction and no log entry. The map sorts by column name, which also fixes the order
        // in the log text.
        QVariantMap changes;
        const auto change = [&](const QString& column, const QVariant& value) {
            const QVariant old = row.value(0, column);
            // Old and new value are compared as text, so a null cell and an empty text count as
            // equal.
            if (old.toString() != value.toString())
                changes.insert(column, value);
        };
        change(QStringLiteral("RegionCode"), in.regionCode);
        QString clrOptins, clrType;
        const QJsonObject answer = QJsonDocument::fromJson(row.value(0, QStringLiteral("SettlementData")).toString().toUtf8()).object();
        const QJsonValue setlValue = answer.value(QStringLiteral("setlinfo"));
        // A text that is not valid JSON parses to an empty object and ends up here without
        // setlinfo. Such a row keeps its amounts, is not listed as incomplete, and still gets its
        // region, institution and type below.
        if (setlValue.isObject()) {
            const QJsonObject setl = setlValue.toObject();
            // The literal text "null", and anything that is neither a text nor a number, become
            // empty, so that the fallbacks further down apply.
            const auto present = [](const QJsonValue& v) {
                const QString s = v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
                return s == QLatin1String("null") ? QString() : s;
            };
            clrOptins = present(setl.value(QStringLiteral("clr_optins")));
            clrType = present(setl.value(QStringLiteral("clr_type")));
            const bool sale = kind == QLatin1String("XSD");
            bool complete = true;
            // All keys are checked before the first amount is taken over, so a key missing at the
            // end of the table cannot leave a row half changed.
            for (const Copy& c : copies)
                if (!setl.contains(QLatin1String(sale ? c.sale : c.other)))
                    complete = false;
            // A return also takes its settlement number from the answer, so that key is required
            // too; a sale keeps the number it has.
            if (!sale && !setl.contains(QStringLiteral("setl_id")))
                complete = false;
            // A stored answer without every amount keeps all the row's amounts, never half of them.
            if (complete) {
                for (const Copy& c : copies) {
                    const QJsonValue v = setl.value(QLatin1String(sale ? c.sale : c.other));
                    // Amounts are accepted both as JSON numbers and as quoted texts.
                    const double value = v.isString() ? v.toString().toDouble() : v.toDouble();
                    FixedSum s(4);
                    // For a return, an answer of -35.2 is stored as 35.2, the form in which
                    // ReadLedger expects to apply its own minus sign.
                    s += (!sale && c.negate) ? -value : value;
                    change(QLatin1String(c.column), s.value());
                }
                if (!sale)
                    change(QStringLiteral("SettlementNumber"), present(setl.value(QStringLiteral("setl_id"))));
            } else {
                result.incomplete << kind + u' ' + id;
            }
        }
        // What the answer says wins; the administrator's input only fills the gap when the answer
        // names no institution or type. Both are also set on rows listed as incomplete.
        change(QStringLiteral("PayDept"), clrOptins.isEmpty() ? in.payDept : clrOptins);
        change(QStringLiteral("PayType"), clrType.isEmpty() ? in.payType : clrType);
        if (changes.isEmpty())
            continue;
        QStringList logged;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            // The old value has to be read before setValue overwrites it in the next step, or the
            // log would show the new value twice.
            logged << it.key() + u':' + row.value(0, it.key()).toString() + QStringLiteral("→") + it.value().toString();
            row.setValue(0, it.key(), it.value());
        }
        // Opened only once everything is worked out, so it spans just the write and its log entry.
        db::Transaction t(dm.MainConnection);
        row.ApplyUpdates();
        dm.WriteSystemLog(QStringLiteral("医保对账修复：%1 %2 %3").arg(kind, id, logged.join(u',')));
        t.commit();
        ++result.changed;
    }
    return result;
}

}  // namespace nation
