// The 万达 web service's messages without their transport: JSON objects whose members keep the
// order they were set in (the services read them in that order), written indented with every
// non-ASCII character as it is; the answer's unwrapping (the "webService" wrapper, the return
// code); serial numbers and the envelope's time.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

namespace wonders {

class JsonObject;
using JsonArray = QList<JsonObject>;

// One object: texts, numbers, nested objects and arrays of objects, in the order set.
class JsonObject {
public:
    JsonObject& set(const QString& name, const QString& value);
    // A JSON number, in shortest form (15 significant digits); a value that is no finite number as 0.
    JsonObject& setNumber(const QString& name, double value);
    JsonObject& set(const QString& name, const JsonObject& value);
    JsonObject& set(const QString& name, const JsonArray& value);
    // Indented text, non-ASCII characters unescaped, members in their order.
    QString text() const;
    QStringList names() const;

private:
    struct Member;
    void write(QString& out, int depth) const;
    QList<std::shared_ptr<Member>> members_;
};

// The envelope's members, in order.
struct Envelope {
    QString transTime, transType, transVersion, serialNumber, cardArea, hospitalCode, operatorCode, operatorName;
    JsonObject transBody;
    QString verifyCode, extendDeviceId;
    JsonObject object() const;
};

// "yyyymmddhhnnss" + ":" + milliseconds as three digits.
QString TransTime(const QDateTime& now);

// A serial number: the institution code first, cut to 20 characters, the rest from the time's
// fast end (milliseconds, seconds, minutes …) and a counter of the run, so that no two serial
// numbers of a run are alike while the code leaves room for the counter.
QString NewSerialNumber(const QString& institution, const QDateTime& now);

// An answer as the service gives it. ok: transReturnCode "00000000"; otherwise error holds the
// reason ("网络不通" for an empty answer, the wrapper's retmsg, transReturnMessage, a parse error).
struct Answer {
    bool ok = false;
    QString error;
    QJsonObject body;  // transBody on success
};
// wrapped: the address holds "webService", so retcode/retmsg/retdata come around the answer.
Answer ReadAnswer(const QByteArray& reply, bool wrapped);

// The smart-review service's answer, unwrapped the same way: ok unless "success" is "F" or it
// cannot be read; notices holds "ex_desc(rule_name)" lines when "is_open_window" is "1".
struct SmartAnswer {
    bool ok = false;
    QString error;
    bool showNotices = false;
    QString notices;
};
SmartAnswer ReadSmartAnswer(const QByteArray& reply, bool wrapped);

// A member of an answer as text: strings as they are, numbers in shortest form, null/missing empty.
QString MemberText(const QJsonObject& o, const QString& name);
double MemberNumber(const QJsonObject& o, const QString& name);

}  // namespace wonders
