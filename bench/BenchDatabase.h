// A database of either kind for a benchmark: a SQLite file in a temporary folder, or a fresh
// PostgreSQL database on the server named by PHARMA_TEST_PGHOST/PGPORT/PGUSER, dropped at the end.
// PHARMA_BENCH_PGDB names a PostgreSQL database to keep instead: made when missing, never dropped,
// so a set that takes minutes to load is loaded once (`kept` tells a set it may find itself there).
#pragma once

#include "db/Db.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtGlobal>
#include <memory>
#include <sqlite3.h>
#include <mutex>
#include <vector>

struct BenchDatabase {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> admin;
    db::Connection conn;
    QString pgName;
    bool kept = false;  // the PostgreSQL database outlives the run and may hold an earlier run's set
    bool ok = false;  // false when PostgreSQL was asked for and no server is named

    explicit BenchDatabase(db::Kind kind)
    {
        db::ConnectParams p;
        if (kind == db::Kind::SQLite) {
            p.file = QDir(dir.path()).filePath("bench.db");
        } else {
            if (qEnvironmentVariableIsEmpty("PHARMA_TEST_PGPORT"))
                return;
            p.kind = db::Kind::PostgreSQL;
            p.host = qEnvironmentVariable("PHARMA_TEST_PGHOST", "127.0.0.1");
            p.port = qEnvironmentVariableIntValue("PHARMA_TEST_PGPORT");
            p.user = qEnvironmentVariable("PHARMA_TEST_PGUSER", "postgres");
            p.database = "postgres";
            admin = std::make_unique<db::Connection>();
            admin->open(p);
            const QString keep = qEnvironmentVariable("PHARMA_BENCH_PGDB");
            if (!keep.isEmpty()) {
                // A plain lower-case name, so it can stand in the statement as it is.
                if (!QRegularExpression(QStringLiteral("^[a-z][a-z0-9_]{0,62}$")).match(keep).hasMatch())
                    qFatal("PHARMA_BENCH_PGDB: lower-case letters, digits and '_' only");
                kept = true;
                p.database = keep;
                if (!db::scalar(*admin, "SELECT 1 FROM pg_database WHERE datname = :n", {{"n", keep}}).isValid())
                    admin->execute("CREATE DATABASE " + keep);
            } else {
                pgName = "bench_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
                admin->execute("CREATE DATABASE " + pgName);
                p.database = pgName;
            }
        }
        try {
            conn.open(p);
        } catch (...) {
            drop();  // the destructor does not run for a half-made object
            throw;
        }
        ok = true;
    }
    // The database a hand-written reference posts into beside the program. On SQLite a page-for-page
    // copy of this file, made at the first call: two connections writing one file each find their
    // page cache dropped at the other's next commit, so a pair taking turns on it times the reload
    // of whichever came second. Each side on a file of its own starts from the same pages and keeps
    // its cache, as a shop's one till does. On PostgreSQL the same database.
    db::ConnectParams referenceParams()
    {
        db::ConnectParams p = conn.params();
        if (conn.kind() != db::Kind::SQLite)
            return p;
        p.file = QDir(dir.path()).filePath("reference.db");
        if (!referenceMade_) {
            // Both files start with an empty log: the set's own writes would otherwise be copied
            // back into this file at one of the program's commits.
            conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            sqlite3* to = nullptr;
            int rc = sqlite3_open_v2(p.file.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_backup* b = sqlite3_backup_init(to, "main", conn.sqliteHandle(), "main");
                rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(to);
                if (b && sqlite3_backup_finish(b) != SQLITE_OK && rc == SQLITE_DONE)
                    rc = sqlite3_errcode(to);
            }
            const QString message = QString::fromUtf8(to ? sqlite3_errmsg(to) : sqlite3_errstr(rc));
            sqlite3_close_v2(to);
            if (rc != SQLITE_DONE)
                throw db::DbError(QStringLiteral("the reference's copy of the set: ") + message);
            referenceMade_ = true;
        }
        return p;
    }

    virtual ~BenchDatabase()
    {
        conn.close();
        drop();
    }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

private:
    bool referenceMade_ = false;
    void drop() noexcept
    {
        if (!admin || pgName.isEmpty())
            return;
        try {
            admin->execute("DROP DATABASE " + pgName + " WITH (FORCE)");
        } catch (const db::DbError& e) {
            qWarning("benchmark database %s left behind: %s", qPrintable(pgName), qPrintable(e.message()));
        }
        pgName.clear();
    }
};

namespace bench {

// Databases kept for every run of a benchmark program. main() frees them while the Qt
// application still exists: freed as statics after main() they would find the SQL drivers
// gone, crash, and leave their PostgreSQL database and temporary folder behind.
inline std::mutex sharedMutex;
inline std::vector<std::unique_ptr<BenchDatabase>> sharedDatabases;

// The database of type T (a BenchDatabase made from a kind) that all runs share, made on first use.
template <class T>
T& shared(db::Kind kind)
{
    static T* made[2] = {};
    std::lock_guard<std::mutex> lock(sharedMutex);
    T*& p = made[kind == db::Kind::SQLite ? 0 : 1];
    if (!p) {
        auto owned = std::make_unique<T>(kind);
        p = owned.get();
        sharedDatabases.push_back(std::move(owned));
    }
    return *p;
}

// Called once by main() when every benchmark has run.
inline void releaseShared()
{
    std::lock_guard<std::mutex> lock(sharedMutex);
    while (!sharedDatabases.empty())
        sharedDatabases.pop_back();  // the last made goes first
}

}  // namespace bench
