/*
 * Builds the messages that regional medical-insurance helpers take from sales, stock documents,
 * medicine master data and stock rows, sends them through Api->CallHelper and reports the result.
 * CallRegionalHelper checks two-layered answers against a HelperRule; the Guangzhou and NeuSoft
 * wrappers add the error box, so the methods above them just return or stop on failure. The
 * Shandong sale reads its flatter answer itself. Guangzhou stock uploads share one query,
 * openUploadLines, driven by a table of document kinds, and log a batch number after success. The
 * two NeuSoft bulk syncs work page by page and move on only once a page has been accepted.
 */
#include "NationRegional.h"

#include "NationDeptFilter.h"
#include "YB_NationApi.h"
#include "YB_NationService.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/MsgUtils.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace nation {

namespace {

// Turns a JSON value into text so that a status code compares equal whether the service sends it
// as a number or as a string: both 0 and "0" give "0", and 200 gives "200" with no decimal point.
// A missing or null member gives an empty string, which matches no success code used here.
QString textOf(const QJsonValue& v)
{
    // Strings are returned untouched, so "00" stays different from "0".
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return v.toVariant().toString();
}

}  // namespace

// The values are, in order, the outer code member, its success value, the outer message member and
// the success value of the code inside data. The static object is built on the first call and
// lives until the program ends, so callers may keep the reference.
const HelperRule& GuangzhouRule()
{
    static const HelperRule rule{QStringLiteral("code"), QStringLiteral("0"), QStringLiteral("message"),
                                 QStringLiteral("0")};
    return rule;
}

// NeuSoft names its outer members differently and uses two success values: "0" outside and "200"
// inside data. An answer with retcode 0 and an inner code of 500 is therefore a failure.
const HelperRule& NeuSoftRule()
{
    static const HelperRule rule{QStringLiteral("retcode"), QStringLiteral("0"), QStringLiteral("retmsg"),
                                 QStringLiteral("200")};
    return rule;
}

// Sends one request and checks the answer in layers: delivery, outer code, readable data, inner
// code. The first layer that fails sets the failure text and ends the check, and ok becomes true
// only after all of them pass. The failure text can be empty when the service gives no message, so
// callers must test ok and not the text.
HelperOutcome CallRegionalHelper(TYB_NationApi& api, const QString& helper, const QString& method,
                                 const QString& payloadMember, const QJsonValue& payload, const HelperRule& rule)
{
    QJsonObject request;
    // The payload goes under a name chosen by the caller, because the helpers differ: "input" for
    // Guangzhou, "data" for NeuSoft.
    request.insert(QStringLiteral("method"), method);
    request.insert(payloadMember, payload);
    const QJsonObject reply = api.CallHelper(helper, request);
    HelperOutcome out;
    // The answer made up for an unreachable Ferrox passes no envelope's checks.
    if (api.LastDelivery != Delivery::Answered) {
        // This message is read under the fixed name "message" and not under rule.messageMember,
        // since the answer does not come from the regional service and does not follow its
        // envelope.
        out.failure = reply.value(QStringLiteral("message")).toString();
        if (out.failure.isEmpty())
            out.failure = QStringLiteral("医保服务没有应答");
        return out;
    }
    // An answer without the code member fails here as well, because textOf gives an empty string
    // for it.
    if (textOf(reply.value(rule.codeMember)) != rule.codeOk) {
        out.failure = textOf(reply.value(rule.messageMember));
        return out;
    }
    // The data member may be an object or a string that itself holds JSON, such as "{\"code\":0}";
    // both end up as the same object. Unparsable text, an array or a missing member gives an empty
    // object and is caught by the next check.
    const QJsonValue data = reply.value(QStringLiteral("data"));
    const QJsonObject inner =
        data.isObject() ? data.toObject() : QJsonDocument::fromJson(data.toString().toUtf8()).object();
    if (inner.isEmpty()) {
        out.failure = QStringLiteral("应答中没有可读的data");
        return out;
    }
    // The inner layer uses "code" and "message" under both rules; only the expected success value
    // varies.
    if (textOf(inner.value(QStringLiteral("code"))) != rule.innerOk) {
        out.failure = textOf(inner.value(QStringLiteral("message")));
        return out;
    }
    out.ok = true;
    return out;
}

// Maps an index to a document kind, a title and the change type sent with each line. The kind must
// also be a key in kUploadKinds, because UploadGuangzhouStockChanges passes it to openUploadLines.
GuangzhouStockChange GuangzhouStockChangeAt(int index)
{
    static const GuangzhouStockChange changes[kGuangzhouStockChanges] = {
        {"DRD", "调拨单", "101"}, {"DCD", "调拨单", "102"}, {"BYD", "报溢单", "103"},
        {"BSD", "报损单", "104"}, {"PY", "盘点单", "103"},  {"PK", "盘点单", "104"}};
    // An index out of range is pulled to the nearest end and not rejected: -1 gives the DRD entry
    // and 99 the PK entry. A caller's loop has to stop at kGuangzhouStockChanges itself, or the
    // last kind is uploaded again.
    return changes[std::clamp(index, 0, kGuangzhouStockChanges - 1)];
}

