#include "session/AccountSetFiles.h"
#include "db/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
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

void SplitServerName(const QString& serverName, QString& host, int& port)
{
    const QString s = serverName.trimmed();
    // "host,port" or "host:port"; a text with several colons is an IPv6 address without a port.
    int split = s.indexOf(u',');
    if (split < 0 && s.count(u':') == 1)
        split = s.indexOf(u':');
    host = split < 0 ? s : s.left(split).trimmed();
    port = 5432;
    if (split >= 0) {
        bool ok = false;
        const int p = s.mid(split + 1).trimmed().toInt(&ok);
        if (ok && p > 0 && p < 65536)
            port = p;
    }
}

bool IsValidDatabaseName(const QString& name)
{
    // Database names stay ASCII: they also name files and connection strings.
    return db::Name::IsPlain(name.toStdString());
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

namespace {

QString systemError(const char* step, const QString& file)
{
    return QString::fromLatin1(step) + u' ' + file + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Flushes a file or a folder to the disk.
bool syncPath(const QString& path, int flags, const char* step, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = systemError(step, path);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        error = systemError(step, path);
    ::close(fd);
    return ok;
}

}  // namespace

bool AtomicReplace(const QString& from, const QString& to, QString& error)
{
    // The new content reaches the disk before its name does, and the rename itself is made
    // durable by flushing the folder: after a crash the name holds the old file or the whole new one.
    if (!syncPath(from, O_RDONLY, "fsync", error))
        return false;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = systemError("rename", from);
        return false;
    }
    return syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY, "fsync", error);
}

void ProtectFile(const QString& fileName)
{
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::WriteGroup);
}

}  // namespace AccountSetFiles
