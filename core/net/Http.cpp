#include "net/Http.h"

#include "base/IniFile.h"
#include "db/Db.h"

#include <QUrl>
#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace net {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

HttpError::HttpError(const QString& host, const QString& path, const QString& cause, const QString& message,
                     bool reached)
    : std::runtime_error(message.toStdString()), host_(host), path_(path), cause_(cause), message_(message),
      mayHaveReached_(reached)
{
}

TransportOptions& Transport()
{
    static TransportOptions options;
    return options;
}

void ConfigureTransport(const IniFile& ini)
{
    const QString install = QStringLiteral("Install");
    Transport().connectTimeoutMs = std::max(1, ini.ReadInteger(install, QStringLiteral("HttpConnectTimeout"), 10)) * 1000;
    Transport().timeoutMs = std::max(1, ini.ReadInteger(install, QStringLiteral("HttpTimeout"), 30)) * 1000;
}

HttpReply Send(const HttpRequest& request)
{
    const QUrl url(request.url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HttpError(request.url, QStringLiteral("地址无效"));
    // Refused before anything is sent: the peer may take the whole time-out to answer.
    if (db::OpenTransactions() > 0)
        throw HttpError(request.url, QStringLiteral("数据库事务未结束时不能访问网络"));

    globalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw HttpError(request.url, QStringLiteral("无法建立网络连接"));
    CURL* c = curl.get();
    const TransportOptions& options = Transport();
    // The builders have encoded the query already; only a raw non-ASCII address goes through QUrl.
    const QByteArray raw = request.url.toUtf8();
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    const QByteArray target = ascii ? raw : url.toEncoded();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpReply reply;

    curl_easy_setopt(c, CURLOPT_URL, target.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(options.maxRedirects));
    // A redirect may raise http to https but never lower https to http.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, scheme == QLatin1String("https") ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = options.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &reply.headers);

    std::unique_ptr<curl_slist, SlistDeleter> route;
    if (!options.routeSuffix.isEmpty() && url.host().endsWith(options.routeSuffix, Qt::CaseInsensitive)) {
        const QByteArray entry = url.host().toUtf8() + "::" + options.routeAddress.toUtf8() + ':' +
                                 QByteArray::number(options.routePort);
        route.reset(curl_slist_append(nullptr, entry.constData()));
        curl_easy_setopt(c, CURLOPT_CONNECT_TO, route.get());
    }

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto addHeader = [&headers](const QByteArray& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.constData());
        if (grown) {
            (void)headers.release();
            headers.reset(grown);
        }
    };
    for (const auto& h : request.headers)
        addHeader(h.first + ": " + h.second);
    if (!request.contentType.isEmpty())
        addHeader("Content-Type: " + request.contentType);
    addHeader("Expect:");  // no 100-continue round trip for a body

    const QByteArray method = request.method.toUpper();
    if (method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        if (method == "POST") {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
        }
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        QString cause = result == CURLE_OPERATION_TIMEDOUT ? QStringLiteral("超时") : QString::fromUtf8(curl_easy_strerror(result));
        if (errorBuffer[0])
            cause += QStringLiteral("（") + QString::fromUtf8(errorBuffer).trimmed() + QStringLiteral("）");
        // Bytes of a request written to the connection: the peer may have read and acted on them.
        long sent = 0;
        curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &sent);
        throw HttpError(request.url, cause, sent > 0);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    reply.status = int(status);
    if (reply.status >= 400)
        throw HttpError(request.url, QStringLiteral("HTTP ") + QString::number(reply.status), true);
    return reply;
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
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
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
