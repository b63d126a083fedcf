/*
 * Answers four local HTTP routes the way a national insurance service would, keeping state from
 * one request to the next. serve() turns a raw request into a NationRequest, handle() chooses the
 * reply, and the request is then logged for the test to read. Replies depend on what came before:
 * sign-in numbers, expired ones, and the settlements that later cancellations and reversals look
 * up. Tests script and inspect that same state, so mutex_ guards it on both sides.
 */
#include "FakeNationPeer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>

#include <QJsonDocument>

namespace testkit {

namespace {

const QString kCode = QStringLiteral("code");
const QString kData = QStringLiteral("data");

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// A number, null or missing value reads as empty, so an ID sent as a JSON number matches no stored
// one.
QString text(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

}  // namespace

const QString FakeNationPeer::kExpired = QStringLiteral("签到信息已失效，请重新签到");
// handle() parses this with "yyyy-MM-dd hh:mm:ss" for the numeric form, so the text has to keep
// that layout.
const QString FakeNationPeer::kSettleTime = QStringLiteral("2026-12-30 10:15:30");
const QString FakeNationPeer::kUnknownSettlement = QStringLiteral("结算信息不存在或已撤销");
const QString FakeNationPeer::kUnknownOriginal = QStringLiteral("原交易不存在或已冲正");

void FakeNationPeer::settleTimeAs(SettleTime form)
{
    QMutexLocker lock(&mutex_);
    settleTime_ = form;
}

void FakeNationPeer::dropSettleReplies(bool on)
{
    QMutexLocker lock(&mutex_);
    dropSettle_ = on;
}

QList<NationSettlement> FakeNationPeer::settlements() const
{
    QMutexLocker lock(&mutex_);
    return settlements_;
}

QString NationRequest::field(const QString& key) const
{
    for (const QString& pair : query.split(u'&')) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0 || pair.left(eq) != key)
            continue;
        // Percent escapes only, as the local service decodes: a "+" stays a "+".
        return QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1).toLatin1()));
    }
    return QStringLiteral("<none>");
}

NationReply NationReply::output(const QJsonValue& output)
{
    return raw(json({{kCode, QStringLiteral("1")}, {kData, output}}));
}

// The data travels as a JSON string, so a caller expecting structure has to parse that text a
// second time.
NationReply NationReply::text(const QString& dataText)
{
    return raw(json({{kCode, QStringLiteral("1")}, {kData, dataText}}));
}

NationReply NationReply::refused(const QString& message, const QJsonValue& data)
{
    QJsonObject o{{kCode, QStringLiteral("0")}, {QStringLiteral("message"), message}};
    // Undefined data leaves the key out altogether; a JSON null is still sent as "data":null.
    if (!data.isUndefined())
        o.insert(kData, data);
    return raw(json(o));
}

NationReply NationReply::raw(const QByteArray& body)
{
    NationReply r;
    r.body = body;
    return r;
}

FakeNationPeer::FakeNationPeer()
{
    for (const char* route : {"/MI_NationTrans", "/MI_NationHelper", "/MI_NationCode", "/Dispatcher"}) {
        const QString path = QString::fromLatin1(route);
        // Each handler holds its own copy of the path and a pointer to this object, which
        // therefore has to stay at its address while peer_ serves.
        peer_.respond(path, [this, path](const RecordedRequest& raw) { return serve(path, raw); });
    }
}

FakeNationPeer::~FakeNationPeer() = default;

QString FakeNationPeer::address() const { return QStringLiteral("http://127.0.0.1:%1").arg(peer_.port()); }

// The script holds for each later request of that name until forget() or a new answer() replaces
// it. It bypasses the built-in behaviour as well: a scripted 2102 records no settlement, and a
// scripted 9001 issues no number.
void FakeNationPeer::answer(const QString& name, const NationReply& reply)
{
    QMutexLocker lock(&mutex_);
    scripts_.insert(name, reply);
}

void FakeNationPeer::forget(const QString& name)
{
    QMutexLocker lock(&mutex_);
    scripts_.remove(name);
}

QList<NationRequest> FakeNationPeer::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

