// The 万达 sales upload's grouping ("JX003": the approved sales by day and medicine) of one
// month on the chain-sized set (bench/StockData.h, 10 million lines on PostgreSQL), read into the
// row set the upload walks. Goal: < 2 s on PostgreSQL (index XSD_ZB(SH, RQ)). Run by hand:
// build/bin/bench_wonders_sales_grouping (PostgreSQL through PHARMA_TEST_PG*; a kept set through
// PHARMA_BENCH_PGDB is only read).
#include "Alternating.h"
#include "PeakMemory.h"
#include "StockData.h"
#include "YB_WondersForm.h"
#include "db/RowSet.h"

#include <benchmark/benchmark.h>

namespace {

void grouping(benchmark::State& state, db::Kind kind)
{
    bench::StockData& d = bench::shared<bench::StockData>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        RowSet groups(d.conn);
        TFormYB_Wonders::OpenSalesGroups(groups, QDate(bench::StockData::Year(), 6, 1),
                                         QDate(bench::StockData::Year(), 6, 30));
        rows = groups.count();
    }
    state.counters["groups"] = rows;
    state.counters["lines"] = double(d.lines);
    state.counters["peakMB"] = double(bench::peakKb()) / 1024.0;
    state.counters["load"] = bench::Alternating::loadAverage();
}

void BM_WondersSalesGroupingPostgreSQL(benchmark::State& s) { grouping(s, db::Kind::PostgreSQL); }
BENCHMARK(BM_WondersSalesGroupingPostgreSQL)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
