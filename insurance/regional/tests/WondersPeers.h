// The fake 万达 web service and smart-review service for the tests: one FakeWebPeer on 127.0.0.1
// for the test domain ".wonders.test", every request recorded with its body and query; the vendor
// answers per transType and the review service per public_type from a table, wrapped the
// "webService" way when the address asks for it; a missing entry answers an empty body.
#pragma once

#include "FakeWebPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QUrlQuery>

namespace wonderstest {

inline QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A vendor answer: success with its body, or the return code and message given.
inline QJsonObject vendorAnswer(const QJsonObject& body, const QString& code = QStringLiteral("00000000"),
                                const QString& message = QStringLiteral("成功"))
{
    return {{"transReturnCode", code}, {"transReturnMessage", message}, {"transBody", body}};
}

// The "webService" wrapper: retcode "1" with the answer's text, or "0" with the reason.
inline QJsonObject wrapped(const QJsonObject& answer) { return {{"retcode", "1"}, {"retmsg", ""}, {"retdata", QString::fromUtf8(json(answer))}}; }

inline QJsonObject smartPass() { return {{"success", "T"}, {"is_open_window", "0"}, {"result", QJsonArray{}}}; }

// The members of a JSON text at one depth of indentation (2 spaces per level), in their order.
inline QStringList membersAt(const QByteArray& text, int depth)
{
    QStringList names;
    const QRegularExpression re(QStringLiteral("^ {%1}\"([^\"]+)\":").arg(depth * 2), QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(QString::fromUtf8(text)); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

class Peers {
public:
    Peers()
    {
        peer.route(QStringLiteral(".wonders.test"));
        peer.respond(QStringLiteral("/yb"), [this](const testkit::RecordedRequest& r) { return vendor(r, false); });
        peer.respond(QStringLiteral("/webService/yb"), [this](const testkit::RecordedRequest& r) { return vendor(r, true); });
        peer.respond(QStringLiteral("/smart"), [this](const testkit::RecordedRequest& r) {
            const QMutexLocker lock(&mutex);
            const QString type = QUrlQuery(r.query).queryItemValue(QStringLiteral("public_type"));
            if (raw.contains(type))
                return raw.value(type);
            if (!smart.contains(type))
                return testkit::ScriptedReply(200, QByteArray());
            return testkit::ScriptedReply(200, json(smartWrapped ? wrapped(smart.value(type)) : smart.value(type)));
        });
        smart.insert(QStringLiteral("remind"), smartPass());
        smart.insert(QStringLiteral("audit"), smartPass());
    }
    // The requests of one transaction (by transType) or of one review (by public_type).
    QList<testkit::RecordedRequest> of(const QString& type) const
    {
        QList<testkit::RecordedRequest> out;
        for (const testkit::RecordedRequest& r : peer.requests()) {
            if (r.path == QLatin1String("/smart")) {
                if (QUrlQuery(r.query).queryItemValue(QStringLiteral("public_type")) == type)
                    out << r;
            } else if (QJsonDocument::fromJson(r.body).object().value(QStringLiteral("transType")).toString() == type) {
                out << r;
            }
        }
        return out;
    }
    QJsonObject bodyOf(const testkit::RecordedRequest& r) const { return QJsonDocument::fromJson(r.body).object(); }
    QStringList sequence() const
    {
        QStringList s;
        for (const testkit::RecordedRequest& r : peer.requests())
            s << (r.path == QLatin1String("/smart") ? QUrlQuery(r.query).queryItemValue(QStringLiteral("public_type"))
                                                    : bodyOf(r).value(QStringLiteral("transType")).toString());
        return s;
    }

    testkit::FakeWebPeer peer;
    QMutex mutex;
    QMap<QString, QJsonObject> answers;             // transType → answer (unwrapped)
    QMap<QString, testkit::ScriptedReply> raw;      // transType or public_type → the reply as it is
    QMap<QString, QJsonObject> smart;               // public_type → answer (unwrapped)
    bool smartWrapped = false;

private:
    testkit::ScriptedReply vendor(const testkit::RecordedRequest& r, bool wrap)
    {
        const QMutexLocker lock(&mutex);
        const QString type = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("transType")).toString();
        if (raw.contains(type))
            return raw.value(type);
        if (!answers.contains(type))
            return testkit::ScriptedReply(200, QByteArray());
        return testkit::ScriptedReply(200, json(wrap ? wrapped(answers.value(type)) : answers.value(type)));
    }
};

}  // namespace wonderstest
