// The medicine window's list over 100,000 medicines, on each kind: pages of 100 — the first with
// its count, the next and the last from the first by key, page 500 from the start with its count,
// a category's first page and a "全部" search page with their counts — and the whole list without
// paging (time and peak memory), as read and as the window shows it (with the margin rate it
// computes for every row). Goals: < 20 ms a page; the whole list < 1 s, < 150 MB.
// The whole list is read in a process of its own (the program runs itself on the database made
// here), so that its peak is the list's alone: the database built and the benchmarks run before
// it in this process do not count.
// Run by hand: build/bin/bench_medicine_list (PostgreSQL through PHARMA_TEST_PG*).
#include "catalogue/AccountSetBuilder.h"
#include "BenchDatabase.h"
#include "MedicineFields.h"
#include "MedicineForm.h"
#include "PeakMemory.h"
#include "lists/ListPaging.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace masterdata;

namespace {

struct Medicines : BenchDatabase {
    explicit Medicines(db::Kind kind) : BenchDatabase(kind)
    {
        if (!ok)
            return;
        ok = false;
        AccountSetBuilder b(conn, Catalogue::builtIn(), [](const QString&) { return false; });
        if (!b.CreateSystemTables())
            return;
        b.CopyCatalogue();
        db::Transaction t(conn);
        db::Query cat(conn, "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES (:bm, :mc, '*', 0, 'T')");
        for (int c = 10; c < 60; ++c)
            cat.bind("bm", QString::number(c)).bind("mc", QStringLiteral("类别%1").arg(c)).exec();
        db::Query ins(conn, "INSERT INTO BM_YP (BM, LB, MC, TYMC, GG, JP, LSJ, QY_FLAG) "
                            "VALUES (:bm, :lb, :mc, :ty, :gg, :jp, :lsj, 'T')");
        for (int i = 0; i < 100000; ++i) {
            const QString lb = QString::number(10 + i % 50);
            ins.bind("bm", lb + QString::number(100000 + i))
                .bind("lb", lb)
                .bind("mc", QStringLiteral("药品%1").arg(i))
                .bind("ty", QStringLiteral("通用名%1").arg(i % 977))
                .bind("gg", "10mg*24")
                .bind("jp", QStringLiteral("YP%1").arg(i))
                .bind("lsj", 1.5 + i % 100)
                .exec();
        }
        t.commit();
        // As a live server's autovacuum leaves it.
        if (kind == db::Kind::PostgreSQL)
            conn.execute("VACUUM ANALYZE BM_YP");
        ok = true;
    }
};

CodeTableHooks hooksFor(db::Connection& c)
{
    CodeTableHooks h;
    h.nodeCondition = [&c](const QString& node) { return MedicineNodeCondition(c.dialect(), node); };
    h.condition = [] { return SqlFilter{QStringLiteral("QY_FLAG='T' AND (BJ IS NULL OR BJ<>'*')"), {}}; };
    return h;
}

// from: the page shown before each measured read (0: a fresh open of the node, counted).
void page(benchmark::State& state, db::Kind kind, const QString& node, int from, int pageNo, const QString& search = {})
{
    Medicines& m = bench::shared<Medicines>(kind);
    if (!m.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    CodeTable t(m.conn, MedicineDescription(), hooksFor(m.conn));
    t.setPageSize(100);
    if (!search.isEmpty())
        t.setSearch(BuildDrugFilter(m.conn.dialect(), QStringLiteral("全部"), search));
    t.selectNode(node);
    const int target = pageNo < 0 ? t.pageCount() : pageNo;
    for (auto _ : state) {
        if (from == 0) {
            t.selectNode(node);  // the page with its count
        } else {
            state.PauseTiming();
            t.goToPage(from);
            state.ResumeTiming();
            t.goToPage(target);
        }
        benchmark::DoNotOptimize(t.rows().count());
    }
    state.counters["rows"] = t.rows().count();
    state.counters["records"] = t.recordCount();
}

// The whole list without paging; shown: with the margin rate the medicine window adds to it (a
// column computed for every row, never stored).
int readWholeList(db::Connection& c, bool shown)
{
    CodeTableDescription d = MedicineDescription();
    if (shown)
        d.displayColumns.append({QStringLiteral("MLL"), [](const RowSet& rows, int row) {
                                     return MarginRate(rows.value(row, QStringLiteral("LSJ")), rows.value(row, QStringLiteral("JJ")));
                                 }, {}});
    CodeTable t(c, d, hooksFor(c));
    t.setPageSize(0);
    t.selectNode("%");
    return t.rows().count();
}

// The child's side: the list read once on the database its parent names.
void wholeListAlone(benchmark::State& state, bool shown)
{
    db::Connection c;
    c.open(bench::childParams());
    const long baseKb = bench::peakKb();
    int rows = 0;
    double ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rows = readWholeList(c, shown);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms = seconds * 1e3;
    }
    bench::printAlone(rows, ms, baseKb);
}

void wholeListAloneRead(benchmark::State& state) { wholeListAlone(state, false); }
void wholeListAloneShown(benchmark::State& state) { wholeListAlone(state, true); }
[[maybe_unused]] const bool aloneRegistered = bench::registerAlone("WholeListAlone", wholeListAloneRead) &&
                                              bench::registerAlone("WholeListShownAlone", wholeListAloneShown);

void whole(benchmark::State& state, db::Kind kind, bool shown)
{
    Medicines& m = bench::shared<Medicines>(kind);
    if (!m.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    long peak = 0, base = 0, anon = 0, file = 0;
    int rows = 0;
    for (auto _ : state) {
        const bench::AloneRun run = bench::runAlone(shown ? "WholeListShownAlone" : "WholeListAlone", m.conn.params());
        if (!run.ok) {
            state.SkipWithError(run.error.toUtf8().constData());
            return;
        }
        state.SetIterationTime(run.ms / 1e3);
        peak = std::max(peak, run.peakKb);
        base = std::max(base, run.baseKb);
        anon = std::max(anon, run.anonKb);
        file = std::max(file, run.fileKb);
        rows = run.rows;
    }
    state.counters["rows"] = rows;
    state.counters["peak_kB"] = double(peak);
    state.counters["base_kB"] = double(base);
    state.counters["end_anon_kB"] = double(anon);
    state.counters["end_file_kB"] = double(file);
}

#define PAGES(kindName, kind)                                                                                   \
    void BM_FirstPageCounted##kindName(benchmark::State& s) { page(s, kind, "%", 0, 1); }                      \
    void BM_NextPage##kindName(benchmark::State& s) { page(s, kind, "%", 1, 2); }                              \
    void BM_LastPage##kindName(benchmark::State& s) { page(s, kind, "%", 1, -1); }                             \
    void BM_FarPageCounted##kindName(benchmark::State& s) { page(s, kind, "%", 1, 500); }                      \
    void BM_CategoryPageCounted##kindName(benchmark::State& s) { page(s, kind, "37", 0, 1); }                  \
    void BM_SearchAllPageCounted##kindName(benchmark::State& s) { page(s, kind, "%", 0, 1, QStringLiteral("通用名12")); } \
    void BM_WholeList##kindName(benchmark::State& s) { whole(s, kind, false); }                                \
    void BM_WholeListShown##kindName(benchmark::State& s) { whole(s, kind, true); }                            \
    BENCHMARK(BM_FirstPageCounted##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_NextPage##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);         \
    BENCHMARK(BM_LastPage##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);         \
    BENCHMARK(BM_FarPageCounted##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);   \
    BENCHMARK(BM_CategoryPageCounted##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_SearchAllPageCounted##kindName)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_WholeList##kindName)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);                \
    BENCHMARK(BM_WholeListShown##kindName)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)

PAGES(SQLite, db::Kind::SQLite);
PAGES(PostgreSQL, db::Kind::PostgreSQL);

}  // namespace
