/*
 * Loads and stores the connection settings of the head office's database and opens a PostgreSQL
 * connection from them. Reading and writing use the same section and key names, so a key renamed
 * in one must be renamed in the other. Connecting checks the settings, resolves the server name,
 * then opens and tests the connection; each failure comes back as a Problem.
 */
#include "exchange/HeadOffice.h"

#include "app/Login.h"
#include "base/IniFile.h"
#include "base/MD5.h"
#include "net/ApiService.h"
#include "session/AccountSetFiles.h"
#include "session/SystemSettings.h"

namespace exchange {

namespace {
const QString kSection = QStringLiteral("JK");
constexpr int kConnectSeconds = 15;
}  // namespace

HeadOfficeSettings ReadHeadOfficeSettings(const IniFile& ini)
{
    HeadOfficeSettings s;
    s.server = ini.ReadString(kSection, QStringLiteral("Server"), QString());
    s.user = ini.ReadString(kSection, QStringLiteral("User"), QString());
    s.password = ReadSecretKey(ini, kSection, QStringLiteral("Password"));
    s.dbname = ini.ReadString(kSection, QStringLiteral("Dbname"), QString());
    return s;
}

void WriteHeadOfficeSettings(IniFile& ini, const HeadOfficeSettings& s)
{
    ini.WriteString(kSection, QStringLiteral("Server"), s.server);
    ini.WriteString(kSection, QStringLiteral("User"), s.user);
    WriteSecretKey(ini, kSection, QStringLiteral("Password"), s.password);
    ini.WriteString(kSection, QStringLiteral("Dbname"), s.dbname);
}

std::optional<Problem> ConnectHeadOffice(db::Connection& connection, const HeadOfficeSettings& s)
{
    const auto notSet = [](const QString& item) { return Problem{u'[' + item + QStringLiteral("]还没有配置！"), {}}; };
    // Blanks alone count as not set. These two checks return before the close below, so a
    // connection already open stays open.
    if (s.server.trimmed().isEmpty())
        return notSet(QStringLiteral("服务器"));
    if (s.dbname.trimmed().isEmpty())
        return notSet(QStringLiteral("数据库"));
    const QString failed = QStringLiteral("数据库链接失败！");
    connection.close();
    QString server = s.server.trimmed();
    try {
        // True means the name could not be resolved.
        if (ResolveDynamicServer(server))
            return Problem{DynamicServerFailureText(server), {}};
    } catch (const std::exception& e) {
        return Problem{failed, QString::fromLocal8Bit(e.what())};
    }
    db::ConnectParams p;
    p.kind = db::Kind::PostgreSQL;
    AccountSetFiles::SplitServerName(server, p.host, p.port);
    p.database = s.dbname.trimmed();
    p.user = s.user;
    // Without a user no password is passed; logins that IsMd5Login picks send the MD5 hex instead
    // of the typed text.
    if (!s.user.isEmpty())
        p.password = LoginService::IsMd5Login(s.user) ? StrToMD5Hex(s.password, QStringLiteral("N")) : s.password;
    p.connectTimeoutSeconds = kConnectSeconds;
    try {
        connection.open(p);
        // Success is reported only once the server has answered a statement.
        connection.execute(QStringLiteral("SELECT 1"));
    } catch (const db::DbError& e) {
        // Closed again, so a failed test statement leaves no open connection with the caller.
        connection.close();
        return Problem{failed, e.message()};
    } catch (const std::exception& e) {
        connection.close();
        return Problem{failed, QString::fromLocal8Bit(e.what())};
    }
    return std::nullopt;
}

}  // namespace exchange
