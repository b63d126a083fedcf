/*
 * Talks to an upstream supplier's web service: reads its tables, bills and stock, and sends
 * purchase orders to it. Each request is a JSON object with an "action", rendered to text and
 * posted by CallSkService to one of a few service methods; the public functions differ in the
 * request they build and in how they read the answer. The address is shared in SkServerAddr, which
 * HasSkServerAddr fills, so that call has to come before any request. Some functions let
 * net::HttpError pass to the caller, others turn it into a message.
 */
#include "BLL_3.h"

#include "session/DMForm.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "net/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace BLL_3 {

// Empty until HasSkServerAddr has run. CallSkService reads it on each call, so a new value applies
// from the next request on.
QString SkServerAddr;

namespace {

QString render(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)); }

// The peer's code for one of our drugs. An unknown drug and an empty SKBM both give an empty text,
// and callers handle the two alike.
QString skbm(db::Connection& c, const QString& drug)
{
    db::Query q(c, QStringLiteral("select SKBM from BM_YP where BM=:bm"));
    q.bind(QStringLiteral("bm"), drug).exec();
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString dateText(const QVariant& v)
{
    // The time of day is dropped: 2024-03-05 08:30 becomes "2024-03-05". A value that is no date
    // goes out as its plain text.
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd")) : text(v);
}

QString customerNumberMissing(const QString& dept)
{
    return QStringLiteral("部门[") + dept + QStringLiteral("]还没有设置上游企业的客户编号，请先在部门资料中填写！");
}

}  // namespace

QString NormaliseSkAddress(const QString& setting)
{
    QString a = setting.trimmed();
    // An unset address must stay empty: with a scheme and port added, HasSkServerAddr would report
    // it as set.
    if (a.isEmpty())
        return a;
    if (!a.toLower().contains(QLatin1String("://")))
        a = QStringLiteral("http://") + a;
    // A bare host name gets ":9119". A text that already contains ":91", for instance one ending
    // in ":9120", keeps its own port.
    if (!a.toLower().contains(QLatin1String(":91")))
        a += QStringLiteral(":9119");
    return a;
}

QString GetSkServerAddr(const IniFile& ini)
{
    return NormaliseSkAddress(ini.ReadString(QStringLiteral("SK"), QStringLiteral("ServerAddr"), QString()));
}

bool HasSkServerAddr(const IniFile& ini)
{
    // The test also stores the address for later requests, and running it again picks up a changed
    // setting.
    SkServerAddr = GetSkServerAddr(ini);
    return !SkServerAddr.isEmpty();
}

// Puts a value between single quotes for use in a "limit" condition, or throws before anything is
// sent. "2024-01-31" passes; "2024-01-31 08:00" is refused for its space and colon. An empty value
// passes and gives two quotes. Letters and digits outside ASCII are refused as well.
QString SkQuote(const QString& value)
{
    // The peer pastes the condition into its own SQL: only codes, numbers and dates go in.
    for (const QChar ch : value) {
        const char16_t u = ch.unicode();
        const bool allowed = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-';
        if (!allowed)
            throw net::HttpError(QStringLiteral("查询条件的值[") + value +
                                 QStringLiteral("]只能由字母、数字和“-”组成，未向上游企业发送！"));
    }
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// The raw answer as text. Nothing is caught, so a failure thrown by net::Send reaches whoever
// called.
QString CallSkService(const QString& method, const QString& jsonText)
{
    net::HttpRequest r;
    r.method = "POST";
    r.url = SkServerAddr + QStringLiteral("/webService/") + method;
    r.body = jsonText.toUtf8();
    // The service wants no content type; an empty header keeps the transport from adding its own.
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray()));
    return QString::fromUtf8(net::Send(r).body);
}

QString CallSkGetAll(const QJsonObject& request) { return CallSkService(QStringLiteral("GetAll"), render(request)); }

