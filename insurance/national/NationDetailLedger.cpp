/*
 * Reconciles the insurance centre's settlement details with the settled rows of YB_JSXX and keeps
 * clearing applications in YB_JSSQ. MatchLocalSettlements joins the two sides by settlement id and
 * writes a verdict into stmt_rslt, which RepairRefundSettlementIds and BackFillSettlement then
 * read, so matching has to come before either of them. ReadDetailGroups, MatchLocalSettlements and
 * ReadClearingTotals start from the same storedSelection, which gives them the same idea of
 * period, department and cash. Changes to the store run inside a db::Transaction, and the repairs
 * and the back-fill also record old values in the system log.
 */
#include "NationDetailLedger.h"

#include "NationDeptFilter.h"

#include "InsuranceJournal.h"
#include "db/Db.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"
#include "docs/DataUtils.h"
#include "docs/Numbering.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>
#include <stdexcept>

namespace nation {

namespace {

using Params = QList<QPair<QString, QVariant>>;

// As a department this means no particular one: ReadApplications widens its selection for it,
// while BackFillSettlement refuses it because a stored row needs one real department.
const QString kAll = QStringLiteral("%");
// Used both as the filter in storedSelection and as the Status that BackFillSettlement writes, so
// a back-filled row passes the status condition of the next matching.
const QString kSettled = QStringLiteral("1");

// One column of a grid: name is the key used by value and setValue, and number chooses between a
// decimal and a text column. Titles are decoded as UTF-8, names as Latin-1, so names have to stay
// plain ASCII.
struct Field {
    const char* name;
    const char* title;
    bool number;
    int width;
};

const Field kDetailFields[] = {
    {"bill_id", "单据编号", false, 20},
    {"setl_id", "结算ID", false, 20},
    {"setl_time", "结算时间", false, 20},
    {"stmt_rslt", "对账结果", false, 10},
    {"psn_no", "人员编号", false, 10},
    {"psn_name", "人员姓名", false, 10},
    {"med_type", "医疗类别", false, 10},
    {"clr_optins", "清算机构", false, 10},
    {"clr_type", "清算类别", false, 10},
    {"insutype", "险种类型", false, 10},
    {"medfee_sumamt", "医疗费总额", true, 12},
    {"fund_pay_sumamt", "基金支付总额", true, 14},
    {"psn_pay", "个人支付金额", true, 14},
    {"acct_pay", "个人账户支出", true, 14},
    {"cash_payamt", "个人现金支付金额", true, 18},
    {"fulamt_ownpay_amt", "全自费金额", true, 12},
    {"overlmt_selfpay", "超限价自费费用", true, 14},
    {"preselfpay_amt", "先行自付金额", true, 12},
    {"inscp_amt", "符合范围金额", true, 12},
    {"dedc_std", "起付标准", true, 12},
    {"crt_dedc", "本次起付线", true, 12},
    {"act_pay_dedc", "实际支付起付线", true, 14},
    {"hifp_pay", "统筹基金支出", true, 12},
    {"pool_prop_selfpay", "基本医疗统筹支付比例", true, 20},
    {"hi_agre_sumfee", "医保认可费用总额", true, 20},
    {"cvlserv_pay", "公务员医疗补助资金支出", true, 30},
    {"hifes_pay", "补充医疗保险基金支出", true, 30},
    {"hifmi_pay", "大病补充医疗保险基金支出", true, 30},
    {"hifob_pay", "大额医疗补助基金支出", true, 30},
    {"hifdm_pay", "伤残人员医疗保障基金支出", true, 30},
    {"maf_pay", "医疗救助基金支出", true, 20},
    {"othfund_pay", "其它基金支付", true, 20},
    {"ownpay_hosp_part", "自费中医院负担部分", true, 20},
    {"balc", "余额", true, 10},
    {"acct_mulaid_pay", "账户共济支付金额", true, 20},
    {"refd_setl_flag", "退费结算标志", false, 20},
    {"cal_ipt_cnt", "计算住院次数标志", false, 20},
    {"setl_cashpay_way", "结算现金支付方式", false, 20},
    {"vali_flag", "有效标志", false, 20},
    {"init_setl_id", "原结算ID", false, 20},
    {"mdtrt_id", "就诊ID", false, 20},
    {"certno", "证件号码", false, 20},
    {"setl_type", "结算类别", false, 10},
    {"clr_way", "清算方式", false, 10},
    {"psn_setlway", "个人结算方式", false, 20},
    {"pay_loc", "支付地点类别", false, 20},
    {"fixmedins_code", "定点医药机构编号", false, 20},
    {"fixmedins_name", "定点医药机构名称", false, 20},
};

// Columns of the result list. SetupDetailResultColumns leaves out msgid by comparing this name, so
// renaming the entry would bring the column back for callers that asked for none.
const Field kResultFields[] = {
    {"psn_no", "人员编号", false, 40},
    {"mdtrt_id", "就诊ID", false, 40},
    {"setl_id", "结算ID", false, 40},
    {"msgid", "报文ID", false, 40},
    {"stmt_rslt", "对账结果", false, 10},
    {"refd_setl_flag", "退费结算标志", false, 14},
    {"remark", "备注", false, 50},
    {"hicent_medfee_sumamt", "医保中心医疗费总额", true, 22},
    {"hif_pay_sumamt", "医保中心基金支付", true, 22},
    {"hicent_acct_pay", "医保中心个人账户支付", true, 22},
    {"wlt_fee_sumamt", "医保中心医保钱包支付", true, 22},
};

// The order is part of the meaning: a positional loader such as LoadTabFile puts the n-th value of
// a line into the n-th column, so inserting or moving a name here shifts the values after it.
const char* const kCentreFields[] = {
    "setl_id",         "init_setl_id",      "mdtrt_id",        "psn_no",          "psn_name",
    "certno",          "pay_loc",           "fixmedins_code",  "fixmedins_name",  "setl_time",
    "med_type",        "setl_type",         "clr_type",        "clr_way",         "psn_setlway",
    "medfee_sumamt",   "fulamt_ownpay_amt", "overlmt_selfpay", "preselfpay_amt",  "inscp_amt",
    "dedc_std",        "crt_dedc",          "act_pay_dedc",    "hifp_pay",        "pool_prop_selfpay",
    "hi_agre_sumfee",  "cvlserv_pay",       "hifes_pay",       "hifmi_pay",       "hifob_pay",
    "hifdm_pay",       "maf_pay",           "othfund_pay",     "fund_pay_sumamt", "psn_pay",
    "acct_pay",        "cash_payamt",       "ownpay_hosp_part", "balc",           "acct_mulaid_pay",
    "refd_setl_flag",  "cal_ipt_cnt",       "setl_cashpay_way", "vali_flag",
};

// These columns hold the text to show. The first five have a partner with a trailing underscore,
// added in SetupClearingTotalsColumns, that keeps the bare code.
const Field kClearingTotalsFields[] = {
    {"mdtrtarea_admvs", "定点医疗机构行政区划", false, 30},
    {"clr_optins", "清算机构", false, 20},
    {"clr_type", "清算类别", false, 20},
    {"med_type", "医疗类别", false, 20},
    {"insutype", "险种类型", false, 20},
    {"medfee_sumamt", "医疗费总额", true, 16},
    {"fund_pay_sumamt", "基金支付总额", true, 16},
    {"acct_pay", "个人账户支付金额", true, 16},
};

void setup(RowSet& rows, const Field* fields, int count)
{
    for (int i = 0; i < count; ++i)
        TDataSetUtils::AddField(rows, QString::fromLatin1(fields[i].name), QString::fromUtf8(fields[i].title),
                                fields[i].number ? QStringLiteral("decimal") : QStringLiteral("text"), 255,
                                fields[i].width, true);
}

QString text(const RowSet& rows, int r, const char* c) { return rows.value(r, QLatin1String(c)).toString(); }

// Both ends are inclusive: 2024-03-01 to 2024-03-31 binds 2024-03-01 00:00:00 and 2024-03-31
// 23:59:59, so settlements made during the last day still count.
void bindRange(Params& p, const QDate& from, const QDate& to)
{
    p.append({QStringLiteral("d1"), from.startOfDay()});
    p.append({QStringLiteral("d2"), QDateTime(to, QTime(23, 59, 59))});
}

// 1 keeps the areas marked is_local, 2 keeps the others, and another value adds no condition. The
// text starts with " and", so it can only follow an existing where clause.
QString localCondition(int local)
{
    if (local == 1)
        return QStringLiteral(" and AreaCode in (select code from BM_XZQH where is_local=1)");
    if (local == 2)
        return QStringLiteral(" and AreaCode not in (select code from BM_XZQH where is_local=1)");
    return {};
}

// The stored settlements of the period: settled, the department, the amount condition.
QString storedSelection(TFormDM& dm, const QDate& from, const QDate& to, const QString& department,
                        bool includeCash, Params& p)
{
    // The parameters are appended to the caller's list as the text is built, so p must reach Open
    // together with this SQL. The names d1, d2 and settled are taken; conditions added later need
    // other names.
    bindRange(p, from, to);
    p.append({QStringLiteral("settled"), kSettled});
    QString sql = QStringLiteral(" where Status=:settled and SettlementDate between :d1 and :d2");
    const SqlFilter dept = DepartmentCondition(dm, db::Name("BMBM"), department);
    sql += dept.sql;
    p += dept.params;
    // Without cash, a settlement counts only if TCZF or GRZF paid something. A refund passes the
    // same test, because its amounts are stored positive and its sign is kept in OS.
    if (!includeCash)
        sql += QStringLiteral(" and (TCZF>0 or GRZF>0)");
    return sql;
}

// An amount in cents, as both sides are compared.
qint64 cents(double value) { return qint64(std::llround(value * 100)); }

// The system log keeps 255 characters an entry: a long text goes in several, each naming its
// subject.
void writeLog(TFormDM& dm, const QString& subject, const QStringList& parts)
{
    QString entry = subject;
    for (const QString& part : parts) {
        // The 1 is the joining space. With a 20-character subject and parts of 100, the entry
        // grows to 121 and then 222; a third part would make 323, so the entry is written and a
        // new one starts from the subject. The second test prevents an entry that holds nothing
        // but the subject.
        if (entry.size() + part.size() + 1 > 250 && entry != subject) {
            dm.WriteSystemLog(entry);
            entry = subject;
        }
        entry += u' ' + part;
    }
    dm.WriteSystemLog(entry);
}

// Tries each layout against the whole trimmed text; a bare date gives midnight. Empty text or an
// unknown layout gives an invalid QDateTime, which callers have to test before storing it.
QDateTime settlementTime(const QString& text)
{
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyyMMddHHmmss", "yyyy-MM-dd"}) {
        const QDateTime t = QDateTime::fromString(text.trimmed(), QLatin1String(f));
        if (t.isValid())
            return t;
    }
    return {};
}

// Gives "name(code)" and falls back to the bare code when there is no list or no matching row, so
// an unknown code stays visible. The comparison ignores case but the caller's spelling is kept:
// "a1" found as "A1" with name X gives "X(a1)".
QString nameWithCode(const RowSet* list, const QString& code, const char* key, const char* name)
{
    if (!list || code.isEmpty())
        return code;
    for (int r = 0; r < list->count(); ++r)
        if (list->value(r, QLatin1String(key)).toString().compare(code, Qt::CaseInsensitive) == 0) {
            const QString n = list->value(r, QLatin1String(name)).toString().trimmed();
            return n + u'(' + code + u')';
        }
    return code;
}

}  // namespace

