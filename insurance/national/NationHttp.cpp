#include "NationHttp.h"

#include "net/Http.h"
#include "ui/WaitCursor.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThread>
#include <QUrl>
#include <optional>

namespace nation {

LocalReply PostLocal(const QString& url, const QJsonObject& body)
{
    LocalReply reply;
    std::optional<WaitCursor> hourglass;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QThread::currentThread() == qApp->thread())
        hourglass.emplace();
    try {
        // A JSON body said to be JSON: a form-encoded one is refused beyond a few kilobytes.
        reply.body = net::HttpPost(url, Indented(body), QStringLiteral("application/json"));
    } catch (const net::HttpError& e) {
        reply.failed = true;
        reply.reached = e.mayHaveReached();
        reply.error = e.message();
    } catch (const std::exception& e) {
        reply.failed = true;
        reply.error = QString::fromUtf8(e.what());
    }
    return reply;
}

Delivery UnansweredDelivery(const LocalReply& reply)
{
    return reply.failed && !reply.reached ? Delivery::NotSent : Delivery::SentNoAnswer;
}

QJsonObject ParseReply(const LocalReply& reply, Delivery& delivery)
{
    if (reply.body.isEmpty()) {
        delivery = UnansweredDelivery(reply);
        return Failure(kConnectFailed);
    }
    QString error;
    const QJsonValue parsed = ParseValue(reply.body, &error);
    if (!parsed.isObject()) {
        delivery = Delivery::SentNoAnswer;
        return Failure(error.isEmpty() ? QStringLiteral("返回的数据不是JSON对象") : error);
    }
    delivery = Delivery::Answered;
    return parsed.toObject();
}

void OutputFromData(QJsonObject& out, Delivery& delivery)
{
    const QString data = QStringLiteral("data");
    if (delivery != Delivery::Answered || !out.contains(data))
        return;
    QString error;
    const QJsonValue output = ParseValue(TextOf(out.value(data)), &error);
    if (output.isUndefined()) {
        delivery = Delivery::SentNoAnswer;
        out = Failure(error);
        return;
    }
    out.insert(QStringLiteral("output"), output);
}

QJsonValue ParseValue(const QString& text, QString* error)
{
    // Wrapped in an array, so that a bare string, number or null parses as well.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        if (error)
            *error = QStringLiteral("返回的数据不是有效的JSON：") +
                     (parseError.error != QJsonParseError::NoError ? parseError.errorString() : text.left(80));
        return QJsonValue(QJsonValue::Undefined);
    }
    if (error)
        error->clear();
    return doc.array().at(0);
}

QString TextOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject() || value.isArray())
        return Compact(value);
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isUndefined())
        return {};
    return Compact(value);
}

QString Indented(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QString Compact(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString CompactInOrder(const QList<QPair<QString, QString>>& members)
{
    QString out(u'{');
    for (const auto& [name, value] : members) {
        if (out.size() > 1)
            out += u',';
        out += Compact(QJsonValue(name)) + u':' + Compact(QJsonValue(value));
    }
    return out + u'}';
}

QJsonObject Failure(const QString& message)
{
    return QJsonObject{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("message"), message}};
}

QJsonObject InTransaction(const QString& what)
{
    return Failure(QStringLiteral("数据库事务未结束时不能调用医保接口[") + what + QStringLiteral("]"));
}

QString Enc(const QString& value)
{
    // The form encoding writes a blank as "+" and every "+" as "%2B": so each "+" is a blank.
    return net::UrlEncodeUtf8(value).replace(u'+', QStringLiteral("%20"));
}

bool IsLoopbackAddress(const QString& address)
{
    const QUrl url(address.trimmed());
    const QString host = url.host().toLower();
    return url.isValid() && (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
                             host == QLatin1String("localhost"));
}

}  // namespace nation
