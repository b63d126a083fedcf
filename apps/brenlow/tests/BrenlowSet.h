// A program folder for the reporter: Default.ini, data/zt.db with the account-set list, and the
// IP service as a fake peer on every service line.
#pragma once

#include "AccountSetMaintenance.h"
#include "FakeWebPeer.h"
#include "catalogue/Catalogue.h"
#include "session/AccountSetFiles.h"
#include "session/AccountSetList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace brenlow_test {

inline void writeText(const QString& file, const QByteArray& text)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

// The list in data/zt.db with the rows given (each named and stored).
inline void writeSetList(const QString& programFolder, const QList<AccountSetRow>& rows)
{
    QDir().mkpath(AccountSetFiles::DataFolder(programFolder));
    db::Connection zt;
    zt.open(AccountSetFiles::FileParams(AccountSetFiles::ZtFileName(programFolder)));
    AccountSetMaintenance::CreateZtDatabase(zt, Catalogue::builtIn());
    AccountSetList list(zt);
    list.Load();
    for (const AccountSetRow& r : rows) {
        const int i = list.Append(QDate(2026, 1, 5));
        AccountSetRow row = list.row(i);
        row.MC = r.MC;
        row.DBType = r.DBType;
        row.DBName1 = r.DBName1;
        row.DBName2 = r.DBName2;
        row.ServerName = r.ServerName;
        row.UserID = r.UserID;
        row.Default = r.Default;
        list.Update(i, row);
    }
    zt.close();
}

inline AccountSetRow serverRow(const QString& name, const db::ConnectParams& p, int isDefault)
{
    AccountSetRow r;
    r.MC = name;
    r.DBType = 1;
    r.ServerName = p.host + "," + QString::number(p.port);
    r.UserID = p.user;
    r.DBName2 = p.database;
    r.Default = isDefault;
    return r;
}

}  // namespace brenlow_test
