// The stock reports on a chain-sized set (bench/StockData.h): the set's making, measured once.
// Run by hand: build/bin/bench_stock_reports (PostgreSQL through PHARMA_TEST_PG*; PHARMA_BENCH_LINES
// sets the number of document lines).
#include "StockData.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>

namespace {

bench::StockData* open(benchmark::State& state, db::Kind kind)
{
    bench::StockData& d = bench::shared<bench::StockData>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &d;
}

// The stock rows against the movements they sum, and the hot medicine's share.
void made(benchmark::State& state, db::Kind kind)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    qint64 rows = 0, hot = 0;
    for (auto _ : state) {
        db::Query q(d->conn, "SELECT COUNT(*) FROM KC_KCDTB");
        q.exec();
        q.next();
        rows = q.value(0).toLongLong();
        db::Query h(d->conn, "SELECT COUNT(*) FROM XSD_MX WHERE YPBM = :m");
        h.bind("m", bench::StockData::HotMedicine()).exec();
        h.next();
        hot = h.value(0).toLongLong();
    }
    state.counters["lines"] = double(d->lines);
    state.counters["stockRows"] = double(rows);
    state.counters["hotSalesLines"] = double(hot);
    state.counters["peakMB"] = double(bench::peakKb()) / 1024.0;
}

void BM_StockDataSQLite(benchmark::State& s) { made(s, db::Kind::SQLite); }
void BM_StockDataPostgreSQL(benchmark::State& s) { made(s, db::Kind::PostgreSQL); }
BENCHMARK(BM_StockDataSQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StockDataPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
