// The client of the IP service as the address reporter uses it: GET base + "/api/erp/" +
// operation + "?" + query. Every call goes through net::Http with its time-outs (a hung service
// would freeze the tray program), and no failure escapes: the plain operation gives an empty text,
// the JSON ones code 0 with the reason. The query carries the report password: the HTTP layer
// never writes a query into a message or a log.
#pragma once

#include <QString>

class IniFile;

struct TErpReply {
    int Code = 0;  // 0: unreachable or unreadable (or the service's own refusal)
    QString Message;
    QString Data;
};

class NetHelper {
public:
    explicit NetHelper(const QString& baseUrl = QString()) : base_(baseUrl) {}
    void SetBaseUrl(const QString& baseUrl) { base_ = baseUrl; }
    const QString& BaseUrl() const { return base_; }

    QString GetUserInternetIp() const;
    TErpReply GetUserName(const QString& compCode) const;
    TErpReply WriteServerDynIp(const QString& compCode, const QString& password, const QString& ip) const;
    TErpReply CallErpApi(const QString& operation, const QString& query) const;
    QString ErpApiGet(const QString& operation, const QString& query) const;

    // The GET itself: the body read as UTF-8, or empty when anything fails.
    static QString HttpGetText(const QString& url);
    // UTF-8 bytes; letters, digits and * @ . _ - $ ! ' ( ) kept, a blank "+", others "%" + lower-case hex.
    static QString EncodeQueryValue(const QString& text);

private:
    QString base_;
};

// The base address of service line 1 to 3: the cloud client's address of the IP service on that
// line. Empty when the line's domain is not set.
QString ServiceBaseUrl(const IniFile& ini, int line);