// Lists the months from January up to and including the settlement month as year plus two-digit
// month: 2024-03-15 gives 202401, 202402, 202403. An invalid date has month 0, so the list is
// empty.
QStringList CumulativeMonths(const QDate& settlementDate)
{
    QStringList months;
    for (int m = 1; m <= settlementDate.month(); ++m)
        months << QString::number(settlementDate.year()) + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return months;
}

}  // namespace nation

using namespace nation;

namespace {

// In Qt formats MM is the month and mm the minute, so the case of these letters matters.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Formats a database value and gives an empty string when it holds no valid date, so the JSON
// member is still sent, just empty.
QString dateText(const QVariant& v, const QString& format = kDateFormat)
{
    const QDateTime t = db::toDateTime(v);
    return t.isValid() ? t.toString(format) : QString();
}

// Gives "0" when the type text contains 非 and "1" otherwise, which includes an empty type. The
// otcflag in SyncProducts tests the same character with the opposite result.
QString rxFlag(const QString& drugType) { return drugType.contains(QStringLiteral("非")) ? QStringLiteral("0") : QStringLiteral("1"); }

// The lines an invoicing upload reads: the kind's tables and columns come from this table only.
struct UploadKind {
    // The name openUploadLines looks for; it has to be unique in the table and match the caller's
    // text exactly.
    const char* key;
    const char* header;
    const char* lines;
    // Which header column the department filter applies to. DRD and DCD read the same two tables
    // and differ only here: one filters by DRBMBM, the other by DCBMBM.
    db::Name deptColumn;
    // Raw SQL appended to the select list, so a non-empty value has to start with a comma. A
    // column can be read from the rows only if its kind lists it here or it is among the common
    // ones.
    const char* columns;    // after the common ones
    const char* condition;  // after the common ones
};
// PY and PK split one stocktaking document by the sign of SL. PK negates the quantity, so a line
// with -5 is uploaded as 5, and a line with 0 belongs to neither. QCKCD selects no price or
// handler, and only RKD and THD supply PJHM and DWMC.
const UploadKind kUploadKinds[] = {
    {"QCKCD", "QCKCD_ZB", "QCKCD_MX", db::Name("Z.BMBM"), ", M.SL", ""},
    {"RKD", "RKD_ZB", "RKD_MX", db::Name("Z.BMBM"), ", Z.PJHM, Z.DWMC, Z.JBRMC, M.DJ, M.SL", ""},
    {"THD", "THD_ZB", "THD_MX", db::Name("Z.BMBM"), ", Z.PJHM, Z.DWMC, Z.JBRMC, M.DJ, M.SL", ""},
    {"DRD", "DBD_ZB", "DBD_MX", db::Name("Z.DRBMBM"), ", Z.JBRMC, M.DJ, M.SL", ""},
    {"DCD", "DBD_ZB", "DBD_MX", db::Name("Z.DCBMBM"), ", Z.JBRMC, M.DJ, M.SL", ""},
    {"BYD", "BYD_ZB", "BYD_MX", db::Name("Z.BMBM"), ", Z.JBRMC, M.DJ, M.SL", ""},
    {"BSD", "BSD_ZB", "BSD_MX", db::Name("Z.BMBM"), ", Z.JBRMC, M.DJ, M.SL", ""},
    {"PY", "PDD_ZB", "PDD_MX", db::Name("Z.BMBM"), ", Z.JBRMC, M.DJ, M.SL", " and M.SL>0"},
    {"PK", "PDD_ZB", "PDD_MX", db::Name("Z.BMBM"), ", Z.JBRMC, M.DJ, -M.SL as SL", " and M.SL<0"},
};

// The approved lines of the kind in the days given whose medicine is matched, by document and line.
void openUploadLines(TFormDM& dm, RowSet& rows, const QString& key, const QString& deptId, const QDate& from,
                     const QDate& to)
{
    // Looks up the kind, then puts the query together from the table's fixed texts, while the
    // dates and the department go in as bound parameters. The rows stay in the caller's RowSet.
    const UploadKind* kind = nullptr;
    for (const UploadKind& k : kUploadKinds)
        if (key == QLatin1String(k.key))
            kind = &k;
    // Without this check an unknown key would dereference a null pointer below. The exception
    // leaves the upload method before anything is sent.
    if (!kind)
        throw db::DbError(QStringLiteral("未知的单据类型[") + key + u']');
    // The text from SqlDateRange is placed right after "between", so it has to supply both bounds
    // joined by "and".
    SqlFilter f = SqlDateRange(from, to);
    const SqlFilter dept = nation::DepartmentCondition(dm, kind->deptColumn, deptId);
    // The inner join on BM_YP drops lines whose medicine is no longer in the master table, and the
    // YBBM condition drops those without a matched code. The kind's condition and the department
    // filter are appended as they are, so each has to bring its own leading "and" or be empty.
    const QString sql =
        QStringLiteral("select Z.ID, Z.RQ, Z.ZDR, M.YPBM, M.YPMC, M.YPGG, M.SCPH, M.YXQZ, M.SCRQ, Y.PZWH, Y.SCCJ, "
                       "Y.YBBM, Y.JXBM, Y.YPLX") +
        QLatin1String(kind->columns) + QStringLiteral(" from ") + QLatin1String(kind->header) + QStringLiteral(" Z join ") +
        QLatin1String(kind->lines) +
        QStringLiteral(" M on Z.ID=M.ID join BM_YP Y on M.YPBM=Y.BM where Z.SH='T' and Z.RQ between ") + f.sql +
        QStringLiteral(" and Y.YBBM is not null and Y.YBBM<>''") + QLatin1String(kind->condition) + dept.sql +
        QStringLiteral(" order by Z.ID, M.XH");
    rows.Open(sql, f.params + dept.params);
}

QString text(const RowSet& rows, int row, const char* column) { return rows.value(row, QString::fromLatin1(column)).toString(); }
double number(const RowSet& rows, int row, const char* column)
{
    return rows.value(row, QString::fromLatin1(column)).toDouble();
}

}  // namespace

