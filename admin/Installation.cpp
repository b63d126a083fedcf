/*
 * Lays down what a program folder needs: print templates, navigator pages and, when the list file
 * is absent, the account-set list with one default set. Both databases are built under ".new"
 * names and moved into place, the set first and the list last, so the list file's presence means
 * the whole build was finished. The result is empty on success and otherwise the reason as text.
 */
#include "Installation.h"

#include "catalogue/AccountSetBuilder.h"
#include "session/AccountSetFiles.h"
#include "AccountSetMaintenance.h"
#include "DatabaseUpgrade.h"
#include "session/AccountSetList.h"
#include "print/ShippedFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString InstallDefaultData(const QString& programFolder)
{
    // The shipped templates go down on every run, so a removed one comes back.
    if (const QString laid = PrintFormats::LayShippedFormats(programFolder); !laid.isEmpty())
        return laid;
    // The navigator's pages, when the folder has none yet (an upgrade lays them afresh).
    if (!QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("Navigator/index.htm"))) &&
        !DatabaseUpgrade::UnpackNavigator(programFolder))
        return QStringLiteral("导航页面没有解压到[") + QDir(programFolder).filePath(QStringLiteral("Navigator")) + u']';
    // An existing list ends the work here, so neither it nor its sets are touched by a repeated
    // run.
    const QString ztFile = AccountSetFiles::ZtFileName(programFolder);
    if (QFileInfo::exists(ztFile))
        return {};
    QDir().mkpath(AccountSetFiles::DataFolder(programFolder));
    const QString building = ztFile + QStringLiteral(".new");
    const QString setName = QStringLiteral("Default.db");
    const QString setFile = AccountSetFiles::NormalizeFileName(programFolder, setName);
    const QString setBuilding = setFile + QStringLiteral(".new");
    QString failure;
    // Removes both unfinished databases with the "-wal" and "-shm" files SQLite may keep beside
    // them; names that do not exist are simply passed over.
    auto discard = [&] {
        for (const QString& f : {building, setBuilding})
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(f + QString::fromLatin1(suffix));
    };
    try {
        // Leftovers of an interrupted run must go first, or open() would continue in a half-filled
        // file.
        discard();
        {
            db::Connection zt;
            zt.open(AccountSetFiles::FileParams(building));
            AccountSetMaintenance::CreateZtDatabase(zt, Catalogue::builtIn());

            // The set is built beside its place and moved there only when complete, so a half-built
            // file is never taken for the shipped set.
            if (!QFileInfo::exists(setFile)) {
                {
                    db::Connection set;
                    set.open(AccountSetFiles::FileParams(setBuilding));
                    // The catalogue is read back from the list database, so that one has to be
                    // created before the set. Nobody can be asked here: the callback answers no to
                    // every question and keeps its text as the reason for the throw below.
                    AccountSetBuilder builder(set, Catalogue::fromDatabase(zt), [&](const QString& question) {
                        failure = question;
                        return false;
                    });
                    if (!builder.CreateSystemTables() || !builder.LoadBaseData(false))
                        throw db::DbError(failure);
                    // Leaving WAL mode folds the log into the main file, so moving that single
                    // file moves all the data.
                    set.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
                }
                AccountSetFiles::ProtectFile(setBuilding);
                QString error;
                if (!AccountSetFiles::AtomicReplace(setBuilding, setFile, error))
                    throw db::DbError(error);
            }
            AccountSetList list(zt);
            // The new row is read back, changed in three fields and written whole, which keeps
            // whatever else Append filled in.
            const int row = list.Append(QDate::currentDate());
            AccountSetRow r = list.row(row);
            r.MC = QStringLiteral("默认账套");
            r.DBName1 = setName;
            r.Default = 1;
            list.Update(row, r);
        }
        AccountSetFiles::ProtectFile(building);
        QString error;
        // If this last move fails, the set already stands in its place; the next run finds it,
        // keeps it and builds just the list again.
        if (!AccountSetFiles::AtomicReplace(building, ztFile, error))
            throw db::DbError(error);
    } catch (const std::exception& e) {
        // Unwinding has already destroyed both connections, so the files are no longer held open
        // by them when they are removed.
        discard();
        return QString::fromUtf8(e.what());
    }
    return {};
}
