/*
 * Turns the ini file into the settings of one update run and builds the window texts and download
 * addresses from them. The product line is settled first, because it decides which sections supply
 * the names, the path and the file list.
 */
#include "UpdateSettings.h"

#include "base/IniFile.h"
#include "base/ProductLines.h"

namespace updater {

UpdateSettings ReadUpdateSettings(const IniFile& ini)
{
    UpdateSettings s;
    s.productLine = ini.ReadInteger(QStringLiteral("Public"), QStringLiteral("SoftType"), 2);
    s.oemType = ini.ReadInteger(QStringLiteral("OEM"), QStringLiteral("OemType"), 0);
    if (s.oemType > 0)
        s.productLine = 3;
    const ProductLine line = ProductLineOf(s.productLine);
    s.brand = line.brand;
    s.softName = ini.ReadString(line.section, line.nameKey, QString());
    s.edition = ini.ReadString(line.section, line.editionKey, QString());

    const bool oem = s.productLine == 3;
    s.section = QStringLiteral("Update") + QString::number(s.productLine);
    // The OEM line falls back to the sections the other programs write.
    const QStringList sections = oem ? QStringList{s.section, QStringLiteral("Update1"), QStringLiteral("Update")}
                                     : QStringList{s.section};
    // The fallback works key by key, with an empty value counting as absent, so the path may come
    // from Update3 and a file name from Update1.
    auto read = [&](const QString& key) {
        for (const QString& section : sections) {
            const QString v = ini.ReadString(section, key, QString());
            if (!v.isEmpty())
                return v;
        }
        return QString();
    };
    s.path = read(QStringLiteral("Path"));
    // Path "app" with OemType 7 becomes "OEM/app7".
    if (oem)
        s.path = QStringLiteral("OEM/") + s.path + QString::number(s.oemType);
    // With FileName1 and FileName3 but no FileName2, only the first is taken.
    for (int n = 1;; ++n) {
        const QString file = read(QStringLiteral("FileName") + QString::number(n));
        if (file.isEmpty())
            break;
        s.files << file;
    }
    return s;
}

QString DovrinCaption(const UpdateSettings& s)
{
    return s.brand + QStringLiteral("软件自动升级工具") + QStringLiteral(" Ver25.0225");
}

QString DovrinTitle(const UpdateSettings& s)
{
    return QStringLiteral(" 升级 << ") + s.brand + s.softName + u'[' + s.edition + u']' + QStringLiteral(" >> ...");
}

QString DownloadUrl(const QString& base, const QString& path, const QString& file)
{
    return base + QStringLiteral("/download/") + path + QStringLiteral("_update/") + file;
}

}  // namespace updater
