/*
 * Builds and runs a private PostgreSQL server through the installed initdb and pg_ctl. The
 * constructor finds the binaries, settles the owner and makes the data folder; start() and stop()
 * then drive pg_ctl through the same shell helper. The port is kept from the first successful
 * start, so params() gives a usable port only after it.
 */
#include "OwnCluster.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <algorithm>
#include <stdexcept>
#include <unistd.h>

namespace testkit {

namespace {

// The newest installed server's binaries, or empty.
QString ServerBinaries()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares digits as numbers: 9 sorts before 16, where plain text order would take 9 as the
    // newest.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    // Newest first, falling back to an older version when a folder lacks either program.
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/") + *it + QStringLiteral("/bin");
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

// Port 0 lets the system choose. The probe closes on return, so another process may take the port
// before the server does; start() tries again for that.
int FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port for the test's own cluster");
    return probe.serverPort();
}

}  // namespace

bool OwnCluster::Available() { return !ServerBinaries().isEmpty(); }

OwnCluster::OwnCluster() : bin_(ServerBinaries())
{
    if (bin_.isEmpty() || !dir_.isValid())
        throw std::runtime_error("the PostgreSQL server binaries or a temporary folder are missing");
    const bool root = ::geteuid() == 0;
    user_ = root ? QStringLiteral("postgres") : qEnvironmentVariable("USER", QStringLiteral("postgres"));
    // Under root, initdb and the server run as postgres, which could not write to a folder owned
    // by root.
    if (root && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), dir_.path()}) != 0)
        throw std::runtime_error("the test's own cluster folder cannot be given to postgres");
    QString out;
    if (!run(QStringLiteral("'%1/initdb' -D '%2/data' -U '%3' --auth=trust -E UTF8 --locale=C.UTF-8")
                 .arg(bin_, dir_.path(), user_),
             &out))
        throw std::runtime_error("initdb failed: " + out.toStdString());
}

OwnCluster::~OwnCluster()
{
    // Runs before the members are destroyed, so the server is gone when dir_ removes its files.
    if (running_)
        stop();
}

bool OwnCluster::run(const QString& command, QString* out) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0)
        p.start(QStringLiteral("su"), {QStringLiteral("postgres"), QStringLiteral("-s"), QStringLiteral("/bin/sh"),
                                       QStringLiteral("-c"), command});
    else
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // Longer than the 60 seconds pg_ctl itself waits, so its own error message arrives first.
    const bool done = p.waitForFinished(120000);
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void OwnCluster::start()
{
    // A first start tries up to ten fresh ports. Once port_ is set, the same port is tried three
    // times (attempts 0, 1 and 2) before it throws.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int port = port_ > 0 ? port_ : FreePort();
        QString out;
        // The Unix socket goes into the temporary folder too, away from the system's usual socket
        // folder.
        if (run(QStringLiteral("'%1/pg_ctl' -D '%2/data' -l '%2/server.log' -w -t 60 -o \"-p %3 -k '%2' "
                               "-c listen_addresses=127.0.0.1 -c fsync=off\" start")
                    .arg(bin_, dir_.path())
                    .arg(port),
                &out)) {
            port_ = port;
            running_ = true;
            return;
        }
        if (port_ > 0 && attempt >= 2)  // the same port is wanted back; another took it meanwhile
            throw std::runtime_error("the test's own cluster does not start again: " + out.toStdString());
    }
    throw std::runtime_error("the test's own cluster does not start");
}

void OwnCluster::stop()
{
    run(QStringLiteral("'%1/pg_ctl' -D '%2/data' -m immediate -w -t 60 stop").arg(bin_, dir_.path()));
    running_ = false;
}

db::ConnectParams OwnCluster::params(const QString& database) const
{
    db::ConnectParams p;
    p.kind = db::Kind::PostgreSQL;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port_;
    p.database = database;
    p.user = user_;
    return p;
}

}  // namespace testkit
