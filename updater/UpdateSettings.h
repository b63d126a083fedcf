// What the updater updates, read from Default.ini once when it starts: later changes by the other
// programs are not seen (they write the update sections as they close).
#pragma once

#include <QString>
#include <QStringList>

class IniFile;

namespace updater {

struct UpdateSettings {
    int productLine = 2;  // [Public] SoftType, or 3 with an OEM number
    int oemType = 0;      // [OEM] OemType
    QString brand;        // the brand word of the line (empty for OEM and unknown lines)
    QString softName;
    QString edition;
    QString section;      // "Update" + the line
    QString path;         // the path part of every address ("OEM/" + path + number for OEM)
    QStringList files;    // FileName1, FileName2 … up to the first gap
};

UpdateSettings ReadUpdateSettings(const IniFile& ini);

// The window's caption and title panel.
QString DovrinCaption(const UpdateSettings& s);
QString DovrinTitle(const UpdateSettings& s);

// base + "/download/" + path + "_update/" + file
QString DownloadUrl(const QString& base, const QString& path, const QString& file);

}  // namespace updater
