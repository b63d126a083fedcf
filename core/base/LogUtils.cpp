/*
 * Appends stamped entries to one log file per day. WriteDebugLog makes the folder, then
 * DebugLogFileName picks the file, both starting from DebugLogFolder; the folder override is the
 * only shared state, guarded by folderLock.
 */
#include "base/LogUtils.h"

#include "db/DateTimeUtils.h"
#include "base/FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace {
QMutex folderLock;
QString folderSet;
}  // namespace

void SetDebugLogFolder(const QString& folder)
{
    const QMutexLocker lock(&folderLock);
    folderSet = folder;
}

QString DebugLogFolder()
{
    {
        const QMutexLocker lock(&folderLock);
        if (!folderSet.isEmpty())
            return folderSet;
    }
    return QCoreApplication::applicationDirPath();
}

QString DebugLogFileName(const QDateTime& now)
{
    return QDir(DebugLogFolder())
        .filePath(QStringLiteral("Logs/Debug") + DateTimeUtils::FormatDateCompact(now) + QStringLiteral("-erp.log"));
}

void WriteDebugLog(const QString& title, const QString& text, const QDateTime& now)
{
    // One resolved time both stamps the entry and names the file, so an entry written around
    // midnight lands in the file of its own date.
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTime();
    if (!ForceFolder(QDir(DebugLogFolder()).filePath(QStringLiteral("Logs"))))
        return;
    const QString entry = QStringLiteral("\r\n") + DateTimeUtils::FormatDateTimeBound(0, at) + QStringLiteral("\r\n") +
                          title + QStringLiteral("：") + text + QStringLiteral("\r\n");
    AppendTextToFile(DebugLogFileName(at), entry);
}
