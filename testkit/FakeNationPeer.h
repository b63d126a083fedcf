// A stand-in for Ferrox's local service as the national platform client reaches it: one server on
// 127.0.0.1 at a free port serving "/MI_NationTrans", "/MI_NationHelper", "/MI_NationCode" and
// "/Dispatcher". It records every request (route, transaction, message id, bill id, query, body),
// answers each transaction as scripted, and keeps the sign-in: 9001 hands out a sign_no, 9002 ends
// it, and once told to expire it, calls that still carry the old one are refused. Unscripted, the
// helper "EncryptSM3" answers a stand-in digest, "UnzipFile" the file it unpacked, and 1101 a person
// from the certificate number and name asked for.
#pragma once

#include "FakeWebPeer.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>

namespace testkit {

struct NationRequest {
    QString route;    // "/MI_NationTrans", "/MI_NationHelper", "/MI_NationCode", "/Dispatcher"
    // What the request asks for: the infno (Ferrox and the Dispatcher's MiBusinessApi), the helper
    // action, the e-voucher transType, or "controller/action" for the other Dispatcher requests.
    QString name;
    QString msgid;    // the message's msgid, or the Dispatcher's msg_id
    QString billId;   // billId or bill_id of the query
    QString query;    // as sent, still encoded
    QByteArray body;
    QJsonObject message;  // the body parsed (empty when it is no JSON object)
    QString signNo;       // the sign_no the request carries (the Dispatcher's: that of its last Init)
    int depth = -1;       // what the depth probe answered while the request was served (-1: none)
    // A field of the query, decoded from UTF-8 ("<none>" when absent).
    QString field(const QString& key) const;
};

// One scripted answer.
struct NationReply {
    QByteArray body;
    int delayMs = 0;
    bool drop = false;
    // {"code":"1","data":output}
    static NationReply output(const QJsonValue& output);
    // {"code":"1","data":"<text>"} (data carried as JSON text)
    static NationReply text(const QString& dataText);
    // {"code":"0","message":message} with data when given
    static NationReply refused(const QString& message, const QJsonValue& data = QJsonValue(QJsonValue::Undefined));
    static NationReply raw(const QByteArray& body);  // any body: an object without code, "", "<html>"
    NationReply& after(int ms)
    {
        delayMs = ms;
        return *this;
    }
    NationReply& dropped()
    {
        drop = true;
        return *this;
    }
};

// A settlement the stand-in accepted (2102, 2102B, 2207), by the message that settled it.
struct NationSettlement {
    QString msgid;
    QString infno;
    QString psnNo;
    QString setlId;
    QString mdtrtId;
    bool cancelled = false;  // a 2103/2208 took it back
    bool reversed = false;   // a 2601 of its msgid and infno took it back
};

class FakeNationPeer {
public:
    FakeNationPeer();
    ~FakeNationPeer();
    FakeNationPeer(const FakeNationPeer&) = delete;
    FakeNationPeer& operator=(const FakeNationPeer&) = delete;

    // "http://127.0.0.1:<port>": the [YB] ServiceAddress that reaches it.
    QString address() const;
    // The answer to every later request for name (see NationRequest::name); it wins over the
    // default answers but not over the refusal of an expired sign-in.
    void answer(const QString& name, const NationReply& reply);
    void forget(const QString& name);

    QList<NationRequest> requests() const;
    // The requests for name (every route), in order.
    QList<NationRequest> requestsFor(const QString& name) const;
    NationRequest last() const;
    void clear();

    // Settlement state, unscripted: 2201 answers a new visit number in data.mdtrt_id; 2101 and 2206 answer `setlinfo` and `setldetail`; 2102, 2102B
    // and 2207 settle (each remembered with its msgid, infno, psn_no, setl_id and mdtrt_id) and
    // answer `setlinfo` with `setl_time` as text or as epoch milliseconds, or settle and drop the
    // reply; 2103 and 2208 accept a known settlement once; 2601 accepts only a recorded msgid
    // together with its own infno, once.
    enum class SettleTime { Text, EpochMs };
    void settleTimeAs(SettleTime form);
    void dropSettleReplies(bool on);
    QList<NationSettlement> settlements() const;
    static const QString kSettleTime;  // the text form of setl_time
    static const QString kUnknownSettlement;
    static const QString kUnknownOriginal;

    // Asked on each request while it is served, so a test sees the client connection's open
    // transactions at that moment (the client waits on the answer meanwhile).
    void probeDepth(std::function<int()> probe);

    // The sign_no of the current sign-in (empty: none).
    QString signNo() const;
    int signIns() const;
    // The current sign-in stops being valid; requests carrying it get kExpired.
    void expireSignIn();
    static const QString kExpired;
    // The stand-in digest the "EncryptSM3" helper answers (by default) for a text.
    static QString DigestOf(const QString& text);

private:
    NationReply handle(NationRequest& request);
    ScriptedReply serve(const QString& route, const RecordedRequest& raw);

    mutable QMutex mutex_;
    QHash<QString, NationReply> scripts_;
    QList<NationRequest> requests_;
    QString signNo_;
    QStringList expired_;
    QString dispatcherSignNo_;
    int signIns_ = 0;
    int visits_ = 0;
    std::function<int()> probe_;
    QList<NationSettlement> settlements_;
    SettleTime settleTime_ = SettleTime::Text;
    bool dropSettle_ = false;
    // Last, so that it stops serving before the state it serves from goes.
    FakeWebPeer peer_;
};

}  // namespace testkit
