// How long building a complete account set from the shipped catalogue takes, on each kind.
// Run by hand: build/bin/bench_build_account_set (PostgreSQL through PHARMA_TEST_PG* variables).
#include "catalogue/AccountSetBuilder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

// Times one full build, tables first and base data after them, on a database made anew for each
// iteration, so no run meets rows left by an earlier one. Both benchmarks open a connection with
// the clock stopped and hand it to the same function. A build step that returns false becomes an
// exception, so a partial build never counts as a fast one.
void build(db::Connection& c)
{
    AccountSetBuilder b(c, Catalogue::builtIn(), [](const QString&) { return false; });
    if (!b.CreateSystemTables() || !b.LoadBaseData(false))
        throw std::runtime_error("the account set was not built");
}

void BM_BuildSQLite(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        // Declared after the directory and so destroyed before it: the connection goes first, then
        // the folder holding its file.
        db::Connection c;
        db::ConnectParams p;
        p.file = QDir(dir.path()).filePath("set.db");
        c.open(p);
        state.ResumeTiming();
        build(c);
    }
}
BENCHMARK(BM_BuildSQLite)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BuildPostgreSQL(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("PHARMA_TEST_PGPORT")) {
        state.SkipWithError("set PHARMA_TEST_PGHOST/PGPORT/PGUSER to a PostgreSQL server");
        return;
    }
    db::ConnectParams server;
    server.kind = db::Kind::PostgreSQL;
    server.host = qEnvironmentVariable("PHARMA_TEST_PGHOST", "127.0.0.1");
    server.port = qEnvironmentVariableIntValue("PHARMA_TEST_PGPORT");
    server.user = qEnvironmentVariable("PHARMA_TEST_PGUSER", "postgres");
    server.database = "postgres";
    // Stays on the postgres database, because a session cannot drop the database it is connected
    // to.
    db::Connection admin;
    admin.open(server);
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = "bench_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        admin.execute("CREATE DATABASE " + name);
        db::ConnectParams p = server;
        p.database = name;
        {
            db::Connection c;
            c.open(p);
            state.ResumeTiming();
            build(c);
            // Stopped inside the block, so that destroying the connection is not timed.
            state.PauseTiming();
        }
        admin.execute("DROP DATABASE " + name + " WITH (FORCE)");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