// The first matching region decides, and a district that matches none of them gets Group. The
// result chooses the grouping columns in ReadDetailGroups.
DetailProcedure DetailProcedureOf(const QString& district)
{
    if (insurance::InRegion(district, QStringLiteral("黑龙江")))
        return DetailProcedure::CentreList;
    if (insurance::InRegion(district, QStringLiteral("湖北")))
        return DetailProcedure::Query;
    if (insurance::InRegion(district, QStringLiteral("陕西")))
        return DetailProcedure::GroupWithoutType;
    return DetailProcedure::Group;
}

// These are the two regions that DetailProcedureOf sends to Query and CentreList; look at both
// functions when a region changes its procedure.
bool MatchesHere(const QString& district) { return insurance::InRegion(district, QStringLiteral("湖北,黑龙江")); }

void SetupDetailColumns(RowSet& list) { setup(list, kDetailFields, int(std::size(kDetailFields))); }

void SetupDetailResultColumns(RowSet& list, bool withMessageId)
{
    // Adds the fields one at a time so that msgid can be skipped while the others keep the order
    // of the table.
    for (const Field& f : kResultFields)
        if (withMessageId || qstrcmp(f.name, "msgid") != 0)
            setup(list, &f, 1);
}

void SetupCentreListColumns(RowSet& rows)
{
    for (const char* name : kCentreFields)
        TDataSetUtils::AddField(rows, QString::fromLatin1(name), QString(), QStringLiteral("text"), 255, 0, true);
}

