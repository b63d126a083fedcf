// The stock analysis and the two stock alarms on the chain-sized set of bench/StockData.h: the
// analysis of a range from March to the year's end over every department (the opening folded from
// January, every medicine's row and the total: the whole computation the display filters and
// totals need), of one department and warehouse, and of a range ending today (the stock rows
// beside); the near-expiry alarm (each medicine's own days, and a typed 365) and the stock-level
// alarm over every department (each read whole, as the window holds them). Goals: the analysis
// < 10 s whole, each alarm < 1 s. Run by hand: build/bin/bench_stock_analysis (PostgreSQL through
// PHARMA_TEST_PG*; PHARMA_BENCH_LINES sets the number of lines).
#include "StockData.h"
#include "Kc002Form.h"
#include "Kc003Form.h"
#include "StockAnalysis.h"
#include "session/DMForm.h"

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

// The administrator's data module: every department counts.
TFormDM& rights()
{
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    return dm;
}

void analysis(benchmark::State& state, db::Kind kind, const QString& dept, const QString& warehouse, bool today)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    reports::StockAnalysisRequest r;
    r.from = QDate(bench::StockData::Year(), 3, 1);
    r.to = QDate(bench::StockData::Year(), 12, 31);
    r.department = dept;
    r.warehouse = warehouse;
    r.today = today ? r.to : QDate(2000, 1, 1);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = std::size_t(reports::AnalyseStock(d->conn, rights(), r).rows.size());
    state.counters["rows"] = double(rows);
}

void expiry(benchmark::State& state, db::Kind kind, std::optional<int> limit)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    reports::ExpiryAlarmRequest r;
    r.dayLimit = limit;
    int rows = 0;
    for (auto _ : state) {
        const SqlFilter f = reports::ExpiryAlarmQuery(rights(), d->conn.dialect(), r);
        db::Query q(d->conn, f.sql);
        f.bindTo(q);
        q.exec();
        rows = 0;
        while (q.next())
            ++rows;
    }
    state.counters["rows"] = rows;
}

void level(benchmark::State& state, db::Kind kind, bool upper)
{
    bench::StockData* d = open(state, kind);
    if (!d)
        return;
    reports::LevelAlarmRequest r;
    r.upper = upper;
    std::size_t rows = 0;
    for (auto _ : state)
        rows = std::size_t(reports::LevelAlarm(d->conn, rights(), r).size());
    state.counters["rows"] = double(rows);
}

#define ANALYSIS(kindName, kind)                                                                                     \
    void BM_Analysis##kindName(benchmark::State& s) { analysis(s, kind, "%", "%", false); }                         \
    void BM_AnalysisToday##kindName(benchmark::State& s) { analysis(s, kind, "%", "%", true); }                     \
    void BM_AnalysisDepartment##kindName(benchmark::State& s) { analysis(s, kind, "13", "131", false); }           \
    void BM_ExpiryOwnDays##kindName(benchmark::State& s) { expiry(s, kind, std::nullopt); }                         \
    void BM_Expiry365##kindName(benchmark::State& s) { expiry(s, kind, 365); }                                      \
    void BM_LevelLower##kindName(benchmark::State& s) { level(s, kind, false); }                                    \
    void BM_LevelUpper##kindName(benchmark::State& s) { level(s, kind, true); }                                     \
    BENCHMARK(BM_Analysis##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);                   \
    BENCHMARK(BM_AnalysisToday##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);              \
    BENCHMARK(BM_AnalysisDepartment##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);         \
    BENCHMARK(BM_ExpiryOwnDays##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);              \
    BENCHMARK(BM_Expiry365##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);                  \
    BENCHMARK(BM_LevelLower##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);                 \
    BENCHMARK(BM_LevelUpper##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)

ANALYSIS(SQLite, db::Kind::SQLite);
ANALYSIS(PostgreSQL, db::Kind::PostgreSQL);

}  // namespace
