#include "AccountSetMaintenance.h"

#include "AccountSetBuilder.h"

#include <QFile>
#include <QFileInfo>

namespace AccountSetMaintenance {

using namespace AccountSetFiles;

const QStringList& ZtTables()
{
    static const QStringList list = {QStringLiteral("GG_ZT"), QStringLiteral("GG_DL"), QStringLiteral("TB_ZB"),
                                     QStringLiteral("TB_MX")};
    return list;
}

void CreateZtDatabase(db::Connection& zt, const Catalogue& catalogue)
{
    QString failure;
    AccountSetBuilder builder(zt, catalogue, [&](const QString& question) {
        failure = question;
        return false;
    });
    if (!builder.CreateTables(ZtTables()))
        throw db::DbError(failure);
    WriteCatalogue(zt, catalogue);
}

ExclusiveFile::ExclusiveFile(const QString& fileName)
{
    db::ConnectParams p = FileParams(fileName);
    p.busyTimeoutMs = 3000;
    connection_.open(p);
    connection_.execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    if (db::scalar(connection_, QStringLiteral("PRAGMA journal_mode=DELETE")).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        throw db::DbError(QStringLiteral("数据库正被其他程序使用"));
    // The first write transaction takes the exclusive lock, which this mode then keeps.
    connection_.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    connection_.execute(QStringLiteral("COMMIT"));
}

namespace {

void removeWithLogs(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QString::fromLatin1(suffix));
}

}  // namespace

QString ReplaceSetFile(const QString& newFile, const QString& target)
{
    QString error;
    try {
        ExclusiveFile held(target);
        if (!AtomicReplace(newFile, target, error))
            return error.isEmpty() ? QStringLiteral("the new file could not replace the old one") : error;
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

QString CompactFile(const QString& fileName, const ReplaceStep& replace)
{
    const QString temp = fileName + QStringLiteral(".compact");
    removeWithLogs(temp);
    QString error;
    try {
        ExclusiveFile held(fileName);
        db::exec(held.connection(), QStringLiteral("VACUUM INTO :file"), {{QStringLiteral("file"), temp}});
        {
            db::Connection check;
            check.open(FileParams(temp));
            const QString verdict = db::scalar(check, QStringLiteral("PRAGMA integrity_check")).toString();
            check.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
            if (verdict != QLatin1String("ok"))
                throw db::DbError(verdict);
        }
        ProtectFile(temp);
        // The copy replaces the file while it is still held, so nothing is written in between.
        if (!(replace ? replace(temp, fileName, error) : AtomicReplace(temp, fileName, error)) && error.isEmpty())
            error = QStringLiteral("the compacted copy could not replace the file");
    } catch (const db::DbError& e) {
        error = e.message();
    }
    if (!error.isEmpty())
        removeWithLogs(temp);
    return error;
}

}  // namespace AccountSetMaintenance
