/*
 * Carries out HTTP exchanges over libcurl and turns each failure it detects into an HttpError.
 * Both Send and DownloadToFile build an Exchange, which checks the request and sets the options
 * they share, then add their own time limit and callbacks to its handle and call perform. Send
 * gathers the reply in memory, and HttpGet and HttpPost are thin text wrappers over it;
 * DownloadToFile streams into an open file. The limits and routing come from the one
 * TransportOptions behind Transport(), which ConfigureTransport fills from the settings, so it has
 * to run before the exchanges that are to use them.
 */
#include "net/Http.h"

#include "base/IniFile.h"
#include "db/Db.h"

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace net {

namespace {

void globalInit()
{
    // The flag makes concurrent first calls wait until the one initialisation has finished, so no
    // handle is created before libcurl is ready.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl hands over the body in pieces, so each is appended. Returning fewer bytes than were
// offered would make libcurl abort the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* target)
{
    auto* headers = static_cast<HttpHeaders*>(target);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        headers->clear();  // a new reply after a redirect: only the last one's headers count
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        headers->append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool plainByte(unsigned char b)
{
    static const QByteArray marks("*@._-$!'()");
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || marks.contains(char(b));
}

QString errorText(const QString& host, const QString& path, const QString& cause)
{
    return QStringLiteral("访问网络服务失败：") + host + path + QStringLiteral("，") + cause;
}

}  // namespace

QByteArray HttpReply::header(const QByteArray& name) const
{
    // The loop runs to the end instead of stopping at a match, which is what lets a repeated
    // header's last value win. An absent header gives an empty array.
    QByteArray found;
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            found = h.second;
    return found;
}

HttpError::HttpError(const QString& url, const QString& cause, bool mayHaveReached)
    : HttpError(QUrl(url).host(), QUrl(url).path(), cause, errorText(QUrl(url).host(), QUrl(url).path(), cause),
                mayHaveReached)
{
}

HttpError::HttpError(const QString& message) : HttpError({}, {}, message, message, false) {}

// what() carries the message as UTF-8 bytes for handlers that know only std::exception, while
// message() keeps the QString for display.
HttpError::HttpError(const QString& host, const QString& path, const QString& cause, const QString& message,
                     bool reached)
    : std::runtime_error(message.toStdString()), host_(host), path_(path), cause_(cause), message_(message),
      mayHaveReached_(reached)
{
}

TransportOptions& Transport()
{
    // Created at first use with the defaults of TransportOptions. The reference lets callers
    // change it in place, and a change reaches the exchanges started afterwards.
    static TransportOptions options;
    return options;
}

void ConfigureTransport(const IniFile& ini)
{
    const QString install = QStringLiteral("Install");
    // Seconds become milliseconds, with at least one second: a setting of 0 gives 1000, not 0.
    // libcurl reads 0 as its own long default for connecting and as no limit at all for the whole
    // exchange.
    Transport().connectTimeoutMs = std::max(1, ini.ReadInteger(install, QStringLiteral("HttpConnectTimeout"), 10)) * 1000;
    Transport().timeoutMs = std::max(1, ini.ReadInteger(install, QStringLiteral("HttpTimeout"), 30)) * 1000;
}

namespace {

// One prepared handle: the checks every call makes before sending, the address, redirects,
// verification, routing and headers. The handle's lists and buffers live as long as it does.
class Exchange {
public:
    // Keeps a reference to the request, so the request must outlive the Exchange. Any throw in
    // here happens before a byte is sent, and mayHaveReached stays false.
    explicit Exchange(const HttpRequest& request) : request_(request), url_(request.url)
    {
        const QString scheme = url_.scheme().toLower();
        if (!url_.isValid() || url_.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            throw HttpError(request.url, QStringLiteral("地址无效"));
        // Refused before anything is sent: the peer may take the whole time-out to answer.
        if (db::OpenTransactions() > 0)
            throw HttpError(request.url, QStringLiteral("数据库事务未结束时不能访问网络"));

        globalInit();
        curl_.reset(curl_easy_init());
        if (!curl_)
            throw HttpError(request.url, QStringLiteral("无法建立网络连接"));
        CURL* c = curl_.get();
        const TransportOptions& options = Transport();
        // The builders have encoded the query already; only a raw non-ASCII address goes through QUrl.
        const QByteArray raw = request.url.toUtf8();
        const bool ascii =
            std::all_of(raw.begin(), raw.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        target_ = ascii ? raw : url_.toEncoded();

        // libcurl copies the address string, but not the error buffer, the body or the header
        // lists set further down. Those must stay in place until perform has returned.
        curl_easy_setopt(c, CURLOPT_URL, target_.constData());
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer_);
        // Keeps libcurl from using signals for its time-outs, which would be process-wide and
        // unsuitable in a program with several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(options.maxRedirects));
        // A redirect may raise http to https but never lower https to http.
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, scheme == QLatin1String("https") ? "https" : "http,https");
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate names the host being asked; the peer check above covers
        // only the chain of trust.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        caFile_ = options.caFile.toLocal8Bit();
        if (!caFile_.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.constData());
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));

        if (!options.routeSuffix.isEmpty() && url_.host().endsWith(options.routeSuffix, Qt::CaseInsensitive)) {
            // The entry reads host:port:address:port, and its empty second field matches any port.
            // Only the connection is diverted: the Host header and the certificate check still use
            // the original name. The entry covers the host of the first address, not another host
            // reached by a redirect.
            const QByteArray entry = url_.host().toUtf8() + "::" + options.routeAddress.toUtf8() + ':' +
                                     QByteArray::number(options.routePort);
            route_.reset(curl_slist_append(nullptr, entry.constData()));
            curl_easy_setopt(c, CURLOPT_CONNECT_TO, route_.get());
        }

        for (const auto& h : request.headers)
            addHeader(h.first + ": " + h.second);
        if (!request.contentType.isEmpty())
            addHeader("Content-Type: " + request.contentType);
        addHeader("Expect:");  // no 100-continue round trip for a body

        const QByteArray method = request.method.toUpper();
        // A GET leaves request.body unused. Every other method sends it, even when it is empty.
        if (method == "GET") {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        } else {
            if (method == "POST") {
                curl_easy_setopt(c, CURLOPT_POST, 1L);
            } else {
                // Changes only the method word; the POSTFIELDS below are what make libcurl send a
                // body with a PUT or DELETE.
                curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
            }
            // The pointer refers straight into the request's body. The explicit size lets a body
            // contain zero bytes, where libcurl would otherwise stop at the first one.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        }
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers_.get());
    }

    CURL* handle() const { return curl_.get(); }

    // Runs the exchange; throws HttpError for a transport failure or a status of 400 or above.
    int perform()
    {
        CURL* c = curl_.get();
        const CURLcode result = curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // Arises only with FAILONERROR, which DownloadToFile sets. For Send a 404 is a completed
        // transfer, so the status test at the end of this method raises it after the body has been
        // read.
        if (result == CURLE_HTTP_RETURNED_ERROR)
            throw HttpError(request_.url, QStringLiteral("HTTP ") + QString::number(status), true);
        if (result != CURLE_OK) {
            QString cause =
                result == CURLE_OPERATION_TIMEDOUT ? QStringLiteral("超时") : QString::fromUtf8(curl_easy_strerror(result));
            // libcurl fills the buffer with details of this failure, such as the host it could not
            // connect to; it may also leave it empty.
            if (errorBuffer_[0])
                cause += QStringLiteral("（") + QString::fromUtf8(errorBuffer_).trimmed() + QStringLiteral("）");
            // Bytes of a request written to the connection: the peer may have read and acted on them.
            long sent = 0;
            curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &sent);
            throw HttpError(request_.url, cause, sent > 0);
        }
        if (status >= 400)
            throw HttpError(request_.url, QStringLiteral("HTTP ") + QString::number(status), true);
        return int(status);
    }

private:
    void addHeader(const QByteArray& line)
    {
        // Appending to a non-empty list returns the same head pointer. The old ownership is
        // therefore released before reset, which would otherwise free the list it is about to
        // keep. When the append fails, headers_ still owns the previous list.
        curl_slist* grown = curl_slist_append(headers_.get(), line.constData());
        if (grown) {
            (void)headers_.release();
            headers_.reset(grown);
        }
    }

    const HttpRequest& request_;
    QUrl url_;
    QByteArray target_;
    QByteArray caFile_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, CurlDeleter> curl_;
    std::unique_ptr<curl_slist, SlistDeleter> route_;
    std::unique_ptr<curl_slist, SlistDeleter> headers_;
};

// Tells a failed write to the local file apart from a network failure, since libcurl reports only
// that its write callback gave up.
struct FileSink {
    QFile* file = nullptr;
    bool failed = false;
};

size_t writeToFile(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<FileSink*>(target);
    const qint64 n = qint64(size * count);
    if (sink->file->write(data, n) != n) {
        sink->failed = true;
        return 0;  // stops the transfer
    }
    return size * count;
}

int reportProgress(void* target, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    const auto* progress = static_cast<const DownloadProgress*>(target);
    // An empty callback is allowed and is skipped, since calling it would throw. Returning 0 lets
    // the transfer go on; any other value would abort it.
    if (*progress)
        (*progress)(qint64(done), qint64(total));
    return 0;
}

}  // namespace

