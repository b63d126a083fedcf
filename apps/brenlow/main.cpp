// Brenlow: on the head office's server, publishes the site's changing public address to the IP
// service under the company code, and backs the default server account set up every night.
#include "BrenlowMainForm.h"

#include "base/FileUtils.h"
#include "base/IniFile.h"
#include "net/Http.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZIvur"));
    // The window hides to the tray: only the confirmed exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString folder = QCoreApplication::applicationDirPath();
    net::ConfigureTransport(IniFile(QDir(folder).filePath(QStringLiteral("Default.ini"))));
    QString locks = EnsureRuntimeFolder();
    if (locks.isEmpty())
        locks = QDir::tempPath() + QStringLiteral("/pharmacy-") + qEnvironmentVariable("USER", QStringLiteral("user"));
    brenlow::TFormMain::Options options;
    options.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    brenlow::Started started = brenlow::StartBrenlow(folder, QCoreApplication::applicationFilePath(),
                                                     QCoreApplication::arguments().mid(1), locks, options);
    if (!started.window)
        return 0;
    QObject::connect(started.window.get(), &brenlow::TFormMain::exitRequested, &app, &QCoreApplication::quit);
    return app.exec();
}
