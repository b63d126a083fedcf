// The stock summary on each kind over the chain-sized set of bench/StockData.h (100,000 medicines,
// 50 departments, the stock rows of 10 million document lines on PostgreSQL, 1 million on SQLite):
// every department with display type 1 (the window's default), a category, one department with
// its warehouse, display type 0, and the purge of empty rows (rolled back, so every run judges the
// same rows). A summary is timed as the window shows it: the footers over the whole result keeping
// no row (one aggregate on PostgreSQL, one pass on SQLite), then the first page of the paged result
// with its values; the rest is read only as the grid scrolls (a page alone: the eleventh).
// Goal: < 2 s each. Run by hand: build/bin/bench_stock_summary (PostgreSQL through
// PHARMA_TEST_PG*; PHARMA_BENCH_LINES sets the number of lines).
#include "StockData.h"
#include "StockSummary.h"
#include "report/PagedResult.h"
#include "report/ResultTable.h"

#include <benchmark/benchmark.h>

using namespace reports;

namespace {

using StockSet = bench::StockData;

// The shared set of the kind, or nullptr (the run skipped) without a server.
StockSet* setFor(benchmark::State& state, db::Kind kind)
{
    StockSet& set = bench::shared<StockSet>(kind);
    if (set.ok)
        return &set;
    state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
    return nullptr;
}

void summary(benchmark::State& state, db::Kind kind, const StockSummaryRequest& request)
{
    StockSet* set = setFor(state, kind);
    if (!set)
        return;
    StockSummaryRights rights;
    ResultTable table(set->conn);
    table.AddColumns(StockSummaryColumns());
    int count = 0;
    for (auto _ : state) {
        const StockSummaryTotals totals = SumStockSummary(set->conn, rights, request);
        PagedQuery query = StockSummaryQuery(set->conn, rights, request);
        benchmark::DoNotOptimize(StockSummaryFooters(totals, 2));
        query.knownCount = totals.count;
        PagedResult result(set->conn, query);
        result.Open();
        table.Clear();
        const ResultPage page = result.ReadNext();
        table.AppendRows(page.fields, page.rows);
        count = totals.count;
    }
    state.counters["rows"] = count;
    state.counters["page"] = table.count();
}

// A page alone, as the grid reads it while scrolling: the page after the first ten.
void page(benchmark::State& state, db::Kind kind, const StockSummaryRequest& request)
{
    StockSet* set = setFor(state, kind);
    if (!set)
        return;
    StockSummaryRights rights;
    PagedQuery query = StockSummaryQuery(set->conn, rights, request);
    query.knownCount = 1000000;  // large: read by pages
    PagedResult result(set->conn, query);
    result.Open();
    for (int i = 0; i < 10; ++i)
        result.ReadNext();
    const PagedResult tenth = result;
    std::size_t rows = 0;
    for (auto _ : state) {
        PagedResult r = tenth;
        rows = r.ReadNext().rows.size();
    }
    state.counters["page"] = double(rows);
}

StockSummaryRequest request(const QString& dept, const QString& warehouse, int type, const QString& category)
{
    StockSummaryRequest r;
    r.deptCode = dept;
    r.warehouseCode = warehouse;
    r.displayType = type;
    r.categoryCode = category;
    return r;
}

void purge(benchmark::State& state, db::Kind kind)
{
    StockSet* set = setFor(state, kind);
    if (!set)
        return;
    for (auto _ : state) {
        // Rolled back: each run judges the same rows.
        db::Transaction t(set->conn);
        benchmark::DoNotOptimize(PurgeEmptyStockRows(set->conn, {}));
    }
}

#define SUMMARY(kindName, kind)                                                                                      \
    void BM_AllDepartments##kindName(benchmark::State& s) { summary(s, kind, request("%", "%", 1, "%")); }          \
    void BM_Category##kindName(benchmark::State& s) { summary(s, kind, request("%", "%", 1, "0107")); }               \
    void BM_DepartmentWarehouse##kindName(benchmark::State& s) { summary(s, kind, request("13", "131", 1, "%")); } \
    void BM_AllMedicines##kindName(benchmark::State& s) { summary(s, kind, request("%", "%", 0, "%")); }            \
    void BM_Purge##kindName(benchmark::State& s) { purge(s, kind); }                                                \
    void BM_EleventhPage##kindName(benchmark::State& s) { page(s, kind, request("%", "%", 1, "%")); }               \
    BENCHMARK(BM_EleventhPage##kindName)->UseRealTime()->Unit(benchmark::kMillisecond);                                             \
    BENCHMARK(BM_AllDepartments##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_Category##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);       \
    BENCHMARK(BM_DepartmentWarehouse##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_AllMedicines##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);   \
    BENCHMARK(BM_Purge##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)

SUMMARY(SQLite, db::Kind::SQLite);
SUMMARY(PostgreSQL, db::Kind::PostgreSQL);

}  // namespace