// ---- The helper envelopes with their boxes --------------------------------------------------

bool TYB_NationService::CallGuangzhouHelper(QWidget* owner, const QString& title, const QString& method,
                                            const QJsonObject& input)
{
    // Shows the error box itself on failure, so callers only need the returned bool and should not
    // report the same error again.
    const HelperOutcome out = CallRegionalHelper(*Api, QStringLiteral("Guangzhouyibao"), method,
                                                 QStringLiteral("input"), input, GuangzhouRule());
    if (!out.ok)
        ShowErrorBox(owner, title + QStringLiteral("上传失败"), out.failure);
    return out.ok;
}

bool TYB_NationService::CallNeuSoftHelper(QWidget* owner, const QString& title, const QString& method,
                                          const QJsonValue& data)
{
    // The service asks for a pause before each call; the window repaints meanwhile but takes no
    // input, so nothing starts a second call.
    const int wait = dm_.Settings.YB_NeuSoftWait;
    if (wait > 0) {
        // A local event loop waits without freezing the window. Timers and other non-input events
        // still run during it, so code they trigger can execute before this method goes on. Qt
        // holds back clicks and keys and delivers them afterwards.
        QEventLoop loop;
        QTimer::singleShot(wait, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const HelperOutcome out =
        CallRegionalHelper(*Api, QStringLiteral("NeuSoft"), method, QStringLiteral("data"), data, NeuSoftRule());
    if (!out.ok)
        ShowErrorBox(owner, title + QStringLiteral("失败"), out.failure);
    return out.ok;
}

// ---- Yearly cumulative amounts (5206) -------------------------------------------------------

bool TYB_NationService::CumulativeInfo(QWidget* owner, const QString& psnNo, const QDate& settlementDate,
                                       QJsonObject& result)
{
    // Other districts and an invalid date return false and leave result untouched. From here on
    // the method returns true, even when a query fails, so the return value tells whether the
    // lookup applies and not whether it is complete.
    if (!District().Among(QStringLiteral("山西,湖北,湖南,内蒙古,甘肃")) || !settlementDate.isValid())
        return false;
    // A named total over several type codes; codes lists them joined by plus signs and is searched
    // as text.
    struct Group {
        const char* member;
        const char* codes;
        double sum = 0;
    };
    Group groups[] = {{"jbyl", "D310101+D390101"},
                      {"dbyl", "D390201"},
                      {"yljz", "D6101011+D6101014+D6101012"},
                      {"mztc", "D999701"},
                      {"qfx", "Q0000_BIZ1101"}};
    result = QJsonObject();
    // Each month is queried separately and added up. If January gives 100 for D310101 and 20 for
    // D390101 and February gives 50 for D310101, result holds 150 and 20 under the codes and 170
    // under jbyl.
    for (const QString& month : CumulativeMonths(settlementDate)) {
        QJsonValue output;
        // A failed query, an answer that is not an array and an empty month all end the walk. The
        // group members are then absent from result and not zero, so a reader can tell a partial
        // answer by their absence.
        if (!QueryCumulative(owner, psnNo, month, output) || !output.isArray() || output.toArray().isEmpty())
            return true;  // what the earlier months gave, without the groups
        for (const QJsonValue& v : output.toArray()) {
            const QJsonObject row = v.toObject();
            // Going through QVariant accepts the amount as a JSON number or as numeric text.
            const double amount = row.value(QStringLiteral("cum")).toVariant().toDouble();
            const QString code = textOf(row.value(QStringLiteral("cum_type_code")));
            // A code not seen before reads as 0, so the first amount needs no special case.
            result.insert(code, result.value(code).toDouble() + amount);
            for (Group& g : groups)
                if (!code.isEmpty() && QString::fromLatin1(g.codes).contains(code))
                    g.sum += amount;
        }
    }
    // Written after the last month, so the groups appear only when every month was read.
    for (const Group& g : groups)
        result.insert(QLatin1String(g.member), g.sum);
    return true;
}

// ---- 广州 -----------------------------------------------------------------------------------

bool TYB_NationService::UploadGuangzhouSale(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    // Returns false without a message, unlike a refused upload, which has already shown its box.
    // Only row 0 of the header is read.
    if (header.count() == 0)
        return false;
    QJsonArray details;
    for (int row = 0; row < lines.count(); ++row)
        details.append(QJsonObject{{QStringLiteral("medinsListCodg"), text(lines, row, "YPBM")},
                                   {QStringLiteral("rtalPric"), number(lines, row, "DJ")},
                                   {QStringLiteral("selCnt"), number(lines, row, "SL")},
                                   {QStringLiteral("selAmt"), number(lines, row, "HJ")},
                                   {QStringLiteral("manuLotnum"), text(lines, row, "SCPH")}});
    // The document id also forms the transaction number: id 1001 gives XS1001, so sending the same
    // sale again carries the same number.
    const QString id = text(header, 0, "ID");
    const QJsonObject input{{QStringLiteral("crterName"), text(header, 0, "ZDR")},
                            {QStringLiteral("buymedDocCodg"), id},
                            {QStringLiteral("selAmt"), number(header, 0, "ZHJ")},
                            {QStringLiteral("buymedDate"), dateText(header.value(0, QStringLiteral("RQ")))},
                            {QStringLiteral("tranIdSn"), QStringLiteral("XS") + id},
                            {QStringLiteral("documentUploadDetailList"), details}};
    return CallGuangzhouHelper(owner, QStringLiteral("购药结算数据上传"), QStringLiteral("DSS_DSM_00003"), input);
}

// A batch number is the only way to delete an upload later: it is shown and kept in the log.
void TYB_NationService::noteGuangzhouBatch(QWidget* owner, const QString& title, const QString& batchNo, bool tell)
{
    // Call this only after the helper has accepted the batch, as the text reports an upload that
    // took place. The log entry is written in either case; tell only decides whether the user also
    // sees a message.
    dm_.WriteSystemLog(title + QStringLiteral("，批次流水号：") + batchNo + QStringLiteral("，时间：") +
                       QDateTime::currentDateTime().toString(kTimeFormat));
    if (tell)
        ShowMessageInfo(owner, QStringLiteral("上传成功，批次流水号：") + batchNo);
}

void TYB_NationService::UploadGuangzhouInventory(QWidget* owner, const QString& deptId, const QDate& from,
                                                 const QDate& to)
{
    RowSet rows(dm_.MainConnection);
    openUploadLines(dm_, rows, QStringLiteral("QCKCD"), deptId, from, to);
    // An empty selection is reported and nothing is sent, so no batch number is made for it.
    if (rows.count() == 0) {
        ShowMessageInfo(owner, QStringLiteral("无符合条件的数据"));
        return;
    }
    QJsonArray list;
    for (int row = 0; row < rows.count(); ++row)
        list.append(QJsonObject{{QStringLiteral("medListCodg"), text(rows, row, "YBBM")},
                                {QStringLiteral("medListName"), text(rows, row, "YPMC")},
                                {QStringLiteral("medinsListCodg"), text(rows, row, "YPBM")},
                                {QStringLiteral("medinsListName"), text(rows, row, "YPMC")},
                                {QStringLiteral("rxFlag"), rxFlag(text(rows, row, "YPLX"))},
                                {QStringLiteral("invCnt"), number(rows, row, "SL")},
                                {QStringLiteral("manuLotnum"), text(rows, row, "SCPH")},
                                {QStringLiteral("manuDate"), dateText(rows.value(row, QStringLiteral("SCRQ")), kTimeFormat)},
                                {QStringLiteral("expyEnd"), dateText(rows.value(row, QStringLiteral("YXQZ")), kTimeFormat)},
                                {QStringLiteral("invDate"), dateText(rows.value(row, QStringLiteral("RQ")), kTimeFormat)}});
    // Each run gets a new number, created before the call because it is part of the message. It is
    // noted only after success, so the number of a refused upload appears in no log entry from
    // here.
    const QString batch = TFormDM::NewLogId();
    const QString title = QStringLiteral("商品盘存信息上传");
    const QJsonObject input{{QStringLiteral("dataCatrg"), QStringLiteral("1")},
                            {QStringLiteral("fixmedinsBchno"), batch},
                            {QStringLiteral("drugInventoryList"), list}};
    if (CallGuangzhouHelper(owner, title, QStringLiteral("DSS_DSM_00008"), input))
        noteGuangzhouBatch(owner, title, batch, true);
}

// kind serves twice, as the key for openUploadLines and as the source of the document type. The
// method reads PJHM and DWMC, which only RKD and THD select, so it is meant for those two.
void TYB_NationService::UploadGuangzhouReceipts(QWidget* owner, const QString& kind, const QString& title,
                                                const QString& deptId, const QDate& from, const QDate& to)
{
    RowSet rows(dm_.MainConnection);
    openUploadLines(dm_, rows, kind, deptId, from, to);
    if (rows.count() == 0) {
        ShowMessageInfo(owner, QStringLiteral("无符合条件的数据"));
        return;
    }
    QJsonArray list;
    for (int row = 0; row < rows.count(); ++row) {
        // One bill number fills both dyntNo and purcInvoNo.
        const QString bill = text(rows, row, "PJHM");
        list.append(QJsonObject{
            {QStringLiteral("dyntNo"), bill},
            {QStringLiteral("splerName"), text(rows, row, "DWMC")},
            {QStringLiteral("purcInvoNo"), bill},
            {QStringLiteral("medListCodg"), text(rows, row, "YBBM")},
            {QStringLiteral("medListName"), text(rows, row, "YPMC")},
            {QStringLiteral("medinsListCodg"), text(rows, row, "YPBM")},
            {QStringLiteral("medinsListName"), text(rows, row, "YPMC")},
            {QStringLiteral("manuLotnum"), text(rows, row, "SCPH")},
            {QStringLiteral("manuDate"), dateText(rows.value(row, QStringLiteral("SCRQ")))},
            {QStringLiteral("expyEnd"), dateText(rows.value(row, QStringLiteral("YXQZ")))},
            {QStringLiteral("invDate"), dateText(rows.value(row, QStringLiteral("RQ")))},
            {QStringLiteral("prodentpName"), text(rows, row, "SCCJ")},
            {QStringLiteral("aprvno"), text(rows, row, "PZWH")},
            {QStringLiteral("spec"), text(rows, row, "YPGG")},
            {QStringLiteral("dosformType"), text(rows, row, "JXBM")},
            {QStringLiteral("finlTrnsPric"), number(rows, row, "DJ")},
            {QStringLiteral("rxFlag"), rxFlag(text(rows, row, "YPLX"))},
            {QStringLiteral("purcRetnCnt"), number(rows, row, "SL")},
            {QStringLiteral("purcRetnStoinTime"), dateText(rows.value(row, QStringLiteral("RQ")), kTimeFormat)},
            {QStringLiteral("purcRetnOpterName"), text(rows, row, "JBRMC")}});
    }
    const QString batch = TFormDM::NewLogId();
    // RKD sends 1 and THD sends 3; another kind would send an empty type.
    const QString docType = kind == QLatin1String("RKD")   ? QStringLiteral("1")
                            : kind == QLatin1String("THD") ? QStringLiteral("3")
                                                           : QString();
    const QJsonObject input{{QStringLiteral("dataCatrg"), QStringLiteral("1")},
                            {QStringLiteral("fixmedinsBchno"), batch},
                            {QStringLiteral("supnDocType"), docType},
                            {QStringLiteral("drugReciptList"), list}};
    if (CallGuangzhouHelper(owner, title + QStringLiteral("数据上传"), QStringLiteral("DSS_DSM_00009"), input))
        noteGuangzhouBatch(owner, title + QStringLiteral("数据上传"), batch, true);
}

// Uploads one kind of stock change and returns false only when the helper refuses it, so a caller
// can go through the indexes and stop at the first failure. Index 5, for example, reads the PK
// lines, sends type 104 with positive quantities and uses the title 盘点单数据上传.
bool TYB_NationService::UploadGuangzhouStockChanges(QWidget* owner, int change, const QString& deptId,
                                                    const QDate& from, const QDate& to)
{
    const GuangzhouStockChange c = GuangzhouStockChangeAt(change);
    RowSet rows(dm_.MainConnection);
    openUploadLines(dm_, rows, QLatin1String(c.kind), deptId, from, to);
    // Having nothing to send counts as success and shows no message, so an empty kind does not
    // interrupt a run over several kinds.
    if (rows.count() == 0)
        return true;
    QJsonArray list;
    for (int row = 0; row < rows.count(); ++row)
        list.append(QJsonObject{{QStringLiteral("invChgType"), QLatin1String(c.changeType)},
                                {QStringLiteral("medListCodg"), text(rows, row, "YBBM")},
                                {QStringLiteral("medListName"), text(rows, row, "YPMC")},
                                {QStringLiteral("medinsListCodg"), text(rows, row, "YPBM")},
                                {QStringLiteral("medinsListName"), text(rows, row, "YPMC")},
                                {QStringLiteral("pric"), number(rows, row, "DJ")},
                                {QStringLiteral("cnt"), number(rows, row, "SL")},
                                {QStringLiteral("rxFlag"), rxFlag(text(rows, row, "YPLX"))},
                                {QStringLiteral("invChgTime"), dateText(rows.value(row, QStringLiteral("RQ")), kTimeFormat)},
                                {QStringLiteral("invChgOpterName"), text(rows, row, "JBRMC")}});
    const QString batch = TFormDM::NewLogId();
    const QString title = QString::fromUtf8(c.title) + QStringLiteral("数据上传");
    const QJsonObject input{{QStringLiteral("dataCatrg"), QStringLiteral("1")},
                            {QStringLiteral("fixmedinsBchno"), batch},
                            {QStringLiteral("drugProdInvChgList"), list}};
    if (!CallGuangzhouHelper(owner, title, QStringLiteral("DSS_DSM_00010"), input))
        return false;
    // Only logged, not shown, so a run over several kinds does not open a box after each one.
    noteGuangzhouBatch(owner, title, batch, false);
    return true;
}

void TYB_NationService::DeleteGuangzhouUpload(QWidget* owner, const QString& batchNo, const QString& dataType)
{
    const QJsonObject input{{QStringLiteral("dataCatrg"), QStringLiteral("1")},
                            {QStringLiteral("fixmedinsBchno"), batchNo},
                            {QStringLiteral("invDataType"), dataType}};
    if (CallGuangzhouHelper(owner, QStringLiteral("删除商品信息数据上传"), QStringLiteral("DSS_DSM_00011"), input))
        ShowMessageInfo(owner, QStringLiteral("删除成功"));
}

// ---- 山东 -----------------------------------------------------------------------------------

bool TYB_NationService::UploadShandongSale(QWidget* owner, const RowSet& header, const RowSet& lines,
                                           const RowSet& traceCodes)
{
    // The header is tested first, so the interface is not initialised for a sale that does not
    // exist.
    if (header.count() == 0 || !Api->InitInterface(owner, false))
        return false;
    QJsonArray items;
    for (int row = 0; row < lines.count(); ++row) {
        const QString uid = text(lines, row, "UID");
        // Collects the trace codes whose UID equals the line's. The empty check keeps a line
        // without a UID from picking up trace codes that have none either.
        QStringList codes;
        for (int t = 0; t < traceCodes.count(); ++t)
            if (!uid.isEmpty() && text(traceCodes, t, "UID") == uid)
                codes << text(traceCodes, t, "CODE");
        // Queried once per line. A medicine missing from BM_YP gives an empty text, so clbz
        // becomes "0".
        const QString split = db::scalar(dm_.MainConnection, QStringLiteral("select CL_FLAG from BM_YP where BM=:bm"),
                                         {{QStringLiteral("bm"), text(lines, row, "YPBM")}})
                                  .toString();
        // Several trace codes are joined with commas in zsm; a line without any sends twenty zeros
        // in place of an empty member.
        items.append(QJsonObject{{QStringLiteral("sxh"), text(lines, row, "NB")},
                                 {QStringLiteral("ypbh"), text(lines, row, "YPBM")},
                                 {QStringLiteral("spm"), text(lines, row, "YPMC")},
                                 {QStringLiteral("scph"), text(lines, row, "SCPH")},
                                 {QStringLiteral("sl"), number(lines, row, "SL")},
                                 {QStringLiteral("dj"), number(lines, row, "DJ")},
                                 {QStringLiteral("total"), number(lines, row, "HJ")},
                                 {QStringLiteral("zsm"), codes.isEmpty() ? QString(20, u'0') : codes.join(u',')},
                                 {QStringLiteral("clbz"), split == QLatin1String("T") ? QStringLiteral("1") : QStringLiteral("0")}});
    }
    const QJsonObject message{{QStringLiteral("erp_orderid"), text(header, 0, "ID")},
                              {QStringLiteral("zje"), number(header, 0, "ZHJ")},
                              {QStringLiteral("xssj"), dateText(header.value(0, QStringLiteral("RQ")), kTimeFormat)},
                              {QStringLiteral("clinic_item"), items}};
    // Shandong takes the message directly, without a method name or payload member, and its answer
    // has no inner data layer, so CallRegionalHelper's checks do not fit it.
    const QJsonObject reply = Api->CallHelper(QStringLiteral("Shandongyibao"), message);
    // The answer made up for an unreachable Ferrox is no success either.
    if (Api->LastDelivery == Delivery::Answered && textOf(reply.value(QStringLiteral("code"))) == QLatin1String("0"))
        return true;
    // The fallback text covers only a missing answer. If the service answered with a failure but
    // no message, the box shows an empty reason.
    QString reason = reply.value(QStringLiteral("message")).toString();
    if (reason.isEmpty() && Api->LastDelivery != Delivery::Answered)
        reason = QStringLiteral("医保服务没有应答");
    ShowErrorBox(owner, QStringLiteral("上传失败"), reason);
    return false;
}

// ---- 东软 -----------------------------------------------------------------------------------

bool TYB_NationService::SyncOrder(QWidget* owner, const RowSet& header, const RowSet& lines)
{
    // Returns false without a message and before the NeuSoft pause, so an empty header costs no
    // waiting time.
    if (header.count() == 0)
        return false;
    QJsonArray details;
    for (int row = 0; row < lines.count(); ++row)
        details.append(QJsonObject{{QStringLiteral("orderdetailno"), text(lines, row, "ID") + u'-' + text(lines, row, "XH")},
                                   {QStringLiteral("billtype"), QStringLiteral("1")},
                                   {QStringLiteral("oldproductno"), text(lines, row, "YPBM")},
                                   {QStringLiteral("oldproductname"), text(lines, row, "YPMC")},
                                   {QStringLiteral("tax"), number(lines, row, "RT")},
                                   {QStringLiteral("productqty"), number(lines, row, "SL")},
                                   {QStringLiteral("realprice"), number(lines, row, "DJ")},
                                   {QStringLiteral("realmoney"), number(lines, row, "HJ")},
                                   {QStringLiteral("lotno"), text(lines, row, "SCPH")},
                                   {QStringLiteral("sourcedetailid"), QString()}});
    const QJsonObject order{{QStringLiteral("orderno"), text(header, 0, "ID")},
                            {QStringLiteral("orgcode"), dm_.Settings.YB_UserId},
                            {QStringLiteral("createdate"), dateText(header.value(0, QStringLiteral("RQ")))},
                            {QStringLiteral("realmoney"), number(header, 0, "ZHJ")},
                            {QStringLiteral("memo"), QString()},
                            {QStringLiteral("dtllines"), details}};
    return CallNeuSoftHelper(owner, QStringLiteral("订单同步"), QStringLiteral("syncorder"), order);
}

// Sends the enabled, matched medicines that are new or marked as changed, ten at a time. There is
// no offset: setting dr_upload to 1 takes the sent rows out of the query, so the next pass finds
// the following ones. With 25 medicines the pages hold 10, 10 and 5, and a fourth, empty one ends
// the loop.
void TYB_NationService::SyncProducts(QWidget* owner)
{
    if (!Api->InitInterface(owner, false))
        return;
    // The session date, taken once, so all pages carry the same createdate even if the run passes
    // midnight.
    const QString today = dm_.SessionDate.toString(kDateFormat);
    for (;;) {
        RowSet page(dm_.MainConnection);
        page.Open(QStringLiteral("select * from BM_YP where QY_FLAG='T' and (dr_upload is null or dr_upload=0 or "
                                 "dr_upload=2) and YBBM is not null and YBBM<>'' order by BM limit 10"));
        if (page.count() == 0)
            break;
        QJsonArray products;
        for (int row = 0; row < page.count(); ++row) {
            // The medicine stores the unit by name, while the message takes its code from BM_JLDW.
            // A name not found there is sent as an empty unit.
            const QString unit = db::scalar(dm_.MainConnection, QStringLiteral("select BM from BM_JLDW where MC=:mc"),
                                            {{QStringLiteral("mc"), text(page, row, "JLDW")}})
                                     .toString();
            const QString code = text(page, row, "YBBM");
            products.append(QJsonObject{
                {QStringLiteral("synctype"), page.value(row, QStringLiteral("dr_upload")).toInt() == 2 ? 2 : 1},
                {QStringLiteral("orgcode"), dm_.Settings.YB_UserId},
                {QStringLiteral("oldproductno"), text(page, row, "BM")},
                {QStringLiteral("productname"), text(page, row, "MC")},
                {QStringLiteral("barcode"), text(page, row, "TM")},
                {QStringLiteral("factoryname"), text(page, row, "SCCJ")},
                {QStringLiteral("producttype"), text(page, row, "GG")},
                {QStringLiteral("unit"), unit},
                {QStringLiteral("approvedocno"), text(page, row, "PZWH")},
                {QStringLiteral("otcflag"), text(page, row, "YPLX").contains(QStringLiteral("非")) ? 1 : 0},
                {QStringLiteral("zyflag"), 0},
                {QStringLiteral("saleprice"), number(page, row, "LSJ")},
                {QStringLiteral("memo"), QString()},
                {QStringLiteral("securityno"), code},
                {QStringLiteral("countrycode"), code},
                {QStringLiteral("yjcode"), text(page, row, "YJBM")},
                {QStringLiteral("createdate"), today}});
        }
        if (!CallNeuSoftHelper(owner, QStringLiteral("商品同步"), QStringLiteral("syncproduct"), products))
            return;  // the error box alone; the pages before stay sent and flagged
        // This must come after the helper has accepted the page. Flagging earlier would lose
        // refused medicines from the next run, and leaving it out would make the loop fetch and
        // send the same ten rows forever.
        for (int row = 0; row < page.count(); ++row)
            db::exec(dm_.MainConnection, QStringLiteral("update BM_YP set dr_upload=1 where BM=:bm"),
                     {{QStringLiteral("bm"), text(page, row, "BM")}});
    }
    ShowMessageInfo(owner, QStringLiteral("同步完成！"));
}

// Sends the department's rows with stock above zero, fifty at a time. Nothing is flagged in the
// database, so a run that stops on an error starts again from the first row next time.
void TYB_NationService::SyncStock(QWidget* owner, const QString& deptCode)
{
    const QString today = dm_.SessionDate.toString(kDateFormat);
    // A key cursor over the stock row's key: each row goes once, in a stable order.
    QStringList after;
    for (;;) {
        // The left join keeps stock rows whose medicine is missing from BM_YP; their name comes
        // back empty and is replaced by YPBM below.
        QString sql = QStringLiteral(
            "select K.BMBM, K.CKBM, K.YPBM, K.SCPH, K.RKPH, K.KCSL, K.SCRQ, K.YXQZ, K.CBJJ, Y.MC from KC_KCDTB K "
            "left join BM_YP Y on Y.BM=K.YPBM where K.BMBM=:dept and K.KCSL>0");
        QList<QPair<QString, QVariant>> params{{QStringLiteral("dept"), deptCode}};
        // Empty only on the first pass; afterwards it holds exactly four values, in the order of
        // the compared columns.
        if (!after.isEmpty()) {
            // The row comparison goes column by column: after (A, 2, X, 1) comes (A, 2, Y, 0),
            // because SCPH decides before RKPH is looked at. The order by below has to list the
            // same columns in the same order, or pages would skip or repeat rows.
            sql += QStringLiteral(" and (K.CKBM, K.YPBM, K.SCPH, K.RKPH) > (:c, :y, :s, :r)");
            params += {{QStringLiteral("c"), after[0]}, {QStringLiteral("y"), after[1]},
                       {QStringLiteral("s"), after[2]}, {QStringLiteral("r"), after[3]}};
        }
        RowSet page(dm_.MainConnection);
        page.Open(sql + QStringLiteral(" order by K.CKBM, K.YPBM, K.SCPH, K.RKPH limit 50"), params);
        if (page.count() == 0)
            break;
        QJsonArray rows;
        for (int row = 0; row < page.count(); ++row) {
            const QString name = text(page, row, "MC");
            rows.append(QJsonObject{{QStringLiteral("synctype"), QStringLiteral("1")},
                                    {QStringLiteral("orgcode"), dm_.Settings.YB_UserId},
                                    {QStringLiteral("oldproductno"), text(page, row, "YPBM")},
                                    {QStringLiteral("oldproductname"), name.isEmpty() ? text(page, row, "YPBM") : name},
                                    {QStringLiteral("datatype"), QStringLiteral("0")},
                                    {QStringLiteral("productqty"), QString::number(number(page, row, "KCSL"))},
                                    {QStringLiteral("lotno"), text(page, row, "SCPH")},
                                    {QStringLiteral("stockstatus"), QStringLiteral("1")},
                                    {QStringLiteral("memo"), QStringLiteral("*")},
                                    {QStringLiteral("makedate"), dateText(page.value(row, QStringLiteral("SCRQ")))},
                                    {QStringLiteral("invalidate"), dateText(page.value(row, QStringLiteral("YXQZ")))},
                                    {QStringLiteral("purprice"), QString::number(number(page, row, "CBJJ"))},
                                    {QStringLiteral("sourcecode"), QString()},
                                    {QStringLiteral("createdate"), today}});
        }
        if (!CallNeuSoftHelper(owner, QStringLiteral("库存同步"), QStringLiteral("syncstock"), rows))
            return;
        const int last = page.count() - 1;
        // The cursor moves to the last row of the page only after that page was accepted. Its four
        // columns have to stay in the select list.
        after = {text(page, last, "CKBM"), text(page, last, "YPBM"), text(page, last, "SCPH"), text(page, last, "RKPH")};
    }
    ShowMessageInfo(owner, QStringLiteral("同步完成！"));
}

// Sends the lines of one document in a single call. It uses synctype 2 where SyncStock uses 1, and
// the caller chooses dataType. An empty list is still sent, as an empty array, so a caller that
// does not want that has to check first.
bool TYB_NationService::SyncDocumentStock(QWidget* owner, const QString& billType, const QString& documentId,
                                          const QString& dataType, const QList<BillStockLine>& lines)
{
    const QString today = dm_.SessionDate.toString(kDateFormat);
    QJsonArray rows;
    for (const BillStockLine& l : lines)
        rows.append(QJsonObject{{QStringLiteral("synctype"), QStringLiteral("2")},
                                {QStringLiteral("orgcode"), dm_.Settings.YB_UserId},
                                {QStringLiteral("oldproductno"), l.YPBM},
                                {QStringLiteral("oldproductname"), l.YPMC},
                                {QStringLiteral("datatype"), dataType},
                                {QStringLiteral("productqty"), QString::number(l.quantity)},
                                {QStringLiteral("lotno"), l.SCPH},
                                {QStringLiteral("stockstatus"), QStringLiteral("1")},
                                {QStringLiteral("memo"), QStringLiteral("*")},
                                {QStringLiteral("makedate"), l.SCRQ.toString(kDateFormat)},
                                {QStringLiteral("invalidate"), l.YXQZ.toString(kDateFormat)},
                                {QStringLiteral("purprice"), QString::number(l.price)},
                                {QStringLiteral("sourcecode"), Api->GetTraceCodeText(billType, documentId, l.UID)},
                                {QStringLiteral("createdate"), today}});
    return CallNeuSoftHelper(owner, QStringLiteral("库存同步"), QStringLiteral("syncstock"), rows);
}
