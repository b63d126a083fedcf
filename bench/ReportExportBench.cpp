// A report over 1,000,000 stock rows read as a paged result, on each kind: the count and totals,
// the first page, each next page by the last key read, the last page (reversed keyset), and the
// export of every row page by page (time and peak memory: the export holds a page, never the
// result). Goals: a page < 50 ms; the export's memory does not grow with the rows.
// Run by hand: build/bin/bench_report_export (PostgreSQL through PHARMA_TEST_PG*).
#include "BenchAccountSet.h"
#include "PeakMemory.h"
#include "report/PagedResult.h"
#include "ui/ExcelExport.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000000;

struct Stock : BenchDatabase {
    explicit Stock(db::Kind kind) : BenchDatabase(kind)
    {
        ok = ok && BuildAccountSetTables(conn);
        if (!ok)
            return;
        db::Transaction t(conn);
        // Three departments, a quantity of seven values (ties), a unique medicine per row.
        db::exec(conn, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
                       "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL, KCJE, CBJJ) "
                       "SELECT '0' || (i % 3 + 1), '01', 'Y' || i, 'P', 'R', i % 7, i * 1.25, 1 FROM n",
                 {{"rows", kRows}});
        t.commit();
        if (kind == db::Kind::PostgreSQL)
            conn.execute("VACUUM ANALYZE KC_KCDTB");
    }
};

PagedQuery stockQuery()
{
    PagedQuery q;
    // (An equality on CKBM, the key's middle column, would make SQLite sort what the index orders.)
    q.select = "SELECT BMBM, CKBM, YPBM, KYSL, KCJE FROM KC_KCDTB WHERE KYSL>=:least";
    q.params = {{"least", 0}};
    // The stock rows' own key order, which its primary key serves.
    q.keys = {db::Name("BMBM"), db::Name("CKBM"), db::Name("YPBM")};
    q.totals = {db::Name("KYSL"), db::Name("KCJE")};
    q.pageSize = 100;
    return q;
}

Stock* stock(benchmark::State& state, db::Kind kind)
{
    Stock& s = bench::shared<Stock>(kind);
    if (!s.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    return &s;
}

void countAndTotals(benchmark::State& state, db::Kind kind)
{
    Stock* s = stock(state, kind);
    if (!s)
        return;
    PagedResult r(s->conn, stockQuery());
    for (auto _ : state) {
        r.Open();
        benchmark::DoNotOptimize(r.count());
    }
}

// which: 0 the first page, 1 each next page in turn (by the last key read), 2 the last page.
void page(benchmark::State& state, db::Kind kind, int which)
{
    Stock* s = stock(state, kind);
    if (!s)
        return;
    PagedResult r(s->conn, stockQuery());
    r.Open();
    for (auto _ : state) {
        if (which == 0 || r.atEnd())
            r.Restart();
        const ResultPage p = which == 2 ? r.ReadLast() : r.ReadNext();
        benchmark::DoNotOptimize(p.rows.size());
    }
}

void exportAll(benchmark::State& state, db::Kind kind)
{
    Stock* s = stock(state, kind);
    if (!s)
        return;
    QTemporaryDir dir;
    PagedResult r(s->conn, stockQuery());
    r.Open();
    const long before = bench::peakKb();
    for (auto _ : state) {
        r.Restart();
        XlsxRows rows;
        rows.titles = {"部门", "仓库", "药品", "数量", "金额"};
        rows.nextBatch = [&r] { return r.ReadNext().rows; };
        ExcelExportOptions options;
        options.Title = "库存";
        QString error;
        if (!WriteRowsToXlsx(rows, options, dir.filePath("stock.xlsx"), error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["peak_MB"] = double(bench::peakKb()) / 1024;
    state.counters["growth_MB"] = double(bench::peakKb() - before) / 1024;
}

}  // namespace

BENCHMARK_CAPTURE(countAndTotals, SQLite, db::Kind::SQLite)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, FirstSQLite, db::Kind::SQLite, 0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, NextSQLite, db::Kind::SQLite, 1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, LastSQLite, db::Kind::SQLite, 2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportAll, SQLite, db::Kind::SQLite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(countAndTotals, PostgreSQL, db::Kind::PostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, FirstPostgreSQL, db::Kind::PostgreSQL, 0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, NextPostgreSQL, db::Kind::PostgreSQL, 1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, LastPostgreSQL, db::Kind::PostgreSQL, 2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportAll, PostgreSQL, db::Kind::PostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
