// The HTTP layer of every outside web service (cloud service, SMS, coupons, wholesale, insurance,
// downloads), on libcurl. Each call has its own handle; redirects are followed a bounded number of
// times and never from https to http; certificate and host verification are always on; the
// connect and whole-exchange time-outs come from the installation settings. Nothing is sent while
// the calling thread has a database transaction open: a slow peer would hold the transaction
// (and on SQLite every other workstation's writes) for as long as it takes.
// Every failure - refusal, time-out, transport failure, HTTP error status - is one HttpError that
// names host, path (never the query, which carries ids) and cause, and tells whether the request
// may have reached the peer: a refused or never-made connection did not, a time-out or a dropped
// connection after the request went out may have, and the peer then may have acted on it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <stdexcept>

class IniFile;
class QFile;

namespace net {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    HttpHeaders headers;
    QByteArray body;
    QByteArray contentType;  // empty: no Content-Type header
    int timeoutMs = 0;       // the whole exchange; 0: the transport's
};

struct HttpReply {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;  // as received: some peers answer with a picture
    QByteArray header(const QByteArray& name) const;  // case-insensitive; the last one wins
};

class HttpError : public std::runtime_error {
public:
    // A failure of the exchange with url's host; the query is left out of the text. mayHaveReached:
    // some of the request went out before the failure.
    HttpError(const QString& url, const QString& cause, bool mayHaveReached = false);
    // A failure before any address was known (a missing setting).
    explicit HttpError(const QString& message);
    const QString& host() const { return host_; }
    const QString& path() const { return path_; }
    const QString& cause() const { return cause_; }
    const QString& message() const { return message_; }
    // False when nothing was sent (no connection, a missing setting, a refusal before sending).
    bool mayHaveReached() const { return mayHaveReached_; }

private:
    HttpError(const QString& host, const QString& path, const QString& cause, const QString& message, bool reached);
    QString host_;
    QString path_;
    QString cause_;
    QString message_;
    bool mayHaveReached_ = false;
};

// How the process reaches its peers. One copy for the process, set at start-up from Default.ini
// and by tests; read at every call.
struct TransportOptions {
    int connectTimeoutMs = 10000;
    int timeoutMs = 30000;  // the whole exchange
    int maxRedirects = 5;
    // Hosts ending in routeSuffix are connected to routeAddress:routePort whatever their names
    // resolve to (the tests' fake peers stand in for real domains this way). Empty: no routing.
    QString routeSuffix;
    QString routeAddress;
    int routePort = 0;
    // A certificate file trusted besides the system's (empty: the system's only).
    QString caFile;
};

TransportOptions& Transport();
// Time-outs from [Install] HttpConnectTimeout and HttpTimeout (seconds; 10 and 30 by default).
void ConfigureTransport(const IniFile& ini);

// One exchange. Throws HttpError (also for a status of 400 or above).
HttpReply Send(const HttpRequest& request);

// Bytes received so far and the whole length (0 while unknown), called as the transfer goes.
using DownloadProgress = std::function<void(qint64 done, qint64 total)>;
// GETs url and writes the body into the open file, as it arrives. No limit on the whole exchange
// (a big file on a slow line takes its time); a transfer that moves no byte for the whole-exchange
// time-out fails. An HTTP error status writes nothing. Throws HttpError; the file then holds
// whatever arrived, and the caller discards it.
void DownloadToFile(const QString& url, QFile& file, const DownloadProgress& progress = {},
                    const HttpHeaders& headers = {});

// GET and POST with UTF-8 bodies, the reply read as UTF-8.
QString HttpGet(const QString& url);
QString HttpPost(const QString& url, const QString& body, const QString& contentType);

// Form encoding of the text's UTF-8 bytes: letters, digits and * @ . _ - $ ! ' ( ) as they are,
// a blank as "+", every other byte as "%" and two upper-case hexadecimal digits.
QString UrlEncodeUtf8(const QString& text);
// The same byte rule over bytes already encoded (the GBK form some peers expect).
QString UrlEncodeBytes(const QByteArray& bytes);

}  // namespace net
