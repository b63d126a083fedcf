// The head office's database as a store reaches it: the [JK] keys of Default.ini and a
// connection of its own (never the set's MainConnection), given up after the connect time-out.
#pragma once

#include "exchange/ExchangeFile.h"

#include <QString>
#include <optional>

class IniFile;

namespace exchange {

struct HeadOfficeSettings {
    QString server;    // a server name, an address ("host,port" too) or a dynamic name
    QString user;      // empty: the operating-system user, without a password
    QString password;  // kept sealed in the file
    QString dbname;
};

HeadOfficeSettings ReadHeadOfficeSettings(const IniFile& ini);
// Writes the four keys as typed, the password sealed.
void WriteHeadOfficeSettings(IniFile& ini, const HeadOfficeSettings& settings);

// Opens 'connection' on the head office's database. On failure the box to show: "[服务器]还没有配置！"
// or "[数据库]还没有配置！" (no reason), the failure text of an unresolvable dynamic name (no
// reason), or "数据库链接失败！" with the reason.
std::optional<Problem> ConnectHeadOffice(db::Connection& connection, const HeadOfficeSettings& settings);

}  // namespace exchange
