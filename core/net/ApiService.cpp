/*
 * Builds the requests to the cloud services (consultation, online store, WMS, drug tracing, WeChat
 * messages, dynamic server lookup) and turns their JSON replies into values or user messages. A
 * call takes its settings from the shared FormDM, gets its host from CloudBaseUrl and goes out
 * through net::HttpGet or net::HttpPost. Three reply forms are read here: consultation() takes
 * code 0 as failure, envelopeA() wants code 200, and EnvelopeB carries retcode, retmsg and
 * retdata. Transport and parse failures travel as net::HttpError; background jobs swallow it,
 * while the plain list and order getters let it reach their caller.
 */
#include "net/ApiService.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "net/WmsSyncForm.h"
#include "ui/MsgUtils.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QUrl>

namespace {

const QString kJson = QStringLiteral("application/json;charset=utf-8");

// Reports a missing data module as net::HttpError, so the callers that already catch that type for
// network trouble cover this case too. The pointer is checked on each call, so nothing here holds
// on to a module that has been replaced.
TFormDM& dm()
{
    if (!FormDM)
        throw net::HttpError(QStringLiteral("数据模块未创建，不能访问网络服务"));
    return *FormDM;
}

// Free text placed in a query goes through here; without it a "&" or "=" inside a department code
// or order number would split the query into other parameters.
QString enc(const QString& value) { return net::UrlEncodeUtf8(value); }
// The result holds digits and hyphens only, so callers append it without encoding. An invalid date
// gives an empty text.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Accepts only a JSON object at the top level: an empty reply, broken JSON or a bare array throws,
// with the caller's name for the request in the error.
QJsonObject readObject(const QString& reply, const QString& what)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw net::HttpError(what, QStringLiteral("回复无法读取"));
    return doc.object();
}

// Gives any JSON value as text, because the services are read without relying on one type per
// field. Null and undefined become empty, objects and arrays compact JSON.
QString valueText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A JSON number arrives as a double. A whole one is printed as an integer, so 12.0 gives
        // "12" and a long code does not turn into exponent form; 12.5 stays "12.5" in the shortest
        // digits that read back the same.
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

// Reads a code sent either as 200 or as "200". A missing key, null, bool or unreadable text gives
// 0, and so does a number with a fraction, since toInt() falls back to 0 there.
int valueInt(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toInt();
    return v.toString().trimmed().toInt();
}

