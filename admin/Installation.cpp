#include "Installation.h"

#include "AccountSetBuilder.h"
#include "AccountSetFiles.h"
#include "AccountSetMaintenance.h"
#include "AccountSetList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString InstallDefaultData(const QString& programFolder)
{
    const QString ztFile = AccountSetFiles::ZtFileName(programFolder);
    if (QFileInfo::exists(ztFile))
        return {};
    QDir().mkpath(AccountSetFiles::DataFolder(programFolder));
    const QString building = ztFile + QStringLiteral(".new");
    const QString setName = QStringLiteral("Default.db");
    const QString setFile = AccountSetFiles::NormalizeFileName(programFolder, setName);
    QString failure;
    try {
        QFile::remove(building);
        {
            db::Connection zt;
            zt.open(AccountSetFiles::FileParams(building));
            AccountSetMaintenance::CreateZtDatabase(zt, Catalogue::builtIn());

            if (!QFileInfo::exists(setFile)) {
                db::Connection set;
                set.open(AccountSetFiles::FileParams(setFile));
                AccountSetBuilder builder(set, Catalogue::fromDatabase(zt), [&](const QString& question) {
                    failure = question;
                    return false;
                });
                if (!builder.CreateSystemTables() || !builder.LoadBaseData(false)) {
                    set.close();
                    QFile::remove(setFile);
                    throw db::DbError(failure);
                }
                AccountSetFiles::ProtectFile(setFile);
            }
            AccountSetList list(zt);
            const int row = list.Append(QDate::currentDate());
            AccountSetRow r = list.row(row);
            r.MC = QStringLiteral("默认账套");
            r.DBName1 = setName;
            r.Default = 1;
            list.Update(row, r);
        }
        AccountSetFiles::ProtectFile(building);
        QString error;
        if (!AccountSetFiles::AtomicReplace(building, ztFile, error))
            throw db::DbError(error);
    } catch (const db::DbError& e) {
        QFile::remove(building);
        return e.message();
    }
    return {};
}
