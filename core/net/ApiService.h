// The client of the maker's cloud service: the base address of a service, the request builders
// and one routine per operation. Every call runs on the caller's (GUI) thread and blocks it for
// the exchange; the settings come from the data module's login state. Query values are encoded
// once here (UrlEncodeUtf8), so a code or name never changes the query's shape.
// Errors: the builders and the operations that return a reply raise net::HttpError (transport,
// refusal inside a transaction, a missing service domain, an unreadable reply); the background
// operations (WeChat messages, the consultation service, the store stock) swallow it.
#pragma once

#include "net/Http.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <QString>
#include <optional>

class IniFile;
class QWidget;
class RowSet;

// One row of a row set, as the operations that read a document or member take it.
struct DataRow {
    const RowSet& set;
    int row = 0;
    // The field's text form: date-times "yyyy-MM-dd hh:mm:ss", numbers in their shortest form.
    QString text(const QString& column) const;
};

// scheme + subHost + the domain of the data module's ServiceLine (1 to 5; any other line is 1),
// no trailing slash. Scheme and domains are [Install] CloudScheme ("https://" unless an
// installation whose service speaks only http says "http://") and CloudDomain1..5 of Default.ini.
// Throws net::HttpError naming the setting when the domain is empty.
QString CloudBaseUrl(const QString& subHost);
// The same for a given settings file and service line, without the data module (the programs
// that have none).
QString CloudBaseUrlFor(const IniFile* ini, int serviceLine, const QString& subHost);

// Request builders; none catches errors. ApiGet always writes the "?".
QString ApiGet(const QString& subHost, const QString& path, const QString& query);
QString ApiPost(const QString& subHost, const QString& path, const QString& body, const QString& contentType);
QString StoreApiGet(const QString& action, const QString& query);
QString WmsApiGet(const QString& action, const QString& query);  // "?app_id=" + AppId + "&" + query
// Envelope A ({"code","message","data"}, 200 = success): the "data" of a success; nothing for an
// empty reply ("网络不通！") or another code ("message"), shown only with an owner window. A reply
// that is not a JSON object raises. ApiPostData gives an empty object for a success without data.
std::optional<QJsonValue> ApiGetData(QWidget* owner, const QString& path, const QString& query);
std::optional<QJsonValue> ApiPostData(QWidget* owner, const QString& path, const QString& body);

// Envelope B ({"retcode","retmsg","retdata"}); some lists come as "list" beside "retcode". Each
// caller has its own success test, so all three readings are here.
struct EnvelopeB {
    QJsonObject object;
    QString retcodeText() const;  // a number or a text, as text
    int retcode() const;          // as an integer (0 when it is none)
    QString retmsg() const;
    QJsonValue retdata() const;
    QJsonValue list() const;
    bool textSuccess() const { return retcodeText() != QLatin1String("0"); }  // the outside-ERP and order replies
    bool nonZeroSuccess() const { return retcode() != 0; }  // per-document store stock, WeChat
    bool is200() const { return retcode() == 200; }          // warehouse, whole-store stock
};
// Throws net::HttpError (naming what was asked) when the reply is not a JSON object.
EnvelopeB ReadEnvelopeB(const QString& reply, const QString& what);

// The server behind a dynamic name ("code.top" or "code.org", a ",port" suffix kept). The name
// becomes trimmed and lower case; other names stay as they are and nothing is sent. True when the
// resolution failed: an error code, an unreadable reply, or an answer that is no host name or
// address. A transport error raises.
bool ResolveDynamicServer(QString& serverName);
// What the login shows when ResolveDynamicServer failed for the name.
QString DynamicServerFailureText(const QString& serverName);

// The outside ERP systems' sales-out documents: the reply text (envelope B, textSuccess, "list").
QString GetYonyouSalesOutList(const QString& department, const QDate& date1, const QDate& date2);
QString GetYonyouSalesOutLines(const QString& billNo);
QString GetDuoshouSalesOutList(const QString& department, const QDate& date1, const QDate& date2);
QString GetDuoshouSalesOutLines(const QString& billNo);

// The online consultation service (envelope C: "code" 0 is failure). Errors are swallowed.
std::optional<QJsonObject> GetOnlinePrescription(const QString& id);
bool UploadProductsPage(int pageIndex, int pageSize, int& total);

QString GetSmsUserId(const QString& userName);  // the raw reply

// WeChat template messages to a member; every failure is swallowed. An empty [SMS] msgCodeId is
// told on every call; a member without OpenId gets nothing.
void SendTopUpWxMessage(const DataRow& topUpHeader, const DataRow& member, double amount);
void SendPurchaseWxMessage(const DataRow& saleHeader, const DataRow& member);

// The consumption SMS to a member: the card number (empty: none given), the amount and the
// points of the sale. The SMS service registers the sender; until then nothing is sent.
using ConsumeSmsSender =
    std::function<void(const DataRow& member, const QString& cardNumber, double amount, double points)>;
void SetConsumeSmsSender(ConsumeSmsSender sender);  // an empty one: none
void SendConsumeSMS(const DataRow& member, const QString& cardNumber, double amount, double points);
// The top-up SMS to a member (the row as the approval wrote it) with the amount credited; the SMS
// service registers the sender, and until then nothing is sent.
using RechargeSmsSender = std::function<void(const DataRow& member, double amount)>;
void SetRechargeSmsSender(RechargeSmsSender sender);  // an empty one: none
void SendRechargeSMS(const DataRow& member, double amount);

// The online store's stock. Nothing without [Public] EnterpriseId; the per-document one only for
// a store department (a whole code of BM_BM's is_store=1 and is_sync_stock=1 rows, read once per
// account set). Errors are swallowed.
void SyncStoreProducts(QWidget* owner, const RowSet& lines, const QString& department);
void SyncAllStoreStock(QWidget* owner, const QString& department);
// The online store's orders: the reply text (envelope B, textSuccess).
QString GetStorePushOrders(const QString& department, const QDate& date1, const QDate& date2, int status);
QString GetStoreOrder(const QString& department, const QString& orderId, const QString& platform);
QString ConfirmStoreOrder(const QString& department, const QString& orderId, const QString& platform);

// The drug traceability platform (envelope A through ApiGetData/ApiPostData).
QString GetTraceEnterpriseId(QWidget* owner, const QString& partnerName);
std::optional<QJsonValue> GetTraceUpoutBills(QWidget* owner, const QString& supplierId, const QDate& beginDate,
                                             const QDate& endDate);
std::optional<QJsonValue> GetTraceUpoutDetail(QWidget* owner, const QString& billCode, const QString& supplierId);
// False without a call when [Public] Alihealth_EntId is empty, and when the answer's data lacks any of
// the three as text.
bool GetTraceBatchInfo(QWidget* owner, const QString& code, QString& batchNo, QString& produceDate, QString& expiryDate);
struct TraceDrugInfo {
    QString name, genericName, spec, form, producer, approvalNo, unit;
};
bool GetTraceDrugInfo(QWidget* owner, const QString& code, TraceDrugInfo& info);
bool UploadTraceInoutBill(QWidget* owner, const QJsonObject& bill);
bool UploadTraceRetailBill(QWidget* owner, const QJsonObject& bill);

// Opens "retdata" of a store reply when it is a web address; any other text is shown.
void OpenReplyAddress(QWidget* owner, const QJsonValue& retdata);

// Registers TFormWmsSync for its menu command.
void RegisterCloudWindows();
