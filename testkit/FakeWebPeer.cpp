#include "FakeWebPeer.h"

#include "net/Http.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QTcpServer>
#include <algorithm>
#include <chrono>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <thread>

namespace testkit {

namespace {

// A certificate for one host name signed by its own key, made afresh for each peer.
struct SelfSigned {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    explicit SelfSigned(const QByteArray& host)
    {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        if (!key || !cert)
            throw std::runtime_error("FakeWebPeer: cannot make a certificate");
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.constData()), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_set_pubkey(cert, key);
        const QByteArray altName = "DNS:" + host;
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, altName.constData());
        if (san) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        if (X509_sign(cert, key, EVP_sha256()) == 0)
            throw std::runtime_error("FakeWebPeer: cannot sign the certificate");
    }
    ~SelfSigned()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

}  // namespace

struct FakeWebPeer::State {
    std::unique_ptr<SelfSigned> certificate;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    mutable QMutex mutex;
    QHash<QString, ScriptedReply> replies;
    QHash<QString, std::function<ScriptedReply(const RecordedRequest&)>> responders;
    ScriptedReply fallback{404};
    QList<RecordedRequest> requests;
    bool routed = false;
    net::TransportOptions before;

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        RecordedRequest r;
        r.method = QString::fromStdString(req.method);
        QString host = QString::fromStdString(req.get_header_value("Host"));
        const qsizetype colon = host.lastIndexOf(u':');
        if (colon > 0 && !host.endsWith(u']'))
            host.truncate(colon);
        r.host = host;
        r.path = QString::fromStdString(req.path);
        const std::string::size_type q = req.target.find('?');
        r.query = q == std::string::npos ? QString() : QString::fromStdString(req.target.substr(q + 1));
        r.target = QString::fromStdString(req.target);
        r.body = QByteArray::fromStdString(req.body);
        r.contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        ScriptedReply reply;
        std::function<ScriptedReply(const RecordedRequest&)> responder;
        {
            QMutexLocker lock(&mutex);
            requests.append(r);
            reply = replies.value(r.path, fallback);
            responder = responders.value(r.path);
        }
        if (responder)
            reply = responder(r);
        if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        if (!reply.location.isEmpty())
            res.set_header("Location", reply.location.toStdString());
        const char* type = reply.contentType.isEmpty() ? "text/plain" : reply.contentType.constData();
        if (reply.drop) {
            // A provider that writes nothing and fails: the headers promised a body that never comes.
            res.set_content_provider(std::max<size_t>(1, size_t(reply.body.size())), type,
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.set_content(reply.body.toStdString(), type);
    }
};

FakeWebPeer::FakeWebPeer(Tls tls, const QString& certificateHost) : d(std::make_unique<State>())
{
    if (tls == Tls::SelfSigned) {
        d->certificate = std::make_unique<SelfSigned>(certificateHost.toUtf8());
        d->server = std::make_unique<httplib::SSLServer>(d->certificate->cert, d->certificate->key);
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->handle(req, res); };
    d->server->Get(".*", handler);
    d->server->Post(".*", handler);
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        throw std::runtime_error("FakeWebPeer: no free port");
    d->thread = std::thread([this] { d->server->listen_after_bind(); });
    while (!d->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeWebPeer::~FakeWebPeer()
{
    if (d->routed)
        net::Transport() = d->before;
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
}

int FakeWebPeer::port() const { return d->port; }

QByteArray FakeWebPeer::certificatePem() const
{
    if (!d->certificate)
        return {};
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, d->certificate->cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    const QByteArray pem(data, qsizetype(size));
    BIO_free(bio);
    return pem;
}

void FakeWebPeer::answer(const QString& path, const ScriptedReply& reply)
{
    QMutexLocker lock(&d->mutex);
    d->replies.insert(path, reply);
}

void FakeWebPeer::respond(const QString& path, std::function<ScriptedReply(const RecordedRequest&)> reply)
{
    QMutexLocker lock(&d->mutex);
    d->responders.insert(path, std::move(reply));
}

void FakeWebPeer::answerAll(const ScriptedReply& reply)
{
    QMutexLocker lock(&d->mutex);
    d->fallback = reply;
}

QList<RecordedRequest> FakeWebPeer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

RecordedRequest FakeWebPeer::last() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests.isEmpty() ? RecordedRequest{} : d->requests.back();
}

void FakeWebPeer::clear()
{
    QMutexLocker lock(&d->mutex);
    d->requests.clear();
}

void FakeWebPeer::route(const QString& domainSuffix)
{
    if (!d->routed)
        d->before = net::Transport();
    d->routed = true;
    net::TransportOptions& t = net::Transport();
    t.routeSuffix = domainSuffix;
    t.routeAddress = QStringLiteral("127.0.0.1");
    t.routePort = d->port;
    t.connectTimeoutMs = 2000;
    t.timeoutMs = 5000;
}

int closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        throw std::runtime_error("closedPort: cannot find a port");
    const int port = probe.serverPort();
    probe.close();
    return port;
}

QString GbkFormField(const QString& query, const QString& name)
{
    for (const QString& item : query.split(u'&')) {
        const qsizetype eq = item.indexOf(u'=');
        if (item.left(eq) != name)
            continue;
        QByteArray raw = item.mid(eq + 1).toLatin1();
        raw.replace('+', ' ');
        return QStringDecoder("GBK").decode(QByteArray::fromPercentEncoding(raw));
    }
    return QStringLiteral("<none>");
}

}  // namespace testkit
