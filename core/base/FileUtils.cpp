#include "base/FileUtils.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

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