QList<NationRequest> FakeNationPeer::requestsFor(const QString& name) const
{
    QList<NationRequest> out;
    // requests() locks and returns a copy, so no lock is taken here; taking one would lock mutex_
    // twice on the same thread.
    for (const NationRequest& r : requests())
        if (r.name == name)
            out << r;
    return out;
}

NationRequest FakeNationPeer::last() const
{
    QMutexLocker lock(&mutex_);
    return requests_.isEmpty() ? NationRequest() : requests_.last();
}

void FakeNationPeer::clear()
{
    QMutexLocker lock(&mutex_);
    // Only the log goes. Scripts, sign-in state, counters and settlements stay, so numbering
    // continues after a clear.
    requests_.clear();
}

QString FakeNationPeer::signNo() const
{
    QMutexLocker lock(&mutex_);
    return signNo_;
}

void FakeNationPeer::probeDepth(std::function<int()> probe)
{
    QMutexLocker lock(&mutex_);
    probe_ = std::move(probe);
}

int FakeNationPeer::signIns() const
{
    QMutexLocker lock(&mutex_);
    return signIns_;
}

void FakeNationPeer::expireSignIn()
{
    QMutexLocker lock(&mutex_);
    if (!signNo_.isEmpty())
        expired_ << signNo_;
    // signIns_ is left alone, so after SN1 expires the next sign-in gets SN2 and never a number
    // listed in expired_.
    signNo_.clear();
}

ScriptedReply FakeNationPeer::serve(const QString& route, const RecordedRequest& raw)
{
    NationRequest r;
    r.route = route;
    r.query = raw.query;
    r.body = raw.body;
    const QJsonDocument doc = QJsonDocument::fromJson(raw.body);
    if (doc.isObject())
        r.message = doc.object();
    // Both kinds of route end up with the same names, so one script or branch serves both:
    // infno=2102 on /MI_NationTrans and controller=MiBusinessApi&infno=2102 on /Dispatcher both
    // give "2102". Other Dispatcher calls are named controller/action, such as
    // "MiBusinessService/Init".
    const bool dispatcher = route == QLatin1String("/Dispatcher");
    if (route == QLatin1String("/MI_NationTrans"))
        r.name = r.field(QStringLiteral("infno"));
    else if (route == QLatin1String("/MI_NationHelper"))
        r.name = r.field(QStringLiteral("action"));
    else if (route == QLatin1String("/MI_NationCode"))
        r.name = r.field(QStringLiteral("transType"));
    else if (r.field(QStringLiteral("controller")) == QLatin1String("MiBusinessApi"))
        r.name = r.field(QStringLiteral("infno"));
    else
        r.name = r.field(QStringLiteral("controller")) + u'/' + r.field(QStringLiteral("action"));
    r.msgid = dispatcher ? r.field(QStringLiteral("msg_id")) : text(r.message.value(QStringLiteral("msgid")));
    r.billId = r.field(dispatcher ? QStringLiteral("bill_id") : QStringLiteral("billId"));

    // The probe is copied under the lock but run outside it, so it may take its time or call back
    // into this object without a deadlock.
    std::function<int()> probe;
    {
        QMutexLocker lock(&mutex_);
        probe = probe_;
    }
    if (probe)
        r.depth = probe();
    NationReply reply;
    {
        // One lock spans the number lookup, the handling and the logging, so the log keeps the
        // order in which state changed. Dispatcher requests take their sign-in number from the
        // last Init; an Init itself is logged with the number that was in force before it.
        QMutexLocker lock(&mutex_);
        r.signNo = dispatcher ? dispatcherSignNo_ : text(r.message.value(QStringLiteral("sign_no")));
        reply = handle(r);
        requests_.append(r);
    }
    // Refusals also go out with HTTP status 200; only the code in the body tells them from
    // successes.
    ScriptedReply out{200, reply.body, reply.delayMs};
    out.drop = reply.drop;
    return out;
}