HttpReply Send(const HttpRequest& request)
{
    Exchange exchange(request);
    CURL* c = exchange.handle();
    HttpReply reply;
    // A time limit in the request replaces the general one for this exchange; 0 or less falls back
    // to Transport().
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.timeoutMs > 0 ? request.timeoutMs : Transport().timeoutMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &reply.headers);
    reply.status = exchange.perform();
    return reply;
}

void DownloadToFile(const QString& url, QFile& file, const DownloadProgress& progress, const HttpHeaders& headers)
{
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    Exchange exchange(request);
    CURL* c = exchange.handle();
    FileSink sink{&file};
    // A big file may take long on a slow line; a transfer that stalls is what fails.
    const long stall = std::max(1L, long(Transport().timeoutMs / 1000));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stall);
    // An error page is never written into the file.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // libcurl calls the progress function only when this option is turned off.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress);
    try {
        exchange.perform();
    } catch (const HttpError&) {
        // After a failed write the file's own error text says more than libcurl's. The peer had
        // already answered by then, hence the true.
        if (sink.failed)
            throw HttpError(url, QStringLiteral("写入文件失败：") + file.errorString(), true);
        throw;
    }
    // QFile buffers writes, so a full disk may show only now, after every write has seemed to
    // succeed.
    if (!file.flush())
        throw HttpError(url, QStringLiteral("写入文件失败：") + file.errorString(), true);
}

QString HttpGet(const QString& url)
{
    HttpRequest r;
    r.url = url;
    return QString::fromUtf8(Send(r).body);
}

QString HttpPost(const QString& url, const QString& body, const QString& contentType)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = body.toUtf8();
    r.contentType = contentType.toUtf8();
    return QString::fromUtf8(Send(r).body);
}

QString UrlEncodeBytes(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // Three characters per byte is the longest possible result, so the string never has to grow.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // char may be signed, and a negative value would break both the range tests and the table
        // index. For byte 0xE4 the high half is 14 and the low half 4, giving "%E4"; "a 中" becomes
        // "a+%E4%B8%AD".
        const auto b = static_cast<unsigned char>(ch);
        if (plainByte(b))
            out += QLatin1Char(char(b));
        else if (b == ' ')
            out += QLatin1Char('+');
        else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString UrlEncodeUtf8(const QString& text) { return UrlEncodeBytes(text.toUtf8()); }

}  // namespace net