// Compact JSON with every non-ASCII character as \uXXXX (outside strings there is none).
QString compactAsciiJson(const QJsonObject& object)
{
    const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            out += ch;
        else
            out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// Envelope C of the consultation service: the object, or nothing for code 0 or any failure.
std::optional<QJsonObject> consultation(const QString& path, const QString& query)
{
    try {
        const QJsonObject reply = readObject(ApiGet(QStringLiteral("api"), path, query), path);
        // Zero means failure here, the reverse of the usual convention. A reply without "code"
        // also reads as 0 through valueInt and is therefore refused.
        if (valueInt(reply.value(QStringLiteral("code"))) == 0)
            return std::nullopt;
        return reply;
    } catch (const net::HttpError&) {
        return std::nullopt;
    }
}

// Accepts an IP address in a form QHostAddress parses, or a dotted name. The name pattern lets
// through letters, digits, hyphens and dots only, with labels of 1 to 63 characters that neither
// begin nor end with a hyphen, so a comma, semicolon, equals sign or space makes a name fail.
bool isHostOrAddress(const QString& text)
{
    if (text.isEmpty() || text.size() > 253)
        return false;
    QHostAddress address;
    if (address.setAddress(text))
        return true;
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return name.match(text).hasMatch();
}

// The codes of the store departments, read again whenever the account set changes.
struct StoreDepartments {
    QString accountSet;
    bool loaded = false;
    QStringList codes;
};

// Returns a reference into the static cache, so a later call under another account set changes
// what the reference shows; copy the list if it must outlive that.
const QStringList& storeDepartments(TFormDM& d)
{
    static StoreDepartments cache;
    // The three parts together identify the account set, for example "1|Sales|Main". While this
    // key stays the same the table is not read again, so a department flagged in BM_BM meanwhile
    // is picked up only after a change of account set or a restart.
    const QString key = QString::number(d.DBType) + u'|' + d.DatabaseName + u'|' + d.AccountSetName;
    if (!cache.loaded || cache.accountSet != key) {
        cache.codes.clear();
        db::Query q(d.MainConnection, QStringLiteral("SELECT BM FROM BM_BM WHERE is_store=1 AND is_sync_stock=1"));
        q.exec();
        while (q.next())
            cache.codes << q.value(0).toString();
        cache.accountSet = key;
        cache.loaded = true;
    }
    return cache.codes;
}

QString traceType() { return dm().Settings.YB_UserType; }

// Shared lookup for the batch and the drug queries. Without an enterprise id no request is sent
// and no message shown. Data that is not an object comes back as an empty object, so callers must
// check the keys they depend on.
std::optional<QJsonObject> traceDrugData(QWidget* owner, const QString& code)
{
    TFormDM& d = dm();
    if (d.Settings.Alihealth_EntId.isEmpty())
        return std::nullopt;
    const auto data = ApiGetData(owner, QStringLiteral("DrugTrace/GetDrugInfo"),
                                 QStringLiteral("code=") + enc(code) + QStringLiteral("&enterprise_id=") +
                                     enc(d.Settings.Alihealth_EntId) + QStringLiteral("&type=") + enc(traceType()));
    if (!data)
        return std::nullopt;
    return data->toObject();
}

bool uploadTraceBill(QWidget* owner, const QString& action, const QJsonObject& bill)
{
    TFormDM& d = dm();
    // The parameters are joined to the path by hand because ApiPost, unlike ApiGet, has no query
    // argument.
    const QString path = QStringLiteral("DrugTrace/") + action + QStringLiteral("?enterprise_id=") +
                         enc(d.Settings.Alihealth_EntId) + QStringLiteral("&type=") + enc(traceType());
    // Only the presence of a value counts. envelopeA gives an empty object for a successful post
    // without "data", so a bare code 200 is a successful upload.
    return ApiPostData(owner, path, compactAsciiJson(bill)).has_value();
}

QString storeQuery(const QString& department, const QString& orderId, const QString& platform)
{
    return QStringLiteral("order_id=") + enc(orderId) + QStringLiteral("&platform=") + enc(platform) +
           QStringLiteral("&department_id=") + enc(department) + QStringLiteral("&company_id=") +
           enc(dm().Settings.EnterpriseId);
}

// The two partner systems share this request and differ in the path prefix and in codeIndex, which
// selects the external code the department is known by: 0 for yonyou, 1 for duoshou. The reply is
// handed back unread.
QString salesOutList(const QString& system, int codeIndex, const QString& department, const QDate& date1,
                     const QDate& date2)
{
    TFormDM& d = dm();
    return ApiGet(QStringLiteral("api"), system + QStringLiteral("/GetSalesOutMainList"),
                  QStringLiteral("app_id=") + enc(d.Settings.AppId) + QStringLiteral("&department_id=") +
                      enc(GetDeptExternalCode(d, department, codeIndex)) + QStringLiteral("&dt1=") + day(date1) +
                      QStringLiteral("&dt2=") + day(date2));
}

QString salesOutLines(const QString& system, const QString& billNo)
{
    return ApiGet(QStringLiteral("api"), system + QStringLiteral("/GetSalesOutProductList"),
                  QStringLiteral("app_id=") + enc(dm().Settings.AppId) + QStringLiteral("&bill_no=") + enc(billNo));
}

// Checks common to both WeChat messages; the object starts with the keys they share.
std::optional<QJsonObject> wxMessageStart(const DataRow& member, const QString& messageType)
{
    TFormDM& d = dm();
    if (d.Settings.SMS_msgCodeId.isEmpty()) {
        ShowMessageInfo(nullptr, QStringLiteral("请先在帐套选项中填写微信帐号"));
        return std::nullopt;
    }
    const QString openId = member.text(QStringLiteral("OpenId"));
    if (openId.isEmpty())
        return std::nullopt;
    QJsonObject m;
    m.insert(QStringLiteral("codeId"), d.Settings.SMS_msgCodeId);
    m.insert(QStringLiteral("openId"), openId);
    m.insert(QStringLiteral("messageType"), messageType);
    m.insert(QStringLiteral("version"), QStringLiteral("1"));
    m.insert(QStringLiteral("first"), d.Settings.SMS_msgFirst);
    m.insert(QStringLiteral("remark"), d.Settings.SMS_msgRemark);
    return m;
}

void sendWxMessage(const QJsonObject& message)
{
    try {
        const QString body = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented));
        const EnvelopeB reply = ReadEnvelopeB(ApiPost(QStringLiteral("wx"), QStringLiteral("wx/SendTemplateMessage"), body, kJson),
                                              QStringLiteral("wx/SendTemplateMessage"));
        (void)reply.nonZeroSuccess();  // a refused message is not the caller's concern
    } catch (const net::HttpError&) {
        // Background message: the sale or top-up it reports has happened anyway.
    }
}

}  // namespace

