// A fake web peer for tests: an HTTP (or HTTPS, with a certificate made for the run) server on
// 127.0.0.1 at a free port, started by the constructor and stopped by the destructor. It records
// every request and answers as scripted, by path, slowly when told. route() sends the transport's
// calls for every host of a test domain to it, so the host a call chose is seen in "Host".
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace testkit {

struct RecordedRequest {
    QString method;
    QString host;   // the Host header, without the port
    QString path;
    QString query;  // as sent, still encoded
    QString target; // path and query as sent ("/api/x?" keeps its "?")
    QByteArray body;
    QByteArray contentType;
};

struct ScriptedReply {
    ScriptedReply(int status = 200, const QByteArray& body = {}, int delayMs = 0, const QByteArray& location = {})
        : status(status), body(body), delayMs(delayMs), location(location)
    {
    }
    int status;
    QByteArray body;
    int delayMs;          // waits this long before answering
    QByteArray location;  // a Location header (redirects)
    QByteArray contentType = "application/json";
    // Sends the status line and headers, then closes the connection before the body.
    bool drop = false;
};

class FakeWebPeer {
public:
    enum class Tls { Off, SelfSigned };
    // A TLS peer's certificate names certificateHost and is signed by its own key.
    explicit FakeWebPeer(Tls tls = Tls::Off, const QString& certificateHost = QStringLiteral("localhost"));
    ~FakeWebPeer();
    FakeWebPeer(const FakeWebPeer&) = delete;
    FakeWebPeer& operator=(const FakeWebPeer&) = delete;

    int port() const;
    QByteArray certificatePem() const;  // empty without TLS
    // The reply to requests for path (e.g. "/api/erp/GetServerDynIp"); other paths get the
    // default reply (404 with an empty body until set).
    void answer(const QString& path, const ScriptedReply& reply);
    void answerJson(const QString& path, const QByteArray& json) { answer(path, ScriptedReply{200, json}); }
    void answerAll(const ScriptedReply& reply);
    // The reply to requests for path made from each request as it arrives (pages of a list), on
    // the peer's thread; it wins over answer() for that path.
    void respond(const QString& path, std::function<ScriptedReply(const RecordedRequest&)> reply);
    QList<RecordedRequest> requests() const;
    RecordedRequest last() const;  // the last request (an empty one when none)
    void clear();

    // Until the peer goes, hosts ending in domainSuffix (".cloud.test") reach this peer, and the
    // transport's time-outs are short enough for a test.
    void route(const QString& domainSuffix);

private:
    struct State;
    std::unique_ptr<State> d;
};

// A port on 127.0.0.1 where nothing listens (for refused connections).
int closedPort();

// A field of a recorded form query ("a=1&b=x+y"), its %-bytes read as GBK, as the SMS providers
// read them; "<none>" when the query has no such field.
QString GbkFormField(const QString& query, const QString& name);

}  // namespace testkit