void CallSkGetPage(const QJsonObject& request, int& total, QString& rows)
{
    // After an unusable answer rows is empty and total keeps the caller's value, so total needs a
    // value beforehand. A page without records gives "[]", which tells it apart from a failure.
    rows.clear();
    const QString answer = CallSkService(QStringLiteral("GetPage"), render(request));
    if (answer.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !d.isObject())
        return;
    const QJsonObject o = d.object();
    // Both fields are tested before either is stored, so total and rows come from the same
    // complete answer.
    if (!o.value(QStringLiteral("total")).isDouble() || !o.value(QStringLiteral("rows")).isArray())
        return;
    total = o.value(QStringLiteral("total")).toInt();
    rows = QString::fromUtf8(QJsonDocument(o.value(QStringLiteral("rows")).toArray()).toJson(QJsonDocument::Compact));
}

QString CallSkGetString(const QJsonObject& request) { return CallSkService(QStringLiteral("GetString"), render(request)); }

// Returns 0 for a failure as well as for a true 0; only the failure text tells them apart. It is
// not cleared on success, so the caller passes in an empty one.
double GetSkNumber(const QJsonObject& request, QString* failure)
{
    QString answer;
    try {
        answer = CallSkGetString(request).trimmed();
    } catch (const net::HttpError& e) {
        if (failure)
            *failure = e.message();
        return 0;
    }
    bool ok = false;
    const double n = answer.toDouble(&ok);
    // An empty answer fails the conversion too and is reported with nothing after the colon.
    if (!ok) {
        if (failure)
            *failure = QStringLiteral("上游企业返回的不是数值：") + answer.left(100);
        return 0;
    }
    return n;
}

// The answer has to pass each test in turn before its code counts; msg is set on every return,
// success included. An HttpError is not turned into msg here but passes through.
bool ExecSkSave(const QJsonObject& request, QString& msg)
{
    const QString answer = CallSkService(QStringLiteral("ExecSave"), render(request));
    if (answer.trimmed().isEmpty()) {
        msg = QStringLiteral("网络不通");
        return false;
    }
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !d.isObject()) {
        msg = QStringLiteral("上游企业的应答无法识别：") + error.errorString();
        return false;
    }
    const QJsonObject o = d.object();
    const QJsonValue code = o.value(QStringLiteral("code"));
    // Only a JSON number is accepted: code "1" as a string is reported as missing.
    if (!code.isDouble()) {
        msg = QStringLiteral("上游企业的应答缺少 code");
        return false;
    }
    // An answer without its message is incomplete, whatever its code says.
    if (!o.contains(QStringLiteral("message"))) {
        msg = QStringLiteral("上游企业的应答缺少 message");
        return false;
    }
    // Going through a variant keeps a message that came as a number, which toString on the JSON
    // value itself would turn into an empty text.
    msg = o.value(QStringLiteral("message")).toVariant().toString();
    return code.toInt() == 1;
}

// The limit goes out as written, so a caller must put each value in it through SkQuote.
// GetSkTablePage takes its limit the same way.
QString GetSkTable(const QString& table, const QString& limit, const QString& listFields, const QString& orderFields)
{
    return CallSkGetAll(QJsonObject{{"action", "GetAll_Table"},
                                    {"table", table},
                                    {"limit", limit},
                                    {"listFields", listFields},
                                    {"orderFields", orderFields}});
}

void GetSkTablePage(const QString& table, const QString& limit, const QString& listFields, const QString& orderFields,
                    int startRecord, int maxRecords, int& total, QString& rows)
{
    CallSkGetPage(QJsonObject{{"action", "GetPage_Table"},
                              {"table", table},
                              {"limit", limit},
                              {"listFields", listFields},
                              {"orderFields", orderFields},
                              {"startRecord", startRecord},
                              {"maxRecords", maxRecords}},
                  total, rows);
}

QString GetSkBills(TFormDM& dm, const QString& dept, const QString& dateFrom, const QString& dateTo)
{
    // The customer number set for the department is what the peer knows us by; without it there is
    // nothing to filter on, so the call ends before any request.
    const QString customer = GetDeptExternalCode(dm, dept, 0).trimmed();
    if (customer.isEmpty())
        throw net::HttpError(customerNumberMissing(dept));
    // For customer K01 and January the condition reads dwbh='K01' and rq between '2024-01-01' and
    // '2024-01-31'. Dates must come as digits and hyphens, or SkQuote throws.
    return GetSkTable(QStringLiteral("pf_ckhz"),
                      QStringLiteral("dwbh=") + SkQuote(customer) + QStringLiteral(" and rq between ") + SkQuote(dateFrom) +
                          QStringLiteral(" and ") + SkQuote(dateTo),
                      QStringLiteral("djbh,rq"), QString());
}

