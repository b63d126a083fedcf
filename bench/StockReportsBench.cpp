// The stock reports on a chain-sized set (bench/StockData.h): the set's making, measured once, and
// the stock ledger's first, middle and last page of 50 over the year for the medicine with 1 % of
// the lines and for an average one (the ledger's totals read each time, as a window opening the
// page would), and the ledger window's grid model opening on its first page. Goal: < 2 s a page; peak memory flat from 1 to 10 million lines (run twice with
// PHARMA_BENCH_LINES and compare peakMB). Run by hand: build/bin/bench_stock_reports (PostgreSQL
// through PHARMA_TEST_PG*).
#include "StockData.h"
#include "PeakMemory.h"
#include "CX_TZForm.h"
#include "StockLedger.h"
#include "session/DMForm.h"
#include "report/PagedResult.h"
#include "report/ResultTable.h"

#include <QTemporaryDir>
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

// The administrator's data module: every department counts.
TFormDM& rights()
{
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    return dm;
}

// The medicine's ledger over the set's year, every department.
reports::StockLedgerRequest yearOf(const QString& medicine)
{
    reports::StockLedgerRequest r;
    r.medicine = medicine;
    r.from = QDate(bench::StockData::Year(), 1, 1);
    r.to = QDate(bench::StockData::Year(), 12, 31);
    return r;
}

enum class Page { First, Middle, Last };

void ledgerPage(benchmark::State& state, db::Kind kind, const QString& medicine, Page page)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    const reports::StockLedgerRequest r = yearOf(medicine);
    std::optional<report::MovementKey> middle;
    qint64 rows = 0;
    {
        const reports::StockLedger ledger(d->conn, rights(), r, 2);
        rows = ledger.rowCount();
        if (page == Page::Middle) {
            const QList<reports::LedgerRow> half = ledger.pageAfter(std::nullopt, int(rows / 2));
            if (!half.isEmpty())
                middle = half.last().key;
        }
    }
    int shown = 0;
    for (auto _ : state) {
        const reports::StockLedger ledger(d->conn, rights(), r, 2);
        const QList<reports::LedgerRow> got = page == Page::Last ? ledger.lastPage(50)
                                              : page == Page::Middle ? ledger.pageAfter(middle, 50)
                                                                     : ledger.pageAfter(std::nullopt, 50);
        shown = int(got.size());
        benchmark::DoNotOptimize(got);
    }
    state.counters["ledgerRows"] = double(rows);
    state.counters["pageRows"] = shown;
    state.counters["peakMB"] = double(bench::peakKb()) / 1024.0;
}

// What the ledger window does on 汇总: the ledger's totals, then its grid model reads the first page
// into the window's table.
void ledgerWindow(benchmark::State& state, db::Kind kind, const QString& medicine)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    const reports::StockLedgerRequest r = yearOf(medicine);
    ResultTable table(d->conn);
    table.AddColumns(reports::StockLedgerColumns());
    int shown = 0;
    for (auto _ : state) {
        auto ledger = std::make_shared<const reports::StockLedger>(d->conn, rights(), r, 2);
        reports::LedgerPages pages(std::move(ledger));
        PagedResultModel model(table, pages);
        model.Reload();
        shown = table.count();
    }
    state.counters["pageRows"] = shown;
    state.counters["peakMB"] = double(bench::peakKb()) / 1024.0;
}

#define LEDGER_BENCH(name, kind, medicine, page)                                                                \
    void BM_Ledger##name(benchmark::State& s) { ledgerPage(s, kind, bench::StockData::medicine(), Page::page); } \
    BENCHMARK(BM_Ledger##name)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

LEDGER_BENCH(HotFirstSQLite, db::Kind::SQLite, HotMedicine, First);
LEDGER_BENCH(HotMiddleSQLite, db::Kind::SQLite, HotMedicine, Middle);
LEDGER_BENCH(HotLastSQLite, db::Kind::SQLite, HotMedicine, Last);
LEDGER_BENCH(AverageFirstSQLite, db::Kind::SQLite, AverageMedicine, First);
LEDGER_BENCH(AverageLastSQLite, db::Kind::SQLite, AverageMedicine, Last);
LEDGER_BENCH(HotFirstPostgreSQL, db::Kind::PostgreSQL, HotMedicine, First);
LEDGER_BENCH(HotMiddlePostgreSQL, db::Kind::PostgreSQL, HotMedicine, Middle);
LEDGER_BENCH(HotLastPostgreSQL, db::Kind::PostgreSQL, HotMedicine, Last);
LEDGER_BENCH(AverageFirstPostgreSQL, db::Kind::PostgreSQL, AverageMedicine, First);
LEDGER_BENCH(AverageLastPostgreSQL, db::Kind::PostgreSQL, AverageMedicine, Last);

void BM_LedgerWindowHotSQLite(benchmark::State& s) { ledgerWindow(s, db::Kind::SQLite, bench::StockData::HotMedicine()); }
void BM_LedgerWindowHotPostgreSQL(benchmark::State& s)
{
    ledgerWindow(s, db::Kind::PostgreSQL, bench::StockData::HotMedicine());
}
BENCHMARK(BM_LedgerWindowHotSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LedgerWindowHotPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_StockDataSQLite(benchmark::State& s) { made(s, db::Kind::SQLite); }
void BM_StockDataPostgreSQL(benchmark::State& s) { made(s, db::Kind::PostgreSQL); }
BENCHMARK(BM_StockDataSQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StockDataPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
