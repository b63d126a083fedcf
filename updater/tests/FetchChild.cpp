// A child process that updates one file as the updater does (folder, name, url, key), for the
// test that kills an update in the middle.
#include "FileUpdate.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() != 5)
        return 2;
    const updater::FileOutcome r =
        updater::UpdateFile(a[1], a[2], a[3], updater::ReadPublicKey(a[4]), [](qint64 done, qint64) {
            std::printf("%lld\n", static_cast<long long>(done));
            std::fflush(stdout);
        });
    return r.kind == updater::FileOutcome::Done ? 0 : 1;
}
