// Dovrin: replaces the installation's program files with newer, signed ones from the download
// service. It reads Default.ini of its own folder, writes nothing and starts nothing.
#include "DovrinForm.h"

#include "net/Http.h"
#include "base/IniFile.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    net::ConfigureTransport(IniFile(QDir(folder).filePath(QStringLiteral("Default.ini"))));
    const std::array<QString, 4> bases = {QString::fromUtf8(DOVRIN_DOWNLOAD_URL0), QString::fromUtf8(DOVRIN_DOWNLOAD_URL1),
                                          QString::fromUtf8(DOVRIN_DOWNLOAD_URL2), QString::fromUtf8(DOVRIN_DOWNLOAD_URL3)};
    TFormDovrin form(folder, bases);
    form.show();
    return app.exec();
}
