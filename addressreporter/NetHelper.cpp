#include "NetHelper.h"

#include "net/ApiService.h"
#include "net/Http.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QByteArray kUserAgent = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Win64; x64; Trident/5.0)";

QString text(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

}  // namespace

QString NetHelper::HttpGetText(const QString& url)
{
    try {
        net::HttpRequest request;
        request.url = url;
        request.headers.append({"User-Agent", kUserAgent});
        return QString::fromUtf8(net::Send(request).body);
    } catch (const std::exception&) {
        return {};
    }
}

QString NetHelper::EncodeQueryValue(const QString& value)
{
    QString out = net::UrlEncodeUtf8(value);
    // The service's own form has lower-case escapes; only escapes carry a "%".
    for (qsizetype i = out.indexOf(u'%'); i >= 0; i = out.indexOf(u'%', i + 3)) {
        out[i + 1] = out[i + 1].toLower();
        out[i + 2] = out[i + 2].toLower();
    }
    return out;
}

QString NetHelper::ErpApiGet(const QString& operation, const QString& query) const
{
    if (base_.isEmpty())
        return {};
    return HttpGetText(base_ + QStringLiteral("/api/erp/") + operation + u'?' + query);
}

TErpReply NetHelper::CallErpApi(const QString& operation, const QString& query) const
{
    TErpReply reply;
    const QString body = ErpApiGet(operation, query);
    if (body.isEmpty()) {
        reply.Message = QStringLiteral("网络不通");
        return reply;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        reply.Message = error.errorString();
        return reply;
    }
    if (!doc.isObject()) {
        reply.Message = QStringLiteral("应答不是JSON对象");
        return reply;
    }
    const QJsonObject o = doc.object();
    const QJsonValue code = o.value(QStringLiteral("code"));
    if (code.isDouble())
        reply.Code = code.toInt();
    else if (code.isString())
        reply.Code = code.toString().trimmed().toInt();
    if (o.contains(QStringLiteral("message")))
        reply.Message = text(o.value(QStringLiteral("message")));
    if (o.contains(QStringLiteral("data")))
        reply.Data = text(o.value(QStringLiteral("data")));
    return reply;
}

QString NetHelper::GetUserInternetIp() const { return ErpApiGet(QStringLiteral("GetUserInternetIp"), QString()).trimmed(); }

TErpReply NetHelper::GetUserName(const QString& compCode) const
{
    return CallErpApi(QStringLiteral("GetUserName"), QStringLiteral("compCode=") + EncodeQueryValue(compCode));
}

TErpReply NetHelper::WriteServerDynIp(const QString& compCode, const QString& password, const QString& ip) const
{
    return CallErpApi(QStringLiteral("WriteServerDynIp"), QStringLiteral("compCode=") + EncodeQueryValue(compCode) +
                                                              QStringLiteral("&password=") + EncodeQueryValue(password) +
                                                              QStringLiteral("&ip=") + EncodeQueryValue(ip));
}

QString ServiceBaseUrl(const IniFile& ini, int line)
{
    try {
        return CloudBaseUrlFor(&ini, line, QStringLiteral("ip"));
    } catch (const net::HttpError&) {
        return {};
    }
}
