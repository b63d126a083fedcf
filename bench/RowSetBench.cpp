// Loading 100,000 rows into a row set and its grid model, writing 10,000 edits back in one
// batch, and one statement run 10,000 times, on each kind. Run by hand: build/bin/bench_row_set (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchDatabase.h"
#include "PeakMemory.h"
#include "db/RowSet.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Fixture : BenchDatabase {
    explicit Fixture(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        const bool pg = kind == db::Kind::PostgreSQL;
        conn.execute(QString("CREATE TABLE KC_B (ID varchar(20) NOT NULL, NB integer NOT NULL, MC varchar(50), SL %1, "
                             "PRIMARY KEY (ID, NB))")
                         .arg(pg ? "numeric(16,4)" : "REAL"));
        db::Transaction t(conn);
        db::Query ins(conn, "INSERT INTO KC_B (ID, NB, MC, SL) VALUES (:id, :nb, :mc, :sl)");
        for (int i = 0; i < 100000; ++i)
            ins.bind("id", QString("D%1").arg(i / 100)).bind("nb", i % 100).bind("mc", QString("medicine %1").arg(i)).bind("sl", i * 0.5).exec();
        t.commit();
    }
};

void load(benchmark::State& state, db::Kind kind)
{
    Fixture f(kind);
    if (!f.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    for (auto _ : state) {
        RowSet rs(f.conn);
        rs.Open("SELECT * FROM KC_B", {}, "KC_B", {"ID", "NB"});
        RowSetModel model(rs);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["peak_kB"] = double(bench::peakKb());
}

void write(benchmark::State& state, db::Kind kind)
{
    Fixture f(kind);
    if (!f.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        RowSet rs(f.conn);
        rs.Open("SELECT * FROM KC_B", {}, "KC_B", {"ID", "NB"});
        for (int i = 0; i < 10000; ++i)
            rs.setValue(i * 10, "SL", rs.value(i * 10, "SL").toDouble() + 1);
        state.ResumeTiming();
        rs.ApplyUpdates();
    }
}

// One statement repeated with new values, as a posting reads and writes row after row: prepared
// once per connection, then one round trip each.
void repeat(benchmark::State& state, db::Kind kind)
{
    Fixture f(kind);
    if (!f.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(db::scalar(f.conn, "SELECT SL FROM KC_B WHERE ID=:id AND NB=:nb",
                                                {{"id", QString("D%1").arg(i / 100)}, {"nb", i % 100}}));
}

void BM_LoadSQLite(benchmark::State& s) { load(s, db::Kind::SQLite); }
void BM_LoadPostgreSQL(benchmark::State& s) { load(s, db::Kind::PostgreSQL); }
void BM_WriteSQLite(benchmark::State& s) { write(s, db::Kind::SQLite); }
void BM_WritePostgreSQL(benchmark::State& s) { write(s, db::Kind::PostgreSQL); }
void BM_RepeatSQLite(benchmark::State& s) { repeat(s, db::Kind::SQLite); }
void BM_RepeatPostgreSQL(benchmark::State& s) { repeat(s, db::Kind::PostgreSQL); }
BENCHMARK(BM_LoadSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteSQLite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WritePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RepeatSQLite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RepeatPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
