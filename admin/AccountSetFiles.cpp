#include "AccountSetFiles.h"

#include "AccountSetBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace AccountSetFiles {

QString DataFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("data"));
}

QString ZtFileName(const QString& programFolder)
{
    return QDir(DataFolder(programFolder)).filePath(QStringLiteral("zt.db"));
}

QString NormalizeFileName(const QString& programFolder, const QString& typed)
{
    QString name = typed;
    if (!name.contains(u'/'))
        name = QDir(DataFolder(programFolder)).filePath(name);
    if (!name.contains(u'.'))
        name += QStringLiteral(".db");
    return name;
}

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

void SplitServerName(const QString& serverName, QString& host, int& port)
{
    const QString s = serverName.trimmed();
    const int comma = s.indexOf(u',');
    host = comma < 0 ? s : s.left(comma).trimmed();
    port = 5432;
    if (comma >= 0) {
        bool ok = false;
        const int p = s.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && p > 0 && p < 65536)
            port = p;
    }
}

bool IsValidDatabaseName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

db::ConnectParams ServerParams(const AccountSetRow& row, const QString& database)
{
    db::ConnectParams p;
    p.kind = db::Kind::PostgreSQL;
    SplitServerName(row.ServerName, p.host, p.port);
    p.database = database;
    p.user = row.UserID;
    p.connectTimeoutSeconds = row.connectTimeout();
    return p;
}

db::ConnectParams FileParams(const QString& fileName)
{
    db::ConnectParams p;
    p.kind = db::Kind::SQLite;
    p.file = fileName;
    return p;
}

bool AtomicReplace(const QString& from, const QString& to, QString& error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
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

void ProtectFile(const QString& fileName)
{
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::WriteGroup);
}

}  // namespace AccountSetFiles
