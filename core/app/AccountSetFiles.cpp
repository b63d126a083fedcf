/*
 * Works out the paths of database files and turns an account-set row or a file name into
 * connection parameters. Rows lead to PostgreSQL through ServerParams, file names to SQLite
 * through FileParams. Nothing here opens a connection.
 */
#include "app/AccountSetFiles.h"
#include "db/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A name with a slash keeps its own folder; a bare one goes into the data folder. For example,
// /srv/a becomes /srv/a.db.
QString NormalizeFileName(const QString& programFolder, const QString& typed)
{
    QString name = typed;
    if (!name.contains(u'/'))
        name = QDir(DataFolder(programFolder)).filePath(name);
    if (!name.contains(u'.'))
        name += QStringLiteral(".db");
    return name;
}

void SplitServerName(const QString& serverName, QString& host, int& port)
{
    const QString s = serverName.trimmed();
    const int comma = s.indexOf(u',');
    host = comma < 0 ? s : s.left(comma).trimmed();
    // PostgreSQL's usual port stays in force when the part after the comma is missing, not a
    // number or outside 1 to 65535. "db1, 5433" gives host db1 and port 5433.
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
    return db::Name::IsPlain(name);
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
    // On POSIX systems rename replaces an existing target in one step, but both paths must be on
    // the same file system. The error text is set only on failure.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

void ProtectFile(const QString& fileName)
{
    // This sets the whole permission set: owner and group may read and write, others get no
    // access.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::WriteGroup);
}

}  // namespace AccountSetFiles