// Never fails on a bad lookup: an unknown column, a row outside the set and a database null all
// give an empty text, so messages can be filled without checking each column first.
QString DataRow::text(const QString& column) const
{
    const int c = set.columnIndex(column);
    if (c < 0 || row < 0 || row >= set.count())
        return {};
    const QVariant v = set.value(row, c);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        // A pure date gets a midnight time, so 5 March 2024 reads "2024-03-05 00:00:00", the same
        // layout as the date-time branch above.
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest digits that read back to the same number: 12.50 gives "12.5" and 100.0 gives
        // "100".
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return v.toString();
    }
}

// Needs the data module. CloudBaseUrlFor does the same work from explicit arguments and can be
// used before the module exists.
QString CloudBaseUrl(const QString& subHost)
{
    TFormDM& d = dm();
    return CloudBaseUrlFor(d.IniDefault.get(), d.ServiceLine, subHost);
}

QString CloudBaseUrlFor(const IniFile* ini, int serviceLine, const QString& subHost)
{
    const int line = serviceLine >= 1 && serviceLine <= 5 ? serviceLine : 1;
    const QString install = QStringLiteral("Install");
    const QString key = QStringLiteral("CloudDomain") + QString::number(line);
    // There is no built-in domain: a missing ini file or an empty entry ends in the error below,
    // which names the key to fill in.
    QString domain = ini ? ini->ReadString(install, key, QString()).trimmed() : QString();
    if (domain.isEmpty())
        throw net::HttpError(QStringLiteral("云服务域名没有设置：Default.ini [Install] ") + key);
    // The sub-host is put directly in front of the domain, so the separating dot is added when the
    // entry lacks it. Both spellings of the entry give the same URL.
    if (!domain.startsWith(u'.'))
        domain.prepend(u'.');
    QString scheme = ini ? ini->ReadString(install, QStringLiteral("CloudScheme"), QStringLiteral("https://")).trimmed()
                         : QStringLiteral("https://");
    if (!scheme.contains(QLatin1String("://")))
        scheme += QStringLiteral("://");
    return scheme + subHost + domain;
}

// The query must arrive already encoded and without its "?", which is added here even when the
// query is empty.
QString ApiGet(const QString& subHost, const QString& path, const QString& query)
{
    return net::HttpGet(CloudBaseUrl(subHost) + QStringLiteral("/api/") + path + u'?' + query);
}

