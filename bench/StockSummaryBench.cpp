// The stock summary on each kind over 20,000 medicines in 50 categories, stocked in 10 departments
// with 3 batches each (600,000 stock rows on PostgreSQL, a quarter of the medicines on SQLite):
// every department with display type 1 (the window's default), a category, one department with
// its warehouse, display type 0, and the purge of empty rows when none is empty. The summary reads
// its whole result (one row per medicine) with its values and footers. Goal: < 2 s each.
// Run by hand: build/bin/bench_stock_summary (PostgreSQL through PHARMA_TEST_PG*).
#include "AccountSetBuilder.h"
#include "BenchDatabase.h"
#include "StockSummary.h"
#include "report/ResultTable.h"

#include <benchmark/benchmark.h>

using namespace reports;

namespace {

constexpr int kDepartments = 10;
constexpr int kBatches = 3;

struct StockSet : BenchDatabase {
    explicit StockSet(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        AccountSetBuilder b(conn, Catalogue::builtIn(), [](const QString&) { return false; });
        if (!b.CreateSystemTables())
            return;
        const int medicines = kind == db::Kind::PostgreSQL ? 20000 : 5000;
        db::Transaction t(conn);
        db::Query dept(conn, "INSERT INTO BM_BM (BM, MC, FL, CC, LX, QY_FLAG) VALUES (:bm, :bm, '*', 0, '自营', 'T')");
        for (int d = 0; d < kDepartments; ++d)
            dept.bind("bm", QStringLiteral("%1").arg(10 + d)).exec();
        db::Query med(conn, "INSERT INTO BM_YP (BM, LB, MC, JP, PFJ, LSJ, HYJ, QY_FLAG) "
                            "VALUES (:bm, :lb, :mc, :jp, :pfj, :lsj, :hyj, 'T')");
        db::Query stock(conn, "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, ZT) "
                              "VALUES (:bm, :ck, :yp, :ph, '', :sl, :kysl, :je, 0)");
        for (int i = 0; i < medicines; ++i) {
            const QString lb = QString::number(10 + i % 50);
            const QString code = lb + QString::number(100000 + i);
            med.bind("bm", code)
                .bind("lb", lb)
                .bind("mc", QStringLiteral("药品%1").arg(i))
                .bind("jp", QStringLiteral("YP%1").arg(i))
                .bind("pfj", 1.2 + i % 90)
                .bind("lsj", 1.5 + i % 100)
                .bind("hyj", 1.4 + i % 95)
                .exec();
            for (int d = 0; d < kDepartments; ++d)
                for (int p = 0; p < kBatches; ++p) {
                    const double sl = (i + d + p) % 7 == 0 ? 0 : 1 + (i + p) % 40;
                    stock.bind("bm", QString::number(10 + d))
                        .bind("ck", QString::number(10 + d) + "01")
                        .bind("yp", code)
                        .bind("ph", QStringLiteral("P%1").arg(p))
                        .bind("sl", sl)
                        .bind("kysl", sl)
                        .bind("je", sl * 1.1 + 0.01)
                        .exec();
                }
        }
        t.commit();
        if (kind == db::Kind::PostgreSQL)
            conn.execute("VACUUM ANALYZE");
        ok = true;
    }
};

void summary(benchmark::State& state, db::Kind kind, const StockSummaryRequest& request)
{
    StockSet& set = bench::shared<StockSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    StockSummaryRights rights;
    ResultTable table(set.conn);
    table.AddColumns(StockSummaryColumns());
    for (auto _ : state) {
        ReadStockSummary(set.conn, rights, request, table);
        const StockSummaryTotals totals = SumStockSummary(table.rows());
        benchmark::DoNotOptimize(StockSummaryFooters(totals, 2));
    }
    state.counters["rows"] = table.count();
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
    StockSet& set = bench::shared<StockSet>(kind);
    if (!set.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    for (auto _ : state) {
        // Every row holds a value, so each run judges them all and deletes nothing.
        db::Transaction t(set.conn);
        benchmark::DoNotOptimize(PurgeEmptyStockRows(set.conn, {}));
        t.commit();
    }
}

#define SUMMARY(kindName, kind)                                                                                      \
    void BM_AllDepartments##kindName(benchmark::State& s) { summary(s, kind, request("%", "%", 1, "%")); }          \
    void BM_Category##kindName(benchmark::State& s) { summary(s, kind, request("%", "%", 1, "37")); }               \
    void BM_DepartmentWarehouse##kindName(benchmark::State& s) { summary(s, kind, request("13", "1301", 1, "%")); } \
    void BM_AllMedicines##kindName(benchmark::State& s) { summary(s, kind, request("%", "%", 0, "%")); }            \
    void BM_Purge##kindName(benchmark::State& s) { purge(s, kind); }                                                \
    BENCHMARK(BM_AllDepartments##kindName)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_Category##kindName)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);       \
    BENCHMARK(BM_DepartmentWarehouse##kindName)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_AllMedicines##kindName)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);   \
    BENCHMARK(BM_Purge##kindName)->Unit(benchmark::kMillisecond)->Iterations(3)

SUMMARY(SQLite, db::Kind::SQLite);
SUMMARY(PostgreSQL, db::Kind::PostgreSQL);

}  // namespace