// Called with the mutex held.
NationReply FakeNationPeer::handle(NationRequest& r)
{
    const bool init = r.name == QLatin1String("MiBusinessService/Init");
    // Stored before scripts are consulted, so even a scripted Init changes the number that later
    // Dispatcher requests count as signed in with.
    if (init)
        dispatcherSignNo_ = text(r.message.value(QStringLiteral("sign_no")));
    // Expiry comes before the scripts, so a scripted transaction is refused too while its number
    // is expired. Sign-in and Init are exempt, or a caller could not recover. Only numbers in
    // expired_ are refused: an empty or unknown one passes.
    const bool signIn = r.name == QLatin1String("9001");
    if (!signIn && !init && !r.signNo.isEmpty() && expired_.contains(r.signNo))
        return NationReply::refused(kExpired);
    if (scripts_.contains(r.name))
        return scripts_.value(r.name);
    // The transaction's own input: inside the envelope on the Ferrox route, the body on the Dispatcher.
    const QJsonObject input = r.route == QLatin1String("/Dispatcher") || !r.message.contains(QStringLiteral("input"))
                                  ? r.message
                                  : r.message.value(QStringLiteral("input")).toObject();
    if (signIn) {
        ++signIns_;
        signNo_ = QStringLiteral("SN%1").arg(signIns_);
        const QJsonObject sign{{QStringLiteral("sign_no"), signNo_}};
        // The reply's key follows the shape of the request: input holding "data" is answered under
        // "result", other input under "signinoutb".
        return NationReply::output(QJsonObject{
            {input.contains(kData) ? QStringLiteral("result") : QStringLiteral("signinoutb"), sign}});
    }
    if (r.name == QLatin1String("9002")) {
        // Signing out with a number that is not current still succeeds but leaves the current one
        // in force.
        if (text(input.value(QStringLiteral("signOut")).toObject().value(QStringLiteral("sign_no"))) == signNo_)
            signNo_.clear();
        return NationReply::output(QJsonObject());
    }
    if (init)
        return NationReply::raw(json({{kCode, QStringLiteral("1")}}));
    if (r.name == QLatin1String("EncryptSM3"))
        return NationReply::raw(json({{kCode, QStringLiteral("1")}, {kData, DigestOf(text(input.value(kData)))}}));
    if (r.name == QLatin1String("UnzipFile"))
        return NationReply::output(QJsonObject{{QStringLiteral("unzipped"), text(input.value(QStringLiteral("filename")))}});
    const QJsonObject data = input.value(kData).toObject();
    const QJsonObject druginfo = input.value(QStringLiteral("druginfo")).toObject();
    if (r.name == QLatin1String("2201")) {
        ++visits_;
        return NationReply::output(
            QJsonObject{{kData, QJsonObject{{QStringLiteral("mdtrt_id"), QStringLiteral("MDT%1").arg(visits_)}}}});
    }
    if (r.name == QLatin1String("2101") || r.name == QLatin1String("2206")) {
        const QJsonObject node = r.name == QLatin1String("2101") ? druginfo : data;
        // The amounts are fixed whatever was asked, and they add up: 60 + 30 + 10.5 = 100.5.
        // Nothing is added to settlements_, so there is nothing to cancel afterwards.
        const QJsonObject setlinfo{{QStringLiteral("psn_no"), node.value(QStringLiteral("psn_no"))},
                                   {QStringLiteral("medfee_sumamt"), 100.5},
                                   {QStringLiteral("fund_pay_sumamt"), 60},
                                   {QStringLiteral("acct_pay"), 30},
                                   {QStringLiteral("psn_cash_pay"), 10.5}};
        const QJsonArray setldetail{QJsonObject{{QStringLiteral("fund_pay_type"), QStringLiteral("310100")},
                                                {QStringLiteral("fund_payamt"), 60}}};
        return NationReply::output(
            QJsonObject{{QStringLiteral("setlinfo"), setlinfo}, {QStringLiteral("setldetail"), setldetail}});
    }
    if (r.name == QLatin1String("2102") || r.name == QLatin1String("2102B") || r.name == QLatin1String("2207")) {
        const bool pharmacy = r.name != QLatin1String("2207");
        const QJsonObject node = pharmacy ? druginfo : data;
        NationSettlement s;
        s.msgid = r.msgid;
        s.infno = r.name;
        s.psnNo = text(node.value(QStringLiteral("psn_no")));
        // Entries are marked and not removed, so the list size gives unique numbers: SETL1, then
        // SETL2, even after SETL1 was cancelled. A repeated msgid makes a new settlement.
        s.setlId = QStringLiteral("SETL%1").arg(settlements_.size() + 1);
        s.mdtrtId = pharmacy ? QStringLiteral("MD%1").arg(settlements_.size() + 1)
                             : text(node.value(QStringLiteral("mdtrt_id")));
        settlements_.append(s);
        // The numeric form is milliseconds since the epoch, with the text read as local time, so
        // its value depends on the machine's time zone.
        const QJsonValue time = settleTime_ == SettleTime::Text
                                    ? QJsonValue(kSettleTime)
                                    : QJsonValue(double(QDateTime::fromString(kSettleTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                                            .toMSecsSinceEpoch()));
        const QJsonObject setlinfo{{QStringLiteral("mdtrt_id"), s.mdtrtId},
                                   {QStringLiteral("setl_id"), s.setlId},
                                   {QStringLiteral("psn_no"), s.psnNo},
                                   {QStringLiteral("setl_time"), time},
                                   {QStringLiteral("balc"), 200.25}};
        NationReply reply = NationReply::output(QJsonObject{{QStringLiteral("setlinfo"), setlinfo},
                                                            {QStringLiteral("setldetail"), QJsonArray()}});
        // The settlement is already in the list here, so losing the reply leaves one whose setl_id
        // the caller never received. 2601 can still find it by msgid.
        if (dropSettle_)
            reply.dropped();
        return reply;
    }
    if (r.name == QLatin1String("2103") || r.name == QLatin1String("2208")) {
        const QString setlId = text(data.value(QStringLiteral("setl_id")));
        // 2208 cancels only what 2207 settled, and 2103 only the 2102 and 2102B ones: 2208 for a
        // SETL1 made by 2102 is refused. So is a second cancellation. The loop takes references so
        // that the mark lands in the list itself.
        for (NationSettlement& s : settlements_)
            if (s.setlId == setlId && !s.cancelled && !s.reversed &&
                (s.infno == QLatin1String("2207")) == (r.name == QLatin1String("2208"))) {
                s.cancelled = true;
                return NationReply::output(QJsonObject{{QStringLiteral("setlinfo"), QJsonObject{{QStringLiteral("setl_id"), setlId}}}});
            }
        return NationReply::refused(kUnknownSettlement);
    }
    if (r.name == QLatin1String("2601")) {
        const QString omsgid = text(data.value(QStringLiteral("omsgid")));
        const QString oinfno = text(data.value(QStringLiteral("oinfno")));
        // The original is found by its msgid and infno, not its setl_id. One already reversed or
        // cancelled is passed over, so repeating the reversal is refused unless another open
        // settlement shares both values.
        for (NationSettlement& s : settlements_)
            if (s.msgid == omsgid && s.infno == oinfno && !s.reversed && !s.cancelled) {
                s.reversed = true;
                return NationReply::output(QJsonObject());
            }
        return NationReply::refused(kUnknownOriginal);
    }
    if (r.name == QLatin1String("1101")) {
        // The person number derives from the certificate number, "123" giving "P123", so the same
        // certificate yields the same person each time.
        const QJsonObject base{{QStringLiteral("psn_no"), QStringLiteral("P") + text(data.value(QStringLiteral("certno")))},
                               {QStringLiteral("psn_name"), data.value(QStringLiteral("psn_name"))},
                               {QStringLiteral("certno"), data.value(QStringLiteral("certno"))}};
        const QJsonArray insu{QJsonObject{{QStringLiteral("insutype"), QStringLiteral("310")},
                                          {QStringLiteral("psn_type"), QStringLiteral("1101")}}};
        return NationReply::output(QJsonObject{{QStringLiteral("baseinfo"), base}, {QStringLiteral("insuinfo"), insu}});
    }
    // A name with no script and no branch above succeeds with empty data, so a misspelt name shows
    // up in the request log and not as a refusal.
    return NationReply::output(QJsonObject());
}

QString FakeNationPeer::DigestOf(const QString& text)
{
    // EncryptSM3 answers with this same function, a SHA-256 of the UTF-8 text in lowercase hex, so
    // a test should take its expected digest from here and not from an SM3 routine.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace testkit
