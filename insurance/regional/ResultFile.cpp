/*
 * Turns a GBK report file into rows of equal width. Rows are appended to the caller's list, which
 * is not cleared first.
 */
#include "ResultFile.h"

#include "RegionalText.h"

#include <QFile>
#include <QFileInfo>

namespace regional {

bool ReadResultFile(const QString& path, int columns, QList<QStringList>& rows, QString& error)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("结算结果文件[") + QFileInfo(path).fileName() + QStringLiteral("]不存在！");
        return false;
    }
    const QString text = FromGbk(file.readAll());
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // With columns 3, "a<tab>b" becomes "a", "b", "", while a fourth value is cut off.
        QStringList values = line.split(QLatin1Char('\t'));
        while (values.size() < columns)
            values << QString();
        rows << values.mid(0, columns);
    }
    return true;
}

}  // namespace regional
