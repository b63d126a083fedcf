// A PostgreSQL cluster of a test's own, for a test that stops and starts the server itself: made
// by initdb in a temporary folder (as the user postgres when the test runs as root, since initdb
// refuses root), trusted logins, listening on 127.0.0.1 at a port that was free. Removed with the
// object, stopped first.
#pragma once

#include "db/Db.h"

#include <QString>
#include <QTemporaryDir>

namespace testkit {

class OwnCluster {
public:
    // Runs initdb; throws std::runtime_error with its output when it fails.
    OwnCluster();
    ~OwnCluster();
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    // The server binaries are installed (a test without them skips).
    static bool Available();
    // Starts the server and waits until it takes connections: on a free port the first time,
    // on the same port after. Throws std::runtime_error when it cannot.
    void start();
    // Stops it at once ("immediate": no session is told to finish) and waits until it is gone.
    void stop();
    db::ConnectParams params(const QString& database = QStringLiteral("postgres")) const;

private:
    // Runs a command line as the cluster's owner; its output in out. True when it succeeded.
    bool run(const QString& command, QString* out = nullptr) const;

    QTemporaryDir dir_;
    QString bin_;
    QString user_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace testkit
