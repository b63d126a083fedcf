// The stock detail and the stock movement report on each kind over the chain-sized set of
// bench/StockData.h (100,000 medicines, 50 departments, the stock rows of 10 million document
// lines on PostgreSQL, 1 million on SQLite). The detail is timed as the window shows it: the
// footers over every row of the run, keeping none, then the first page with its amounts; over
// every department with the default display type, and one department with its warehouse. The
// movement report is timed whole (its first page is shown only once every kind is summed), by
// quantity and by amount, over March to the year's end and over one department.
// Goals: a detail page with its footers < 1 s; the movement report < 10 s whole.
// Run by hand: build/bin/bench_stock_detail (PostgreSQL through PHARMA_TEST_PG*;
// PHARMA_BENCH_LINES sets the number of lines).
#include "StockData.h"
#include "StockDetail.h"
#include "StockMovements.h"
#include "report/PagedResult.h"
#include "report/ResultTable.h"
#include "session/DMForm.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace reports;

namespace {

using StockSet = bench::StockData;

StockSet* setFor(benchmark::State& state, db::Kind kind)
{
    StockSet& set = bench::shared<StockSet>(kind);
    if (set.ok)
        return &set;
    state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
    return nullptr;
}

// The administrator's data module: every department counts.
TFormDM& administrator()
{
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    return dm;
}

void detail(benchmark::State& state, db::Kind kind, const QString& dept, const QString& warehouse)
{
    StockSet* set = setFor(state, kind);
    if (!set)
        return;
    StockDetailRights rights;
    StockDetailRequest request;
    request.deptCode = dept;
    request.warehouseCode = warehouse;
    ResultTable table(set->conn);
    table.AddColumns(StockDetailColumns());
    int count = 0;
    for (auto _ : state) {
        PagedQuery query = StockDetailQuery(set->conn, rights, request);
        const StockSummaryTotals totals = SumStockDetail(set->conn, rights, query);
        benchmark::DoNotOptimize(StockDetailFooters(totals, 2));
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

void movements(benchmark::State& state, db::Kind kind, const QString& dept, MovementSumMode mode)
{
    StockSet* set = setFor(state, kind);
    if (!set)
        return;
    StockMovementRequest r;
    r.from = QDate(StockSet::Year(), 3, 1);
    r.to = QDate(StockSet::Year(), 12, 31);
    r.department = dept;
    r.mode = mode;
    std::size_t rows = 0;
    for (auto _ : state)
        rows = std::size_t(ReportStockMovements(set->conn, administrator(), r).rows.size());
    state.counters["rows"] = double(rows);
}

#define DETAIL(kindName, kind)                                                                                        \
    void BM_DetailAllDepartments##kindName(benchmark::State& s) { detail(s, kind, "%", "%"); }                     \
    void BM_DetailDepartmentWarehouse##kindName(benchmark::State& s) { detail(s, kind, "13", "131"); }             \
    void BM_MovementsByQuantity##kindName(benchmark::State& s) { movements(s, kind, "%", MovementSumMode::Quantity); } \
    void BM_MovementsByAmount##kindName(benchmark::State& s) { movements(s, kind, "%", MovementSumMode::Amount); }  \
    void BM_MovementsDepartment##kindName(benchmark::State& s) { movements(s, kind, "13", MovementSumMode::Quantity); } \
    BENCHMARK(BM_DetailAllDepartments##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_DetailDepartmentWarehouse##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_MovementsByQuantity##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2); \
    BENCHMARK(BM_MovementsByAmount##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2); \
    BENCHMARK(BM_MovementsDepartment##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2)

DETAIL(SQLite, db::Kind::SQLite);
DETAIL(PostgreSQL, db::Kind::PostgreSQL);

}  // namespace
