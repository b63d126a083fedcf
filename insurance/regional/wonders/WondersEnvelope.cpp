/*
 * Writes request objects as indented JSON text and turns the services' replies into plain results.
 * Callers build a JsonObject through chained set calls, and text() walks its members recursively
 * through write(). On the way back ReadAnswer and ReadSmartAnswer share parseObject and unwrap,
 * then judge their own success members; the first test that fails leaves its reason in error and
 * ok false. Serial numbers draw on one counter for the whole process.
 */
#include "WondersEnvelope.h"

#include <QAtomicInteger>
#include <algorithm>
#include <cmath>
#include <variant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace wonders {

// Defined after the class because the variant holds a JsonObject by value and needs the complete
// type. Copies of a JsonObject share their Members through the pointers; that works because
// nothing alters a Member once it is appended, so a later set on one copy does not show in the
// other.
struct JsonObject::Member {
    QString name;
    std::variant<QString, JsonObject, JsonArray, double> value;
};

namespace {

void quoted(QString& out, const QString& s)
{
    out += u'"';
    for (const QChar ch : s) {
        switch (ch.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            if (ch.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += ch;  // Chinese goes as it is, as the services expect
        }
    }
    out += u'"';
}

QString indent(int depth) { return QString(depth * 2, u' '); }

// Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 comes out as 0.3, not
// 0.30000000000000004.
QString numberText(double v) { return QString::number(v, 'g', 15); }

// The JSON value of a text member, a retdata text parsed; error when it is no object.
bool parseObject(const QByteArray& bytes, QJsonObject& o, QString& error)
{
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(bytes, &e);
    if (e.error != QJsonParseError::NoError) {
        error = QStringLiteral("无法解析的回答：") + e.errorString();
        return false;
    }
    if (!d.isObject()) {
        error = QStringLiteral("无法解析的回答：不是对象");
        return false;
    }
    o = d.object();
    return true;
}

// The answer inside the "webService" wrapper; false with the reason when refused or unreadable.
bool unwrap(QJsonObject& o, QString& error)
{
    // Tested first, since a missing retcode would read as empty text and slip past the comparison
    // with "0" below.
    if (!o.contains(QStringLiteral("retcode"))) {
        error = QStringLiteral("回答缺少retcode");
        return false;
    }
    // In the wrapper "0" is the refusal, the reverse of what the card driver's return code means.
    if (MemberText(o, QStringLiteral("retcode")) == QLatin1String("0")) {
        error = MemberText(o, QStringLiteral("retmsg"));
        return false;
    }
    const QJsonValue data = o.value(QStringLiteral("retdata"));
    // retdata comes either as an object or as a string that holds JSON itself. Both ways replace
    // o, so the caller reads on in the inner answer without knowing which it was.
    if (data.isObject()) {
        o = data.toObject();
        return true;
    }
    if (!data.isString()) {
        error = QStringLiteral("回答缺少retdata");
        return false;
    }
    return parseObject(data.toString().toUtf8(), o, error);
}

}  // namespace

JsonObject& JsonObject::set(const QString& name, const QString& value)
{
    // Appends without looking for the name: a name set twice is written twice.
    members_.append(std::make_shared<Member>(Member{name, value}));
    return *this;
}

JsonObject& JsonObject::setNumber(const QString& name, double value)
{
    // JSON has no notation for infinity or NaN.
    members_.append(std::make_shared<Member>(Member{name, std::isfinite(value) ? value : 0.0}));
    return *this;
}

JsonObject& JsonObject::set(const QString& name, const JsonObject& value)
{
    members_.append(std::make_shared<Member>(Member{name, value}));
    return *this;
}

JsonObject& JsonObject::set(const QString& name, const JsonArray& value)
{
    members_.append(std::make_shared<Member>(Member{name, value}));
    return *this;
}

QStringList JsonObject::names() const
{
    QStringList n;
    for (const auto& m : members_)
        n << m->name;
    return n;
}

QString JsonObject::text() const
{
    QString out;
    write(out, 0);
    out += u'\n';
    return out;
}

// The caller has already indented the line the opening brace lands on, so only later lines are
// indented here. For an object holding an array "a" with one element {"b": "1"}, "a" stands at 2
// spaces, the element's braces at 4, "b" at 6 and the closing bracket at 2.
void JsonObject::write(QString& out, int depth) const
{
    if (members_.isEmpty()) {
        out += QLatin1String("{}");
        return;
    }
    out += QLatin1String("{\n");
    for (qsizetype i = 0; i < members_.size(); ++i) {
        const Member& m = *members_[i];
        out += indent(depth + 1);
        quoted(out, m.name);
        out += QLatin1String(": ");
        if (const QString* s = std::get_if<QString>(&m.value)) {
            quoted(out, *s);
        } else if (const double* n = std::get_if<double>(&m.value)) {
            out += numberText(*n == 0 ? 0.0 : *n);  // no "-0"
        } else if (const JsonObject* o = std::get_if<JsonObject>(&m.value)) {
            o->write(out, depth + 1);
        } else {
            // The array is the one alternative left, so this get cannot throw; a new type in the
            // variant needs a branch of its own above.
            const JsonArray& a = std::get<JsonArray>(m.value);
            if (a.isEmpty()) {
                out += QLatin1String("[]");
            } else {
                out += QLatin1String("[\n");
                for (qsizetype k = 0; k < a.size(); ++k) {
                    out += indent(depth + 2);
                    a[k].write(out, depth + 2);
                    out += k + 1 < a.size() ? QLatin1String(",\n") : QLatin1String("\n");
                }
                out += indent(depth + 1) + u']';
            }
        }
        out += i + 1 < members_.size() ? QLatin1String(",\n") : QLatin1String("\n");
    }
    out += indent(depth) + u'}';
}

// Adds two members that the struct has no field for, an empty operatorPass and a fixed
// transChannel. The order of this chain is the order on the wire.
JsonObject Envelope::object() const
{
    JsonObject o;
    o.set(QStringLiteral("transTime"), transTime)
        .set(QStringLiteral("transType"), transType)
        .set(QStringLiteral("transVersion"), transVersion)
        .set(QStringLiteral("serialNumber"), serialNumber)
        .set(QStringLiteral("cardArea"), cardArea)
        .set(QStringLiteral("hospitalCode"), hospitalCode)
        .set(QStringLiteral("operatorCode"), operatorCode)
        .set(QStringLiteral("operatorName"), operatorName)
        .set(QStringLiteral("operatorPass"), QString())
        .set(QStringLiteral("transBody"), transBody)
        .set(QStringLiteral("transChannel"), QStringLiteral("10"))
        .set(QStringLiteral("verifyCode"), verifyCode)
        .set(QStringLiteral("extendDeviceId"), extendDeviceId);
    return o;
}

QString TransTime(const QDateTime& now)
{
    // hh without an AM/PM mark counts 24 hours: 14:07:09 and 45 ms end the text with 140709:045.
    return now.toString(QStringLiteral("yyyyMMddhhmmss")) + u':' + now.toString(QStringLiteral("zzz"));
}

QString NewSerialNumber(const QString& institution, const QDateTime& now)
{
    // Relaxed order is enough, as the numbers drawn have to differ but guard no other data.
    static QAtomicInteger<quint32> counter;
    const quint32 n = counter.fetchAndAddRelaxed(1);
    const QString head = institution.left(20);
    const int room = 20 - int(head.size());
    if (room <= 0)
        return head;
    // Half the room (at least one digit) counts the run's requests, the rest is the time read from
    // its fast end: milliseconds, seconds, minutes, hours, then the date.
    const int digits = std::max(1, room / 2);
    // An 11-character code leaves room for 9: digits is 4, the modulus 10000, and the time gives
    // its first 5 characters, milliseconds and seconds. The count then starts over after 10000
    // requests. The loop stops at nine factors, so a wider count is padded with zeros.
    quint64 modulus = 1;
    for (int i = 0; i < digits && i < 9; ++i)
        modulus *= 10;
    const QString count = QStringLiteral("%1").arg(quint64(n) % modulus, digits, 10, QLatin1Char('0'));
    const QString time = now.toString(QStringLiteral("zzz")) + now.toString(QStringLiteral("ss")) +
                         now.toString(QStringLiteral("mm")) + now.toString(QStringLiteral("hh")) +
                         now.toString(QStringLiteral("ddMMyyyy"));
    return (head + count + time).left(20);
}

// Lets callers compare a code without caring whether the service sent a number or a string.
// Objects and arrays read as empty, like null.
QString MemberText(const QJsonObject& o, const QString& name)
{
    const QJsonValue v = o.value(name);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return numberText(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// A missing member, null and text that is no number all give 0, so a caller cannot tell them from
// a real zero.
double MemberNumber(const QJsonObject& o, const QString& name)
{
    const QJsonValue v = o.value(name);
    if (v.isDouble())
        return v.toDouble();
    if (v.isString())
        return v.toString().trimmed().toDouble();
    return 0;
}

Answer ReadAnswer(const QByteArray& reply, bool wrapped)
{
    Answer a;
    if (reply.trimmed().isEmpty()) {
        a.error = QStringLiteral("网络不通");
        return a;
    }
    QJsonObject o;
    if (!parseObject(reply, o, a.error))
        return a;
    if (wrapped && !unwrap(o, a.error))
        return a;
    if (!o.contains(QStringLiteral("transReturnCode"))) {
        a.error = QStringLiteral("回答缺少transReturnCode");
        return a;
    }
    // Filled before the code is judged, so error may hold a message on success too; callers have
    // to test ok.
    a.error = MemberText(o, QStringLiteral("transReturnMessage"));
    // Compared as text: a numeric 0 would read as "0" and count as a refusal.
    if (MemberText(o, QStringLiteral("transReturnCode")) != QLatin1String("00000000"))
        return a;
    const QJsonValue body = o.value(QStringLiteral("transBody"));
    if (!body.isObject()) {
        a.error = QStringLiteral("回答缺少transBody");
        return a;
    }
    a.body = body.toObject();
    a.ok = true;
    return a;
}

SmartAnswer ReadSmartAnswer(const QByteArray& reply, bool wrapped)
{
    SmartAnswer a;
    if (reply.trimmed().isEmpty()) {
        a.error = QStringLiteral("网络不通");
        return a;
    }
    QJsonObject o;
    if (!parseObject(reply, o, a.error))
        return a;
    if (wrapped && !unwrap(o, a.error))
        return a;
    // Nothing but "F" refuses; an answer without the member goes on as a success.
    if (MemberText(o, QStringLiteral("success")) == QLatin1String("F")) {
        a.error = MemberText(o, QStringLiteral("error_msg"));
        return a;
    }
    if (MemberText(o, QStringLiteral("is_open_window")) == QLatin1String("1")) {
        a.showNotices = true;
        // If result is no array the loop runs zero times, and showNotices stays true with empty
        // notices.
        for (const QJsonValue& v : o.value(QStringLiteral("result")).toArray()) {
            const QJsonObject r = v.toObject();
            a.notices += MemberText(r, QStringLiteral("ex_desc")) + u'(' + MemberText(r, QStringLiteral("rule_name")) +
                         QLatin1String(")\r");
        }
    }
    a.ok = true;
    return a;
}

}  // namespace wonders