// Lists the distinct combinations that occur among the stored settlements of the period, one row
// for each. Combinations without a stored settlement do not appear.
void ReadDetailGroups(TFormDM& dm, const DetailFilter& f, DetailProcedure procedure, RowSet& groups)
{
    QString columns;
    // The columns chosen here serve as both the select list and the sort order. CentreList and
    // Query leave out BMBM, so settlements of several departments fall into one group there.
    switch (procedure) {
    case DetailProcedure::CentreList: columns = QStringLiteral("RegionCode,PayDept,PayType"); break;
    case DetailProcedure::Query: columns = QStringLiteral("RegionCode,MedicalType"); break;
    case DetailProcedure::GroupWithoutType: columns = QStringLiteral("BMBM,RegionCode,PayDept"); break;
    case DetailProcedure::Group: columns = QStringLiteral("BMBM,RegionCode,PayDept,PayType"); break;
    }
    Params p;
    QString sql = QStringLiteral("select distinct ") + columns + QStringLiteral(" from YB_JSXX") +
                  storedSelection(dm, f.from, f.to, f.department, f.includeCash, p);
    sql += localCondition(f.local);
    // An empty flag means no exclusion. The condition is left out altogether, not compared with an
    // empty text.
    if (!f.excludedFlag.isEmpty()) {
        // A row without a flag is not the flag: it takes part.
        sql += QStringLiteral(" and (BS is null or BS<>:flag)");
        p.append({QStringLiteral("flag"), f.excludedFlag});
    }
    sql += QStringLiteral(" order by ") + columns;
    groups.Open(sql, p);
}

// Appends one row per non-blank line, filling columns by position. Rows already present stay, and
// the columns must be set up beforehand, since values beyond the last column are dropped. A file
// that cannot be opened throws std::runtime_error with its name and the system's reason.
void LoadTabFile(const QString& fileName, RowSet& rows, bool utf8)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(fileName, file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark overrides the caller's choice of encoding. It is removed so that it
    // does not become part of the first value, which would spoil comparisons with it.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        utf8 = true;
    }
    QString content;
    if (utf8) {
        content = QString::fromUtf8(bytes);
    } else {
        // Whether Qt can decode GBK depends on how it was built and on the platform, hence the
        // validity test and the fallback to the system's 8-bit encoding.
        QStringDecoder gbk("GBK");
        content = gbk.isValid() ? gbk.decode(bytes) : QString::fromLocal8Bit(bytes);
    }
    const QStringList lines = content.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Trimming is only for this test. The split below works on the untrimmed line, because
        // leading tabs stand for empty columns and losing them would move the values to the left.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList values = line.split(u'\t');
        const int row = rows.Append();
        for (int i = 0; i < values.size() && i < rows.columns().size(); ++i) {
            // An empty value is not written, so its field stays as Append left it. "A", tab, tab,
            // "B" fills columns 0 and 2 and leaves column 1 alone.
            const QString v = values[i].trimmed();
            if (!v.isEmpty())
                rows.TrySetValue(row, i, v);
        }
    }
}

// Expects the raw code, not its own output: "1" gives 是, but 是 passed in again gives 否. A list
// must therefore go through RewriteResults or MatchLocalSettlements once, not through both.
QString RefundFlagText(const QString& flag)
{
    return flag == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
}

// Turns codes into display text in place. Both columns are replaced, so the raw codes are gone
// afterwards.
void RewriteResults(RowSet& list, const std::function<QString(const QString&)>& resultText)
{
    for (int r = 0; r < list.count(); ++r) {
        list.setValue(r, QStringLiteral("stmt_rslt"), resultText(text(list, r, "stmt_rslt")));
        list.setValue(r, QStringLiteral("refd_setl_flag"), RefundFlagText(text(list, r, "refd_setl_flag")));
    }
}

