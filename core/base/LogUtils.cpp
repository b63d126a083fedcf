#include "base/LogUtils.h"

#include "db/DateTimeUtils.h"
#include "base/FileUtils.h"

#include <QDir>

QString DebugLogFileName(const QDateTime& now)
{
    return QDir::current().filePath(QStringLiteral("Logs/Debug") + DateTimeUtils::FormatDateCompact(now) +
                                    QStringLiteral("-erp.log"));
}

void WriteDebugLog(const QString& title, const QString& text, const QDateTime& now)
{
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTime();
    if (!ForceFolder(QDir::current().filePath(QStringLiteral("Logs"))))
        return;
    const QString entry = QStringLiteral("\r\n") + DateTimeUtils::FormatDateTimeBound(0, at) + QStringLiteral("\r\n") +
                          title + QStringLiteral("：") + text + QStringLiteral("\r\n");
    AppendTextToFile(DebugLogFileName(at), entry);
}