QString ApiPost(const QString& subHost, const QString& path, const QString& body, const QString& contentType)
{
    return net::HttpPost(CloudBaseUrl(subHost) + QStringLiteral("/api/") + path, body, contentType);
}

QString StoreApiGet(const QString& action, const QString& query)
{
    return net::HttpGet(CloudBaseUrl(QStringLiteral("api")) + QStringLiteral("/api/store/") + action + u'?' + query);
}

// Puts the application id in front of the caller's query, so callers must not add app_id
// themselves.
QString WmsApiGet(const QString& action, const QString& query)
{
    const QString appId = dm().Settings.AppId;
    return net::HttpGet(CloudBaseUrl(QStringLiteral("api")) + QStringLiteral("/api/wms/") + action + QStringLiteral("?app_id=") +
                        enc(appId) + u'&' + query);
}

namespace {

// An engaged result means code 200, even when the JSON value inside is null. Without an owner the
// failures stay silent, so a background caller passes null. A reply that is not empty but cannot
// be parsed throws from readObject instead of returning nothing.
std::optional<QJsonValue> envelopeA(QWidget* owner, const QString& path, const QString& reply, bool emptyObjectOnSuccess)
{
    if (reply.isEmpty()) {
        if (owner)
            ShowMessageInfo(owner, QStringLiteral("网络不通！"));
        return std::nullopt;
    }
    const QJsonObject o = readObject(reply, path);
    if (valueInt(o.value(QStringLiteral("code"))) == 200) {
        const QJsonValue data = o.value(QStringLiteral("data"));
        // Success without "data" differs by direction: a post yields an empty object, a get yields
        // JSON null. Callers that need content from a get therefore have to look at the value as
        // well as at the optional.
        if (data.isUndefined())
            return emptyObjectOnSuccess ? QJsonValue(QJsonObject()) : QJsonValue();
        return data;
    }
    if (owner)
        ShowMessageInfo(owner, valueText(o.value(QStringLiteral("message"))));
    return std::nullopt;
}

}  // namespace

std::optional<QJsonValue> ApiGetData(QWidget* owner, const QString& path, const QString& query)
{
    return envelopeA(owner, path, ApiGet(QStringLiteral("api"), path, query), false);
}

std::optional<QJsonValue> ApiPostData(QWidget* owner, const QString& path, const QString& body)
{
    return envelopeA(owner, path, ApiPost(QStringLiteral("api"), path, body, kJson), true);
}

QString EnvelopeB::retcodeText() const { return valueText(object.value(QStringLiteral("retcode"))); }
// Converted from the stored object on each call. A reply without "retcode" gives 0 here and an
// empty text from retcodeText(), which tells an absent code from a real zero.
int EnvelopeB::retcode() const { return valueInt(object.value(QStringLiteral("retcode"))); }
QString EnvelopeB::retmsg() const { return valueText(object.value(QStringLiteral("retmsg"))); }
QJsonValue EnvelopeB::retdata() const { return object.value(QStringLiteral("retdata")); }
QJsonValue EnvelopeB::list() const { return object.value(QStringLiteral("list")); }

EnvelopeB ReadEnvelopeB(const QString& reply, const QString& what) { return EnvelopeB{readObject(reply, what)}; }

// Returns true when the address could not be obtained and false when the name can be used, either
// because it needs no lookup or because it has been replaced. On true the name keeps its original
// host, merely trimmed and in lower case, ready for DynamicServerFailureText. A transport failure
// leaves as net::HttpError.
bool ResolveDynamicServer(QString& serverName)
{
    serverName = serverName.trimmed().toLower();
    // Only names containing one of these endings are looked up; any other server name goes on to
    // the connection as typed, apart from trimming and case.
    if (!serverName.contains(QLatin1String(".org")) && !serverName.contains(QLatin1String(".top")))
        return false;
    const qsizetype comma = serverName.indexOf(u',');
    const QString code = comma < 0 ? serverName : serverName.left(comma);
    // The comma stays with the port: "name,1433" splits into "name" and ",1433", so the new
    // address and this part can simply be joined again below. Without a comma the part is empty.
    const QString port = comma < 0 ? QString() : serverName.mid(comma);
    const QString reply = ApiGet(QStringLiteral("ip"), QStringLiteral("erp/GetServerDynIp"), QStringLiteral("compCode=") + enc(code));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return true;
    const QJsonObject o = doc.object();
    if (valueInt(o.value(QStringLiteral("code"))) != 200)
        return true;
    // Only a host goes into the connection parameters: anything else would be a connection
    // option smuggled in by whoever answers.
    const QString address = valueText(o.value(QStringLiteral("data"))).trimmed();
    if (!isHostOrAddress(address))
        return true;
    serverName = address + port;
    return false;
}