// Compares the centre's rows in list with the stored settlements, writes the verdicts into list
// and appends what only the store has. It expects raw refund flags and an empty stmt_rslt, since a
// verdict left from an earlier run would survive on an unmatched row. Returns the number of
// settlement dates corrected, which is 0 without repairDates.
int MatchLocalSettlements(TFormDM& dm, const DetailFilter& f, RowSet& list, bool repairDates)
{
    Params p;
    const QString sql = QStringLiteral("select * from YB_JSXX") +
                        storedSelection(dm, f.from, f.to, f.department, f.includeCash, p) +
                        QStringLiteral(" order by SettlementDate, DJLX, DJID");
    RowSet stored(dm.MainConnection);
    stored.Open(sql, p, db::Name("YB_JSXX"));
    const int centreRows = list.count();
    QHash<QString, int> byId;  // first centre row of each settlement id, any case
    // Walking backwards makes the first row win: if rows 2 and 5 share an id, 5 is inserted first
    // and 2 then replaces it.
    for (int r = centreRows - 1; r >= 0; --r)
        byId.insert(text(list, r, "setl_id").toLower(), r);

    QStringList repaired;
    for (int s = 0; s < stored.count(); ++s) {
        const QString number = text(stored, s, "SettlementNumber");
        // Centre rows without an id are indexed under the empty text. A stored row without a
        // number must not be looked up, or it would be matched with one of them.
        const auto found = number.isEmpty() ? byId.cend() : byId.constFind(number.toLower());
        int row;
        if (found != byId.cend()) {
            row = found.value();
            // Stored amounts are positive, a refund's sign is OS; the centre gives a refund negative.
            const int sign = stored.value(s, QStringLiteral("OS")).toInt() < 0 ? -1 : 1;
            // Compares in whole cents, so floating-point remainders do not matter. A stored refund
            // with HJ 120.50 and OS -1 becomes -12050 and agrees with the centre's -120.50. A null
            // amount reads as 0 on both sides.
            const auto agrees = [&](const char* mine, const char* theirs) {
                return cents(sign * stored.value(s, QLatin1String(mine)).toDouble()) ==
                       cents(list.value(row, QLatin1String(theirs)).toDouble());
            };
            // All four amounts have to agree; a difference of one cent in any of them makes the
            // row uneven.
            const bool even = agrees("HJ", "medfee_sumamt") && agrees("TCZF", "fund_pay_sumamt") &&
                              agrees("GRZF", "acct_pay") && agrees("ZFZF", "cash_payamt");
            list.setValue(row, QStringLiteral("stmt_rslt"), even ? kResultEven : kResultUneven);
            // The date is corrected whether or not the amounts agree, since the settlement id has
            // already identified the row.
            if (repairDates) {
                const QDateTime centre = settlementTime(text(list, row, "setl_time"));
                const QDateTime mine = stored.value(s, QStringLiteral("SettlementDate")).toDateTime();
                // An unreadable centre time never replaces a stored date. The change is only made
                // in the row set here and reaches the database with ApplyUpdates below.
                if (centre.isValid() && centre != mine) {
                    repaired << text(stored, s, "DJLX") + u' ' + text(stored, s, "DJID") + u':' +
                                    mine.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("→") +
                                    centre.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    stored.setValue(s, QStringLiteral("SettlementDate"), centre);
                }
            }
        } else {
            // A settlement the centre did not list becomes a row of its own. It is not entered in
            // byId, so two stored rows with the same unlisted number each get their own row.
            row = list.Append();
            const auto copy = [&](const char* to, const char* from) {
                list.setValue(row, QLatin1String(to), stored.value(s, QLatin1String(from)));
            };
            list.setValue(row, QStringLiteral("stmt_rslt"), kResultStoreOnly);
            copy("mdtrt_id", "VisitNumber");
            copy("setl_id", "SettlementNumber");
            copy("psn_no", "PersonCode");
            copy("psn_name", "PersonName");
            copy("med_type", "MedicalType");
            copy("insutype", "InsuranceType");
            copy("clr_optins", "PayDept");
            copy("clr_type", "PayType");
            copy("medfee_sumamt", "HJ");
            copy("fund_pay_sumamt", "TCZF");
            copy("acct_pay", "GRZF");
            copy("cash_payamt", "ZFZF");
            // A raw code like those of the centre, because the closing loop translates this column
            // for appended rows too.
            list.setValue(row, QStringLiteral("refd_setl_flag"), QStringLiteral("0"));
            list.setValue(row, QStringLiteral("setl_time"),
                          stored.value(s, QStringLiteral("SettlementDate")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        // Done for both branches: a matched centre row also receives the number of its stored
        // document.
        list.setValue(row, QStringLiteral("bill_id"), stored.value(s, QStringLiteral("DJID")));
    }
    // The dates and their log entries are written before one commit, so an exception from either
    // leaves the commit unreached. Without corrections no transaction is opened.
    if (repairDates && !repaired.isEmpty()) {
        db::Transaction t(dm.MainConnection);
        stored.ApplyUpdates();
        writeLog(dm, QStringLiteral("医保对明细账修复结算日期："), repaired);
        t.commit();
    }
    // Runs last because an empty stmt_rslt means "centre only" only after every stored row has had
    // its chance to match. The loop also covers the rows appended above.
    for (int r = 0; r < list.count(); ++r) {
        list.setValue(r, QStringLiteral("refd_setl_flag"), RefundFlagText(text(list, r, "refd_setl_flag")));
        if (text(list, r, "stmt_rslt").isEmpty())
            list.setValue(r, QStringLiteral("stmt_rslt"), kResultCentreOnly);
    }
    return repaired.size();
}

// Gives stored returns (XTD) the settlement id that the centre lists for a refund of the same
// visit. The list is not changed, so its verdicts stay as they were until matching is run again on
// a freshly loaded list.
RefundRepair RepairRefundSettlementIds(TFormDM& dm, const RowSet& list)
{
    RefundRepair result;
    for (int r = 0; r < list.count(); ++r) {
        // Tests the translated flag, so the list must already have been through the matching. Rows
        // found only in the store carry 否 and drop out here.
        if (text(list, r, "refd_setl_flag") != QStringLiteral("是") || text(list, r, "stmt_rslt") == kResultEven)
            continue;
        const QString setlId = text(list, r, "setl_id");
        const QString visit = text(list, r, "mdtrt_id");
        // Without a visit number there is nothing to find the return by, and without an id there
        // is nothing to write.
        if (setlId.isEmpty() || visit.isEmpty())
            continue;
        try {
            // Each refund has its own transaction, so a failure on one leaves those already
            // committed in place and the loop goes on with the next.
            db::Transaction t(dm.MainConnection);
            RowSet returns(dm.MainConnection);
            returns.Open(QStringLiteral("select DJID, SettlementNumber from YB_JSXX where DJLX=:k and VisitNumber=:v "
                                        "and (SettlementNumber is null or SettlementNumber<>:s)"),
                         {{QStringLiteral("k"), QStringLiteral("XTD")}, {QStringLiteral("v"), visit},
                          {QStringLiteral("s"), setlId}});
            // The select finds only returns whose number is missing or different, so a second run
            // over the same list changes nothing.
            if (returns.count() == 0)
                continue;
            // The old numbers have to be noted before the update, which overwrites them.
            QStringList logged;
            for (int i = 0; i < returns.count(); ++i)
                logged << QStringLiteral("XTD ") + text(returns, i, "DJID") + QStringLiteral(" SettlementNumber:") +
                              text(returns, i, "SettlementNumber") + QStringLiteral("→") + setlId;
            // Repeats the condition of the select above, so that the rows changed are the ones
            // just logged. Change both together.
            db::exec(dm.MainConnection,
                     QStringLiteral("update YB_JSXX set SettlementNumber=:s where DJLX=:k and VisitNumber=:v "
                                    "and (SettlementNumber is null or SettlementNumber<>:s)"),
                     {{QStringLiteral("s"), setlId}, {QStringLiteral("k"), QStringLiteral("XTD")},
                      {QStringLiteral("v"), visit}});
            writeLog(dm, QStringLiteral("医保对明细账修复退费结算ID："), logged);
            t.commit();
            // Counted only after the commit, so rolled-back work is not reported as changed.
            result.changed += returns.count();
        } catch (const db::DbError& e) {
            // The transaction was a local of the try block and is already gone here, so this log
            // entry does not belong to the failed work. Only db::DbError is collected; other
            // exceptions leave the function.
            const QString failure = QStringLiteral("就诊ID %1 结算ID %2：%3").arg(visit, setlId, e.message());
            dm.WriteSystemLog(QStringLiteral("医保对明细账修复退费结算ID失败：") + failure);
            result.failed << failure;
        }
    }
    return result;
}

// Stores one centre-only row as a settled XSD row in YB_JSXX, updating a row that already has this
// settlement number or else inserting one. Refusals come back as an outcome with a message;
// database errors are not caught here.
BackFill BackFillSettlement(TFormDM& dm, const RowSet& list, int row, const QString& department)
{
    if (department.isEmpty() || department == kAll)
        return {BackFillOutcome::NeedsDepartment, QStringLiteral("请选择具体的部门")};
    if (row < 0 || row >= list.count() || text(list, row, "stmt_rslt") != kResultCentreOnly)
        return {BackFillOutcome::NotCentreOnly, QStringLiteral("只能补登[中心多]的记录")};
    const QString setlId = text(list, row, "setl_id");
    const QString kind = QStringLiteral("XSD");
    // The document number is the last 15 characters of the settlement id: "12345678901234567890"
    // gives "678901234567890". Shorter ids are used whole. Two ids can share this ending, which is
    // why the key is checked below.
    const QString id = setlId.right(15);
    db::Connection& c = dm.MainConnection;
    db::Transaction t(c);
    RowSet found(c);
    // A centre-only row can still have a stored row, because the matching looked only at settled
    // rows of the chosen period and department. If there are several, the first by DJLX and DJID
    // is the one updated.
    found.Open(QStringLiteral("select * from YB_JSXX where SettlementNumber=:s order by DJLX, DJID"),
               {{QStringLiteral("s"), setlId}});
    const bool existing = found.count() > 0;
    const QString oldKind = existing ? text(found, 0, "DJLX") : QString();
    const QString oldId = existing ? text(found, 0, "DJID") : QString();
    // Another settlement's row under the new key is never overwritten.
    if (!existing || oldKind != kind || oldId != id) {
        // Looked up only if the settlement does not already own this key; otherwise it would find
        // itself and be refused.
        RowSet other(c);
        other.Open(QStringLiteral("select SettlementNumber from YB_JSXX where DJLX=:k and DJID=:id"),
                   {{QStringLiteral("k"), kind}, {QStringLiteral("id"), id}});
        // Nothing has been written at this point, so returning without a commit loses nothing.
        if (other.count() > 0)
            return {BackFillOutcome::KeyTaken,
                    QStringLiteral("单据编号[%1 %2]已有结算记录(结算ID %3)，不能补登结算ID %4")
                        .arg(kind, id, other.value(0, 0).toString(), setlId)};
    }
    const auto v = [&](const char* column) { return list.value(row, QLatin1String(column)); };
    // A missing amount is stored as 0 and not as null, so that later sums and comparisons have a
    // number to work with.
    const auto amount = [&](const char* column) {
        const QVariant value = v(column);
        return value.isNull() ? QVariant(0.0) : QVariant(value.toDouble());
    };
    const QDateTime when = settlementTime(v("setl_time").toString());
    // RegionCode takes six characters after the first one: "H12345600001" gives "123456". A
    // shorter code gives what is there, possibly an empty text.
    const QString code = v("fixmedins_code").toString();
    // One list drives the insert, the update and the record of old values, so a column added here
    // takes part in all three. Columns filled with an empty text have no source in the centre's
    // row, and an update clears them too.
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("DJLX"), kind},
        {QStringLiteral("DJID"), id},
        {QStringLiteral("OS"), 1},
        {QStringLiteral("BMBM"), department},
        {QStringLiteral("SettlementDate"), when.isValid() ? QVariant(when) : QVariant()},
        {QStringLiteral("PersonCode"), v("psn_no").toString()},
        {QStringLiteral("PersonName"), v("psn_name").toString()},
        {QStringLiteral("PersonNumber"), v("certno").toString()},
        {QStringLiteral("AreaCode"), v("clr_optins").toString()},
        {QStringLiteral("RegionCode"), code.mid(1, 6)},
        {QStringLiteral("VisitNumber"), v("mdtrt_id").toString()},
        {QStringLiteral("SettlementNumber"), setlId},
        {QStringLiteral("MedicalType"), v("med_type").toString()},
        {QStringLiteral("InsuranceType"), v("insutype").toString()},
        {QStringLiteral("PayType"), v("clr_type").toString()},
        {QStringLiteral("PayDept"), v("clr_optins").toString()},
        {QStringLiteral("Status"), kSettled},
        {QStringLiteral("FHZC"), amount("fund_pay_sumamt")},
        {QStringLiteral("TCZF"), amount("fund_pay_sumamt")},
        {QStringLiteral("JBTC"), amount("hifp_pay")},
        {QStringLiteral("GWYBZ"), amount("cvlserv_pay")},
        {QStringLiteral("BCZF"), amount("hifes_pay")},
        {QStringLiteral("DBZF"), amount("hifmi_pay")},
        {QStringLiteral("DEZF"), amount("hifob_pay")},
        {QStringLiteral("YLJZ"), amount("maf_pay")},
        {QStringLiteral("QTZF"), amount("othfund_pay")},
        {QStringLiteral("HJ"), amount("medfee_sumamt")},
        {QStringLiteral("GRZF"), amount("acct_pay")},
        {QStringLiteral("GJZF"), amount("acct_mulaid_pay")},
        {QStringLiteral("ZFZF"), amount("cash_payamt")},
        {QStringLiteral("GRZHYE"), amount("balc")},
        {QStringLiteral("PersonSex"), QString()},
        {QStringLiteral("PersonAge"), QString()},
        {QStringLiteral("PersonType"), QString()},
        {QStringLiteral("PersonUnit"), QString()},
        {QStringLiteral("DiseaseCode"), QString()},
        {QStringLiteral("DiseaseName"), QString()},
        {QStringLiteral("CertificateType"), QString()},
        {QStringLiteral("CertificateNo"), QString()},
        {QStringLiteral("SettlementType"), QString()},
    };
    Params params;
    QStringList names, holders, sets, oldValues;
    for (int i = 0; i < values.size(); ++i) {
        // Placeholders are numbered by position, so entry 1 becomes "DJID=:v1". The same
        // parameters then serve both statements, and the v prefix keeps them apart from oldk and
        // oldid.
        const QString holder = QStringLiteral("v%1").arg(i);
        names << values[i].first;
        holders << u':' + holder;
        sets << values[i].first + QStringLiteral("=:") + holder;
        params.append({holder, values[i].second});
        if (existing) {
            const QVariant was = found.value(0, values[i].first);
            const QVariant now = values[i].second;
            bool same = was.toString() == now.toString();
            // Amounts that differ only as text, such as "12.50" and "12.5", are compared in cents
            // and not logged as a change. A null old value is left out of this, so null becoming 0
            // is recorded.
            if (!same && now.typeId() == QMetaType::Double && !was.isNull())
                same = cents(was.toDouble()) == cents(now.toDouble());
            if (!same)
                oldValues << values[i].first + u':' + was.toString() + QStringLiteral("→") + now.toString();
        }
    }
    // The row is addressed by its old key because the set list itself writes DJLX and DJID, which
    // moves the row to the new key.
    if (existing) {
        params.append({QStringLiteral("oldk"), oldKind});
        params.append({QStringLiteral("oldid"), oldId});
        db::exec(c, QStringLiteral("update YB_JSXX set ") + sets.join(u',') +
                        QStringLiteral(" where DJLX=:oldk and DJID=:oldid"),
                 params);
    } else {
        db::exec(c, QStringLiteral("insert into YB_JSXX (") + names.join(u',') + QStringLiteral(") values (") +
                        holders.join(u',') + u')',
                 params);
    }
    // The entry the insurance journal recognises a back-filled row by (it has no sale document).
    dm.WriteSystemLog(documents::BackFilledLogText(kind, id, setlId));
    // Written before the commit, while the old values exist only in this list; the update has
    // already replaced them in the row.
    if (existing)
        writeLog(dm, QStringLiteral("医保结算补登旧值：%1 %2").arg(oldKind, oldId), oldValues);
    t.commit();
    return {BackFillOutcome::Done, QStringLiteral("补登成功！")};
}

// ---- Clearing applications ----

QString ApplicationStatusText(const QString& status)
{
    // Only "1" reads as applied. Every other status, an empty one included, is shown as withdrawn.
    return status == QLatin1String("1") ? QStringLiteral("已申请") : QStringLiteral("已撤销");
}

// Reads at most 100 applications, newest first, with id deciding between equal create_at values.
// StoreApplication saves only the day there, so such ties are usual.
void ReadApplications(TFormDM& dm, const QString& department, RowSet& list)
{
    Params p;
    QString where;
    if (department.isEmpty() || department == kAll) {
        // The administrator sees every application; anyone else those of the departments granted.
        const SqlFilter dept = DepartmentCondition(dm, db::Name("department_id"), kAll);
        // An empty condition means no restriction, and then no where clause is added. Otherwise
        // 1=1 gives the " and" of the department condition something to follow, and the brackets
        // enclose the whole "or", which also admits applications without a department.
        if (!dept.isEmpty()) {
            where = QStringLiteral(" where (1=1") + dept.sql + QStringLiteral(" or department_id is null)");
            p += dept.params;
        }
    } else {
        const SqlFilter dept = DepartmentCondition(dm, db::Name("department_id"), department);
        where = QStringLiteral(" where (1=1") + dept.sql + QStringLiteral(" or department_id is null)");
        p += dept.params;
    }
    list.Open(QStringLiteral("select * from YB_JSSQ") + where + QStringLiteral(" order by create_at desc, id desc ") +
                  dm.MainConnection.dialect().limit(100),
              p, db::Name("YB_JSSQ"));
}

// Records an application with status "1" and returns its id, which MarkApplicationCancelled needs
// later. An empty department or is_local is stored as null; a null department is what
// ReadApplications looks for.
QString StoreApplication(TFormDM& dm, const Application& a)
{
    // A caller's own id is kept; a new key is made only if there is none.
    const QString id = a.id.isEmpty() ? Numbering::NewTimeKey(0) : a.id;
    db::Transaction t(dm.MainConnection);
    db::exec(dm.MainConnection,
             QStringLiteral("insert into YB_JSSQ (id, clr_type, clr_ym, clr_appy_sn, status, department_id, begin_date, "
                            "end_date, is_local, operator, create_at) values (:id, :type, :ym, :sn, :status, :dept, "
                            ":begin, :end, :local, :op, :at)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("type"), a.clrType},
              {QStringLiteral("ym"), a.clrYm},
              {QStringLiteral("sn"), a.clrAppySn},
              {QStringLiteral("status"), QStringLiteral("1")},
              {QStringLiteral("dept"), a.department.isEmpty() ? QVariant() : QVariant(a.department)},
              {QStringLiteral("begin"), a.begin.toString(QStringLiteral("yyyy-MM-dd"))},
              {QStringLiteral("end"), a.end.toString(QStringLiteral("yyyy-MM-dd"))},
              {QStringLiteral("local"), a.isLocal.isEmpty() ? QVariant() : QVariant(a.isLocal)},
              {QStringLiteral("op"), dm.OperatorName},
              {QStringLiteral("at"), (dm.SessionDate.isValid() ? dm.SessionDate : QDate::currentDate()).startOfDay()}});
    t.commit();
    return id;
}

// Sets the status whatever it was before. An unknown id changes no row and raises no error.
void MarkApplicationCancelled(TFormDM& dm, const QString& id)
{
    db::Transaction t(dm.MainConnection);
    db::exec(dm.MainConnection, QStringLiteral("update YB_JSSQ set status=:s where id=:id"),
             {{QStringLiteral("s"), QStringLiteral("2")}, {QStringLiteral("id"), id}});
    t.commit();
}

// Returns how many applications were cancelled. Only those with status "1" are touched, so a
// second call for the same month gives 0. The local mark must be stored exactly as 是; a null one
// does not match.
int CancelLocalApplicationsOfMonth(TFormDM& dm, const QString& clrYm)
{
    db::Transaction t(dm.MainConnection);
    // Only the local applications: a foreign one of the month stays applied until it is
    // cancelled by its own number.
    const int n = db::exec(dm.MainConnection,
                           QStringLiteral("update YB_JSSQ set status=:cancelled where clr_ym=:ym and status=:applied "
                                          "and is_local=:local"),
                           {{QStringLiteral("cancelled"), QStringLiteral("2")},
                            {QStringLiteral("ym"), clrYm},
                            {QStringLiteral("applied"), QStringLiteral("1")},
                            {QStringLiteral("local"), QStringLiteral("是")}});
    t.commit();
    return n;
}

// Turns a year and a month into text bounds for the whole month. On false, begin and end keep
// their former contents, so the result has to be checked.
bool MonthBounds(const QString& year, const QString& month, QString& begin, QString& end)
{
    bool yearOk = false, monthOk = false;
    const int y = year.trimmed().toInt(&yearOk);
    const int m = month.trimmed().toInt(&monthOk);
    // A text that is not a number parses as 0, which QDate takes as an invalid year or month; a
    // month of 13 fails the same way.
    const QDate first(y, m, 1);
    if (!yearOk || !monthOk || !first.isValid())
        return false;
    // Going to the next month and back one day handles differing lengths and leap years:
    // 2024-02-01 becomes 2024-03-01 and then 2024-02-29.
    const QDate last = first.addMonths(1).addDays(-1);
    begin = first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    end = last.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    return true;
}

void SetupClearingTotalsColumns(RowSet& totals)
{
    setup(totals, kClearingTotalsFields, int(std::size(kClearingTotalsFields)));
    TDataSetUtils::AddField(totals, QStringLiteral("clr_cnt"), QStringLiteral("结算条数"), QStringLiteral("int"), 0, 10, true);
    TDataSetUtils::AddField(totals, QStringLiteral("is_local"), QStringLiteral("是否本地"), QStringLiteral("text"), 255, 10, true);
    // The underscored columns keep the bare codes of each group, because the columns shown hold
    // "name(code)" texts that are awkward to use as keys.
    const char* const hidden[][2] = {{"mdtrtarea_admvs_", "定点医疗机构行政区划"},
                                     {"clr_optins_", "清算机构"},
                                     {"clr_type_", "清算类别"},
                                     {"med_type_", "医疗类别"},
                                     {"insutype_", "险种类型"}};
    for (const auto& h : hidden)
        TDataSetUtils::AddField(totals, QLatin1String(h[0]), QString::fromUtf8(h[1]), QStringLiteral("text"), 255, 0, false);
}

// Fills totals with one row per clearing group and a closing sum row. It expects the columns of
// SetupClearingTotalsColumns and an empty row set, since the sums run over all rows present and
// would take in an earlier total.
void ReadClearingTotals(TFormDM& dm, const ClearingTotalsFilter& f, const LedgerLookups& lookups, RowSet& totals)
{
    Params p;
    QString sql = QStringLiteral("select RegionCode as mdtrtarea_admvs_,");
    // PayDept separates the groups only for foreign settlements. The select list and the group by
    // list below have to change together, or the database may reject the query.
    if (f.foreign)
        sql += QStringLiteral("PayDept as clr_optins_,");
    // Multiplying by OS lets refunds cancel settlements: 100 with OS 1 and 100 with OS -1 give 0,
    // while clr_cnt still counts 2 rows.
    sql += QStringLiteral("PayType as clr_type_,MedicalType as med_type_,InsuranceType as insutype_,"
                          "sum(HJ*OS) as medfee_sumamt,sum(TCZF*OS) as fund_pay_sumamt,sum(GRZF*OS) as acct_pay,"
                          "count(1) as clr_cnt from YB_JSXX");
    sql += storedSelection(dm, f.from, f.to, f.department, f.includeCash, p);
    sql += localCondition(f.foreign ? 2 : 1);
    const QString groups = f.foreign ? QStringLiteral("RegionCode,PayDept,PayType,MedicalType,InsuranceType")
                                     : QStringLiteral("RegionCode,PayType,MedicalType,InsuranceType");
    sql += QStringLiteral(" group by ") + groups + QStringLiteral(" order by ") + groups;
    RowSet found(dm.MainConnection);
    found.Open(sql, p);
    // Passes a single amount through the same FixedSum(4) as the totals. A null sum reads as 0.
    const auto fixed = [](const QVariant& v) {
        FixedSum s(4);
        s += v.toDouble();
        return s.value();
    };
    for (int r = 0; r < found.count(); ++r) {
        const int row = totals.Append();
        const QString region = text(found, r, "mdtrtarea_admvs_");
        const QString payType = text(found, r, "clr_type_");
        const QString medType = text(found, r, "med_type_");
        const QString insutype = text(found, r, "insutype_");
        totals.setValue(row, QStringLiteral("mdtrtarea_admvs_"), region);
        totals.setValue(row, QStringLiteral("clr_type_"), payType);
        totals.setValue(row, QStringLiteral("med_type_"), medType);
        totals.setValue(row, QStringLiteral("insutype_"), insutype);
        const double fund = fixed(found.value(r, QStringLiteral("fund_pay_sumamt")));
        const double acct = fixed(found.value(r, QStringLiteral("acct_pay")));
        FixedSum fee(4);
        // Without cash the fee is rebuilt from what the fund and the account paid, so that it
        // covers no cash share: a fee of 100 with 60 from the fund and 25 from the account counts
        // as 85.
        if (f.includeCash) {
            fee += fixed(found.value(r, QStringLiteral("medfee_sumamt")));
        } else {
            fee += fund;
            fee += acct;
        }
        totals.setValue(row, QStringLiteral("medfee_sumamt"), fee.value());
        totals.setValue(row, QStringLiteral("fund_pay_sumamt"), fund);
        totals.setValue(row, QStringLiteral("acct_pay"), acct);
        totals.setValue(row, QStringLiteral("clr_cnt"), found.value(r, QStringLiteral("clr_cnt")).toInt());
        // A lookup list may be null; the cell then shows the bare code.
        totals.setValue(row, QStringLiteral("mdtrtarea_admvs"), nameWithCode(lookups.divisions, region, "code", "name"));
        totals.setValue(row, QStringLiteral("is_local"), f.foreign ? QStringLiteral("否") : QStringLiteral("是"));
        if (f.foreign) {
            const QString optins = text(found, r, "clr_optins_");
            totals.setValue(row, QStringLiteral("clr_optins_"), optins);
            totals.setValue(row, QStringLiteral("clr_optins"), optins);
        }
        totals.setValue(row, QStringLiteral("clr_type"), ClearingTypeText(payType));
        totals.setValue(row, QStringLiteral("med_type"), nameWithCode(lookups.medicalTypes, medType, "BM", "MC"));
        totals.setValue(row, QStringLiteral("insutype"), nameWithCode(lookups.insuranceTypes, insutype, "BM", "MC"));
    }
    const char* const summed[] = {"medfee_sumamt", "fund_pay_sumamt", "acct_pay"};
    FixedSum sums[3] = {FixedSum(4), FixedSum(4), FixedSum(4)};
    // Taken before the sum row is appended, which keeps that row out of its own sum.
    const int last = totals.count();
    for (int r = 0; r < last; ++r)
        for (int i = 0; i < 3; ++i) {
            const QString column = QLatin1String(summed[i]);
            const QVariant v = totals.value(r, column);
            // Added before the cell may be blanked below, so an amount under half a cent still
            // counts in the total although its cell becomes empty.
            sums[i] += v.toDouble();
            if (!v.isNull() && cents(v.toDouble()) == 0)
                totals.setValue(r, column, QVariant());
        }
    // The sum row is added even when no group was found. Zero sums stay unset, like the zero cells
    // above, and clr_cnt is not summed.
    const int t = totals.Append();
    totals.setValue(t, QStringLiteral("mdtrtarea_admvs"), kLedgerTotalRow);
    for (int i = 0; i < 3; ++i)
        if (sums[i].value() != 0)
            totals.setValue(t, QLatin1String(summed[i]), sums[i].value());
}

}  // namespace nation
