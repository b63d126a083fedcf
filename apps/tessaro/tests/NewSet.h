// What the program's walks start from: a set as a new installation makes it, and the
// administrator logged in to it.
#pragma once

#include "app/Login.h"
#include "catalogue/AccountSetBuilder.h"
#include "session/DMForm.h"

namespace newset {

// The starting rows a new set gets (the test templates leave them out).
inline void LoadStartingRows(db::Connection& c)
{
    AccountSetBuilder builder(c, Catalogue::builtIn(), [](const QString&) { return false; });
    for (const QString& table : AccountSetBuilder::StartingTables())
        builder.LoadTableBaseData(table, false);
}

// The built-in administrator, with the settings a login loads.
inline void LogInAdministrator(TFormDM& dm)
{
    OperatorLogin admin;
    admin.admin = true;
    admin.code = QStringLiteral("0000");
    admin.name = QStringLiteral("管理员");
    admin.loginName = QStringLiteral("admin");
    LoginService::ApplyOperator(dm, admin);
    dm.LoadSystemSettings();
}

}  // namespace newset
