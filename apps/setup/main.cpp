// Lays down what an installation ships (the shipped print formats, data/zt.db and the default
// account set) in the program folder, when it is not there yet.
#include "session/AccountSetFiles.h"
#include "Installation.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString folder = args.size() > 1 ? args[1] : QCoreApplication::applicationDirPath();
    const QString error = InstallDefaultData(folder);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "setup: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("account-set list: %s\n", qPrintable(AccountSetFiles::ZtFileName(folder)));
    return 0;
}
