// The document finder on a chain-sized set (bench/StockData.h): the first page of one kind's
// headers over a month as the window opens it (the count and the footers' sums, then the page of
// 50 with its calculated texts), for the administrator over every department; bare, and with a
// medicine condition (the medicine of 1 % of the lines, and an average one). Goal: < 1 s each.
// Run by hand: build/bin/bench_document_finder (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "StockData.h"
#include "PeakMemory.h"
#include "DocumentFinder.h"
#include "session/DMForm.h"
#include "report/PagedResult.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

TFormDM& administrator(db::Connection& c)
{
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    dm.MainConnection.open(c.params());
    return dm;
}

void firstPage(benchmark::State& state, db::Kind kind, const char* table, const QString& medicine)
{
    bench::StockData& d = bench::shared<bench::StockData>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    TFormDM& dm = administrator(d.conn);
    const finder::FinderKind* k = finder::FindKind(QString::fromLatin1(table));
    finder::FinderRequest r;
    r.from = QDate(bench::StockData::Year(), 6, 1);
    r.to = QDate(bench::StockData::Year(), 6, 30);
    r.medicine = medicine;
    int count = 0, shown = 0;
    for (auto _ : state) {
        PagedResult result(dm.MainConnection, finder::Search(dm, *k, r));
        result.Open();
        const ResultPage page = result.ReadNext();
        count = result.count();
        shown = int(page.rows.size());
        benchmark::DoNotOptimize(page);
    }
    dm.MainConnection.close();
    state.counters["listed"] = count;
    state.counters["pageRows"] = shown;
    state.counters["lines"] = double(d.lines);
    state.counters["peakMB"] = double(bench::peakKb()) / 1024.0;
    state.counters["load"] = bench::Alternating::loadAverage();
}

#define FINDER_BENCH(name, kind, table, medicine)                                               \
    void BM_Finder##name(benchmark::State& s) { firstPage(s, kind, table, medicine); }          \
    BENCHMARK(BM_Finder##name)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

FINDER_BENCH(SalesMonthSQLite, db::Kind::SQLite, "XSD_ZB", QString());
FINDER_BENCH(SalesMonthHotSQLite, db::Kind::SQLite, "XSD_ZB", bench::StockData::HotMedicine());
FINDER_BENCH(SalesMonthAverageSQLite, db::Kind::SQLite, "XSD_ZB", bench::StockData::AverageMedicine());
FINDER_BENCH(StockInMonthSQLite, db::Kind::SQLite, "RKD_ZB", QString());
FINDER_BENCH(SalesMonthPostgreSQL, db::Kind::PostgreSQL, "XSD_ZB", QString());
FINDER_BENCH(SalesMonthHotPostgreSQL, db::Kind::PostgreSQL, "XSD_ZB", bench::StockData::HotMedicine());
FINDER_BENCH(SalesMonthAveragePostgreSQL, db::Kind::PostgreSQL, "XSD_ZB", bench::StockData::AverageMedicine());
FINDER_BENCH(StockInMonthPostgreSQL, db::Kind::PostgreSQL, "RKD_ZB", QString());

}  // namespace
