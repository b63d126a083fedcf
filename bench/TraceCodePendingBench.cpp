// The trace-code upload's pending list on a chain-sized set (bench/StockData.h) with one trace code
// per line of every uploaded kind (about 9 million JG_JGDTB rows of 10 million lines, both legs of
// each transfer): the count and the first page for a month, of every kind ("全部") and of the sales
// alone, for the administrator over every department. Goal: < 1 s each.
// Run by hand: build/bin/bench_trace_code_pending (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "PeakMemory.h"
#include "StockData.h"
#include "TraceCodePending.h"

#include "db/Db.h"
#include "report/PagedResult.h"
#include "session/DMForm.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The stock data with the trace codes the upload reads, added once per run (a kept database keeps them).
bench::StockData& traceData(db::Kind kind)
{
    bench::StockData& d = bench::shared<bench::StockData>(kind);
    static bool added[2] = {};
    bool& done = added[kind == db::Kind::SQLite ? 0 : 1];
    if (done || !d.ok)
        return d;
    done = true;
    if (db::scalar(d.conn, "select count(*) from JG_JGDTB").toLongLong() > 0)
        return d;
    const char* const kinds[][2] = {{"RKD", "RKD_MX"}, {"THD", "THD_MX"}, {"XSD", "XSD_MX"},
                                    {"XTD", "XTD_MX"}, {"DCD", "DBD_MX"}, {"DRD", "DBD_MX"}};
    for (const auto& k : kinds) {
        db::Transaction t(d.conn);
        d.conn.execute(QStringLiteral("insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) "
                                      "select '%1', ID, 'u', ID || '-' || NB, NB from %2")
                           .arg(QLatin1String(k[0]), QLatin1String(k[1])));
        t.commit();
    }
    d.conn.execute(QStringLiteral("ANALYZE"));
    return d;
}

TFormDM& administrator(db::Connection& c)
{
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    dm.MainConnection.open(c.params());
    return dm;
}

void firstPage(benchmark::State& state, db::Kind kind, const char* billKind)
{
    bench::StockData& d = traceData(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    TFormDM& dm = administrator(d.conn);
    gsp::TraceCodePendingScope scope;
    scope.from = QDate(bench::StockData::Year(), 6, 1);
    scope.to = QDate(bench::StockData::Year(), 6, 30);
    scope.kind = QString::fromLatin1(billKind);
    int count = 0, shown = 0;
    for (auto _ : state) {
        PagedResult result(dm.MainConnection, gsp::TraceCodePendingQuery(dm, scope));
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

#define PENDING_BENCH(name, kind, billKind)                                                  \
    void BM_Pending##name(benchmark::State& s) { firstPage(s, kind, billKind); }             \
    BENCHMARK(BM_Pending##name)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

PENDING_BENCH(AllMonthSQLite, db::Kind::SQLite, "all");
PENDING_BENCH(SalesMonthSQLite, db::Kind::SQLite, "XSD");
PENDING_BENCH(AllMonthPostgreSQL, db::Kind::PostgreSQL, "all");
PENDING_BENCH(SalesMonthPostgreSQL, db::Kind::PostgreSQL, "XSD");

}  // namespace
