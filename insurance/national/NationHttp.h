// What the national client's routes share on their way to Ferrox: the post with its hourglass,
// the JSON texts and the failure answer.
#pragma once

#include "YB_NationApi.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace nation {

struct LocalReply {
    QString body;
    bool failed = false;   // the post raised
    bool reached = false;  // ... after some of the request went out
    QString error;         // its text (never the query)
};

// POSTs the indented JSON of body (no content type) with the hourglass shown while it waits, when
// called on the GUI thread. The transport's time-outs hold, so a hung service cannot freeze the till.
LocalReply PostLocal(const QString& url, const QJsonObject& body);

// What a route whose post failed, or whose reply was empty, tells about the delivery.
Delivery UnansweredDelivery(const LocalReply& reply);

// The reply as an object: Answered, or the failure answer (the connection text for an empty
// reply) with what became of the message.
QJsonObject ParseReply(const LocalReply& reply, Delivery& delivery);
// An answered reply with a `data` member gets `output` parsed from data's text (no test of
// `code`); unreadable data makes it the failure answer, sent without a usable answer.
void OutputFromData(QJsonObject& out, Delivery& delivery);
// Any JSON value in text (an object, an array, a string, null …); error set when it is no JSON.
QJsonValue ParseValue(const QString& text, QString* error);
// A member taken as text: an object or array as its JSON text, a string as it is.
QString TextOf(const QJsonValue& value);
QString Indented(const QJsonObject& object);
QString Compact(const QJsonValue& value);
QJsonObject Failure(const QString& message);
// The answer to a call made while the thread has a database transaction open (nothing is sent).
QJsonObject InTransaction(const QString& what);
// Every value put into a query is encoded, whatever it holds.
QString Enc(const QString& value);
inline QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
// The text after the scheme up to the port or path names this computer.
bool IsLoopbackAddress(const QString& address);

}  // namespace nation