QString DynamicServerFailureText(const QString& serverName)
{
    return QStringLiteral("无法取得服务器[") + serverName + QStringLiteral("]的地址，请检查服务器名称或稍后再试！");
}

QString GetYonyouSalesOutList(const QString& department, const QDate& date1, const QDate& date2)
{
    return salesOutList(QStringLiteral("yonyou"), 0, department, date1, date2);
}

QString GetYonyouSalesOutLines(const QString& billNo) { return salesOutLines(QStringLiteral("yonyou"), billNo); }

QString GetDuoshouSalesOutList(const QString& department, const QDate& date1, const QDate& date2)
{
    return salesOutList(QStringLiteral("duoshou"), 1, department, date1, date2);
}

QString GetDuoshouSalesOutLines(const QString& billNo) { return salesOutLines(QStringLiteral("duoshou"), billNo); }

std::optional<QJsonObject> GetOnlinePrescription(const QString& id)
{
    QString appId;
    // The id is read in its own try because the arguments of consultation() are evaluated before
    // its handler is active; a missing data module would otherwise escape as an exception.
    try {
        appId = dm().Settings.AppId;
    } catch (const net::HttpError&) {
        return std::nullopt;
    }
    const auto reply = consultation(QStringLiteral("vuz/GetPrescriptionInfo"),
                                    QStringLiteral("id=") + enc(id) + QStringLiteral("&app_id=") + enc(appId));
    if (!reply)
        return std::nullopt;
    // An accepted reply without an object in "data" gives an empty object, not nullopt, so an
    // empty prescription and a failed request can be told apart.
    return reply->value(QStringLiteral("data")).toObject();
}

// Asks the service to take one page of products. The number in "data" goes to total only on
// success; on false the caller's value is untouched.
bool UploadProductsPage(int pageIndex, int pageSize, int& total)
{
    WaitCursor busy;
    QString appId;
    try {
        appId = dm().Settings.AppId;
    } catch (const net::HttpError&) {
        return false;
    }
    const auto reply = consultation(QStringLiteral("vuz/UploadProduct"),
                                    QStringLiteral("pageIndex=") + QString::number(pageIndex) + QStringLiteral("&pageSize=") +
                                        QString::number(pageSize) + QStringLiteral("&app_id=") + enc(appId));
    if (!reply)
        return false;
    total = valueInt(reply->value(QStringLiteral("data")));
    return true;
}

QString GetSmsUserId(const QString& userName)
{
    return ApiGet(QStringLiteral("wx"), QStringLiteral("erp/GetSmsUserID"), QStringLiteral("userName=") + enc(userName));
}

