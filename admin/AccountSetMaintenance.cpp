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

QString CompactFile(const QString& fileName, const ReplaceStep& replace)
{
    const QString temp = fileName + QStringLiteral(".compact");
    QFile::remove(temp);
    QString error;
    try {
        db::Connection c;
        c.open(FileParams(fileName));
        c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db::exec(c, QStringLiteral("VACUUM INTO :file"), {{QStringLiteral("file"), temp}});
        c.close();
        // The last connection to close removes the write-ahead log: if it is still there, another
        // program has the file open and would go on writing to the replaced file.
        if (QFile::exists(fileName + QStringLiteral("-wal")) || QFile::exists(fileName + QStringLiteral("-shm")))
            throw db::DbError(QStringLiteral("数据库正被其他程序使用"));
        db::Connection check;
        check.open(FileParams(temp));
        const QString verdict = db::scalar(check, QStringLiteral("PRAGMA integrity_check")).toString();
        check.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        check.close();
        if (verdict != QLatin1String("ok"))
            error = verdict;
    } catch (const db::DbError& e) {
        error = e.message();
    }
    if (error.isEmpty()) {
        ProtectFile(temp);
        const bool replaced = replace ? replace(temp, fileName, error) : AtomicReplace(temp, fileName, error);
        if (replaced)
            return {};
        if (error.isEmpty())
            error = QStringLiteral("the compacted copy could not replace the file");
    }
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-wal"));
    QFile::remove(temp + QStringLiteral("-shm"));
    return error;
}

}  // namespace AccountSetMaintenance