QString GetSkBillLines(const QString& billNo)
{
    // Sorted by dj_sort, the field that SaveSkOrder fills with the line number XH in its own rows.
    return GetSkTable(QStringLiteral("pf_ckmx"), QStringLiteral("djbh=") + SkQuote(billNo),
                      QStringLiteral("spid,pihao,baozhiqi,sxrq,shl,dj,hshj,koul,je,shlv,she,hsje"),
                      QStringLiteral("dj_sort"));
}

double GetSkStockQty(db::Connection& c, const QString& drugCode, QString* failure)
{
    const QString id = skbm(c, drugCode);
    // A drug without a code at the peer gives -1 with no request sent and no failure text, which
    // keeps it apart from a stock of 0.
    if (id.isEmpty())
        return -1;
    QString limit;
    // SkQuote throws on a code with other characters. Caught here, it ends like a failed request:
    // 0 and a text in failure.
    try {
        limit = QStringLiteral("spid=") + SkQuote(id);
    } catch (const net::HttpError& e) {
        if (failure)
            *failure = e.message();
        return 0;
    }
    return GetSkNumber(QJsonObject{{"action", "Get_SK_KCSL"}, {"limit", limit}}, failure);
}

// Builds one JSON object from the first header row and the order lines and sends it through
// ExecSkSave. A missing header, a missing customer number and an HttpError during sending all end
// as false with msg set. The SKBM lookups run before the try block, so a database error there is
// not turned into msg.
bool SaveSkOrder(TFormDM& dm, const RowSet& header, const RowSet& lines, QString& msg)
{
    if (header.count() == 0) {
        msg = QStringLiteral("没有订单");
        return false;
    }
    auto h = [&](const char* column) { return text(header.value(0, QString::fromLatin1(column))); };
    const QString dept = h("BMBM");
    const QString customer = GetDeptExternalCode(dm, dept, 0).trimmed();
    if (customer.isEmpty()) {
        msg = customerNumberMissing(dept);
        return false;
    }
    // The department code fills three fields, and RQ serves as both rq and ydhrq. The values
    // travel as JSON fields, not inside a condition, so they do not go through SkQuote.
    QJsonObject o{{"action", "Save_SK_DHD"},
                  {"djbh", h("ID")},
                  {"duifbsh", dept},
                  {"rq", dateText(header.value(0, QStringLiteral("RQ")))},
                  {"bm", h("BMMC")},
                  {"ywy", h("JBRMC")},
                  {"username", h("ZDR")},
                  {"ydhrq", dateText(header.value(0, QStringLiteral("RQ")))},
                  {"bendian", dept},
                  {"ywbmid", dept},
                  {"ywyid", h("JBRBM")},
                  {"is_zx", QStringLiteral("否")},
                  {"dwbh", customer}};
    QJsonArray rows;
    for (int r = 0; r < lines.count(); ++r) {
        const QString id = skbm(dm.MainConnection, text(lines.value(r, QStringLiteral("YPBM"))));
        if (id.isEmpty())
            continue;
        const QString xh = text(lines.value(r, QStringLiteral("XH")));
        rows.append(QJsonObject{{"djbh", text(lines.value(r, QStringLiteral("ID")))},
                                {"dj_sn", xh},
                                {"spid", id},
                                {"shl", FloatToGeneralText(lines.value(r, QStringLiteral("SL")).toDouble())},
                                {"dj_sort", xh}});
    }
    o.insert(QStringLiteral("rows"), rows);
    try {
        return ExecSkSave(o, msg);
    } catch (const net::HttpError& e) {
        msg = e.message();
        return false;
    }
}

}  // namespace BLL_3
