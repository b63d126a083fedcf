// A database of either kind for a benchmark: a SQLite file in a temporary folder, or a fresh
// PostgreSQL database on the server named by PHARMA_TEST_PGHOST/PGPORT/PGUSER, dropped at the end.
#pragma once

#include "db/Db.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

struct BenchDatabase {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> admin;
    db::Connection conn;
    QString pgName;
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
            pgName = "bench_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
            admin->execute("CREATE DATABASE " + pgName);
            p.database = pgName;
        }
        conn.open(p);
        ok = true;
    }
    ~BenchDatabase()
    {
        conn.close();
        if (admin && !pgName.isEmpty())
            admin->execute("DROP DATABASE " + pgName + " WITH (FORCE)");
    }
};