// Catches net::HttpError around the whole body, as wxMessageStart can throw from dm() before
// sendWxMessage's own handler applies. The balance sent is the CARD_YE the row holds at this
// moment; the amount is not added here.
void SendTopUpWxMessage(const DataRow& topUpHeader, const DataRow& member, double amount)
{
    try {
        auto m = wxMessageStart(member, QStringLiteral("1"));
        if (!m)
            return;
        m->insert(QStringLiteral("bmmc"), topUpHeader.text(QStringLiteral("BMMC")));
        m->insert(QStringLiteral("xfsj"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        m->insert(QStringLiteral("czje"), QString::number(amount, 'g', QLocale::FloatingPointShortest));
        m->insert(QStringLiteral("czye"), member.text(QStringLiteral("CARD_YE")));
        sendWxMessage(*m);
    } catch (const net::HttpError&) {
    }
}

// Like the top-up message, with type "2" and the figures of the sale. Columns absent from either
// row are sent as empty texts rather than stopping the message.
void SendPurchaseWxMessage(const DataRow& saleHeader, const DataRow& member)
{
    try {
        auto m = wxMessageStart(member, QStringLiteral("2"));
        if (!m)
            return;
        m->insert(QStringLiteral("djid"), saleHeader.text(QStringLiteral("ID")));
        m->insert(QStringLiteral("bmmc"), saleHeader.text(QStringLiteral("BMMC")));
        m->insert(QStringLiteral("xfsj"), saleHeader.text(QStringLiteral("RQ")));
        m->insert(QStringLiteral("xfje"), saleHeader.text(QStringLiteral("ZHJ")));
        m->insert(QStringLiteral("yhje"), saleHeader.text(QStringLiteral("YHE")));
        m->insert(QStringLiteral("yjs"), saleHeader.text(QStringLiteral("YJS")));
        m->insert(QStringLiteral("xjs"), saleHeader.text(QStringLiteral("XJS")));
        m->insert(QStringLiteral("bcjf"), saleHeader.text(QStringLiteral("BCJF")));
        m->insert(QStringLiteral("czje"), member.text(QStringLiteral("CARD_YE")));
        m->insert(QStringLiteral("ljjf"), member.text(QStringLiteral("LJJF")));
        m->insert(QStringLiteral("syjf"), member.text(QStringLiteral("SYJF")));
        sendWxMessage(*m);
    } catch (const net::HttpError&) {
    }
}

namespace {
// The sender lives in a function-local static, built on first use, so it can be registered during
// start-up whatever the order in which other units are initialised. It is returned by reference
// because the setter assigns through it.
ConsumeSmsSender& consumeSmsSender()
{
    static ConsumeSmsSender sender;
    return sender;
}
}  // namespace

void SetConsumeSmsSender(ConsumeSmsSender sender) { consumeSmsSender() = std::move(sender); }

void SendConsumeSMS(const DataRow& member, const QString& cardNumber, double amount, double points)
{
    // With no sender registered the call does nothing, so sales code can call it unconditionally.
    if (const ConsumeSmsSender& send = consumeSmsSender())
        send(member, cardNumber, amount, points);
}

namespace {
RechargeSmsSender& rechargeSmsSender()
{
    static RechargeSmsSender sender;
    return sender;
}
}  // namespace

void SetRechargeSmsSender(RechargeSmsSender sender) { rechargeSmsSender() = std::move(sender); }

void SendRechargeSMS(const DataRow& member, double amount)
{
    if (const RechargeSmsSender& send = rechargeSmsSender())
        send(member, amount);
}

// The reply's text is either an address to open or a message to read. Only a strictly valid http
// or https URL with a host reaches the desktop; a file path, another scheme or plain words are
// shown to the user instead, and an empty text is ignored.
void OpenReplyAddress(QWidget* owner, const QJsonValue& retdata)
{
    const QString text = valueText(retdata).trimmed();
    if (text.isEmpty())
        return;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        QDesktopServices::openUrl(url);
    else
        ShowMessageInfo(owner, text);
}

// Runs after a document is saved, hence its silence: without an enterprise id, or for a department
// not flagged as a store that syncs stock, it returns at once, and network or database errors are
// dropped. Only a reply that refuses the sync reaches the user.
void SyncStoreProducts(QWidget* owner, const RowSet& lines, const QString& department)
{
    try {
        TFormDM& d = dm();
        if (d.Settings.EnterpriseId.isEmpty())
            return;
        if (department.isEmpty() || !storeDepartments(d).contains(department))
            return;
        QString codes;
        const int column = lines.columnIndex(QStringLiteral("YPBM"));
        // Walks from the last line to the first and ends each code with "|", so lines A, B, C give
        // "C|B|A|". Repeated products are sent as often as they occur.
        for (int r = lines.count() - 1; r >= 0; --r)
            codes += (column < 0 ? QString() : lines.value(r, column).toString()) + u'|';
        const QString query = QStringLiteral("department_id=") + enc(department) + QStringLiteral("&product_ids=") + enc(codes) +
                              QStringLiteral("&company_id=") + enc(d.Settings.EnterpriseId);
        const EnvelopeB reply = ReadEnvelopeB(StoreApiGet(QStringLiteral("Sync8ProductIds"), query), QStringLiteral("store/Sync8ProductIds"));
        if (reply.nonZeroSuccess())
            return;
        ShowMessageInfo(owner, reply.retmsg());
        OpenReplyAddress(owner, reply.retdata());
    } catch (const net::HttpError&) {
    } catch (const db::DbError&) {
        // The stock follows at the next document; the document itself is saved.
    }
}

void SyncAllStoreStock(QWidget* owner, const QString& department)
{
    try {
        TFormDM& d = dm();
        if (d.Settings.EnterpriseId.isEmpty())
            return;
        if (!AskYesNo(owner, QStringLiteral("您确信要同步药品库存至网店中吗?")))
            return;
        // Declared outside the block so that the reply outlives the WaitCursor: the busy cursor is
        // gone before a message box opens, and the question above is asked before it appears.
        std::optional<EnvelopeB> reply;
        {
            WaitCursor busy;
            reply = ReadEnvelopeB(StoreApiGet(QStringLiteral("SyncAll"), QStringLiteral("department_id=") + enc(department) +
                                                                            QStringLiteral("&company_id=") + enc(d.Settings.EnterpriseId)),
                                  QStringLiteral("store/SyncAll"));
        }
        if (reply->is200()) {
            ShowMessageInfo(owner, QStringLiteral("同步任务已提交成功！"));
            return;
        }
        ShowMessageInfo(owner, reply->retmsg());
        OpenReplyAddress(owner, reply->retdata());
    } catch (const net::HttpError&) {
    }
}

QString GetStorePushOrders(const QString& department, const QDate& date1, const QDate& date2, int status)
{
    return StoreApiGet(QStringLiteral("GetPushOrders"), QStringLiteral("status=") + QString::number(status) +
                                                            QStringLiteral("&date1=") + day(date1) + QStringLiteral("&date2=") +
                                                            day(date2) + QStringLiteral("&department_id=") + enc(department) +
                                                            QStringLiteral("&company_id=") + enc(dm().Settings.EnterpriseId));
}

// The store order calls hand back the raw reply and let net::HttpError through; unlike the sync
// functions, they leave reading and reporting to the caller.
QString GetStoreOrder(const QString& department, const QString& orderId, const QString& platform)
{
    return StoreApiGet(QStringLiteral("GetOrder"), storeQuery(department, orderId, platform));
}

QString ConfirmStoreOrder(const QString& department, const QString& orderId, const QString& platform)
{
    return StoreApiGet(QStringLiteral("OrderConfirm"), storeQuery(department, orderId, platform));
}

// An empty text covers both a failed query and an answer without an id; with an owner given,
// envelopeA has already told the user about a refusal.
QString GetTraceEnterpriseId(QWidget* owner, const QString& partnerName)
{
    const auto data = ApiGetData(owner, QStringLiteral("DrugTrace/GetEnterpriseId"),
                                 QStringLiteral("enterprise_name=") + enc(partnerName) + QStringLiteral("&type=") + enc(traceType()));
    return data ? valueText(*data) : QString();
}

std::optional<QJsonValue> GetTraceUpoutBills(QWidget* owner, const QString& supplierId, const QDate& beginDate,
                                             const QDate& endDate)
{
    return ApiGetData(owner, QStringLiteral("DrugTrace/GetUpoutBills"),
                      QStringLiteral("begin_date=") + day(beginDate) + QStringLiteral("&end_date=") + day(endDate) +
                          QStringLiteral("&from_user_id=") + enc(supplierId) + QStringLiteral("&enterprise_id=") +
                          enc(dm().Settings.Alihealth_EntId) + QStringLiteral("&type=") + enc(traceType()));
}

std::optional<QJsonValue> GetTraceUpoutDetail(QWidget* owner, const QString& billCode, const QString& supplierId)
{
    // The platform reads this one value in the GBK form.
    QStringEncoder gbk("GBK");
    // GBK is not among Qt's built-in encodings and depends on how Qt was built, so it is checked
    // before any request is made.
    if (!gbk.isValid())
        throw net::HttpError(QStringLiteral("GBK 编码不可用"));
    const QByteArray billBytes = gbk.encode(billCode);
    // UrlEncodeBytes takes the GBK bytes as they are: "药" goes out as D2 A9, where enc() would
    // send its UTF-8 bytes E8 8D AF. The other values keep using enc().
    return ApiGetData(owner, QStringLiteral("DrugTrace/GetUpoutDetail"),
                      QStringLiteral("bill_code=") + net::UrlEncodeBytes(billBytes) + QStringLiteral("&from_user_id=") +
                          enc(supplierId) + QStringLiteral("&enterprise_id=") + enc(dm().Settings.Alihealth_EntId) +
                          QStringLiteral("&type=") + enc(traceType()));
}

// The three outputs are set together or not at all. The type is tested before valueText because
// that function would turn a null into an empty text and a number such as 20240501 into digits,
// hiding an answer of the wrong shape.
bool GetTraceBatchInfo(QWidget* owner, const QString& code, QString& batchNo, QString& produceDate, QString& expiryDate)
{
    const auto data = traceDrugData(owner, code);
    // Only an answer that carries the three as text counts: anything else would pass for an empty batch.
    if (!data || !data->value(QStringLiteral("batch_no")).isString() || !data->value(QStringLiteral("produce_date")).isString() ||
        !data->value(QStringLiteral("expiry_date")).isString())
        return false;
    batchNo = valueText(data->value(QStringLiteral("batch_no")));
    produceDate = valueText(data->value(QStringLiteral("produce_date")));
    expiryDate = valueText(data->value(QStringLiteral("expiry_date")));
    return true;
}

// On false info is left as it was. On true a key missing from the answer leaves its field empty,
// so callers should test the fields they need.
bool GetTraceDrugInfo(QWidget* owner, const QString& code, TraceDrugInfo& info)
{
    const auto data = traceDrugData(owner, code);
    if (!data)
        return false;
    info.name = valueText(data->value(QStringLiteral("prod_name")));
    info.genericName = valueText(data->value(QStringLiteral("gene_name")));
    info.spec = valueText(data->value(QStringLiteral("spec")));
    info.form = valueText(data->value(QStringLiteral("form")));
    info.producer = valueText(data->value(QStringLiteral("producer")));
    info.approvalNo = valueText(data->value(QStringLiteral("approval_no")));
    info.unit = valueText(data->value(QStringLiteral("unit")));
    return true;
}

bool UploadTraceInoutBill(QWidget* owner, const QJsonObject& bill)
{
    return uploadTraceBill(owner, QStringLiteral("UploadInoutBill"), bill);
}

bool UploadTraceRetailBill(QWidget* owner, const QJsonObject& bill)
{
    return uploadTraceBill(owner, QStringLiteral("UploadRetailBill"), bill);
}

// Makes the window available by name: the registry keeps a factory and the form is built only when
// requested. The argument list is ignored, and the registration has to run before anything asks
// for that name.
void RegisterCloudWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormWmsSync"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormWmsSync(owner); });
}
