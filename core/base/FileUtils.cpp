/*
 * Creates folders, appends lines to text files and settles which runtime folder the process uses.
 * ForceFolder reports failure as false, AppendTextToFile throws, and EnsureRuntimeFolder returns
 * an empty string, so each caller needs its own check.
 */
#include "base/FileUtils.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

bool ForceFolder(const QString& folder)
{
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

void AppendTextToFile(const QString& fileName, const QString& text)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(fileName, f.errorString()).toStdString());
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
    if (f.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(fileName, f.errorString()).toStdString());
}

QString EnsureRuntimeFolder()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!folder.isEmpty())
        return folder;
    const uid_t uid = ::getuid();
    folder = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(uid);
    const QByteArray path = QFile::encodeName(folder);
    // An existing entry is not an error yet, since an earlier start may have made it; the checks
    // below decide.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // A folder made by someone else, or a link, could be read or swapped under us.
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link fails the directory test instead of
    // being followed.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
        return {};
    // Covers a folder left with other permissions, and a umask that took bits away from mkdir's
    // mode.
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return {};
    qputenv("XDG_RUNTIME_DIR", path);
    return folder;
}
