// The journals, the transfer reports and the borrowing reports on a chain-sized set
// (bench/StockData.h ChainSalesData, three years), as their windows run them for the administrator over every department:
// a journal's first page and its footers for a month, each transfer report for a month, each
// borrowing report (over a million borrowing lines, added to the set the first time,
// with every transfer marked received).
// Goals: each < 1 s on PostgreSQL. Run by hand: build/bin/bench_line_lists
// (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "BorrowingReports.h"
#include "Journals.h"
#include "PeakMemory.h"
#include "StockData.h"
#include "TransferReports.h"
#include "session/DMForm.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The reports take a TFormDM and query through its MainConnection, not through the connection the
// set is prepared on. Being static, the one object serves all benchmarks of the process, so its
// construction is paid once, before a timed loop.
TFormDM& administrator(db::Connection& c)
{
    // Declared before dm because statics are destroyed in reverse order: the folder whose path dm
    // was given is removed only after dm is gone.
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    if (!dm.MainConnection.isOpen())
        dm.MainConnection.open(c.params());
    return dm;
}

// The journals join the medicines' categories, which the set does not name.
void categories(db::Connection& c)
{
    // data() calls this before every benchmark run, so a table that already has categories is left
    // alone and the codes are not inserted twice.
    if (db::scalar(c, "select count(*) from BM_YPLB").toInt() > 0)
        return;
    db::Transaction t(c);
    db::Query cat(c, "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values (:bm, :mc, '*', 1, 'T')");
    // The codes run from 0100 to 0119: i = 7 is padded to two digits and gives 0107, named 类别0107.
    for (int i = 0; i < 20; ++i) {
        const QString code = QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0'));
        cat.bind("bm", code).bind("mc", QStringLiteral("类别") + code).exec();
    }
    // The timed queries go through another connection, which sees these rows only once they are
    // committed.
    t.commit();
}

// Prepares the set before any timing. On nullptr the state is already marked as skipped, so a
// caller must return without entering its loop.
bench::StockData* data(benchmark::State& state, db::Kind kind)
{
    bench::StockData& d = bench::shared<bench::ChainSalesData>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    categories(d.conn);
    // Borrowing documents: a million lines on the chain-sized set (14.5 million lines).
    d.fillBorrowing(d.lines * 2 / 29);
    // Transfers in count only the received ones.
    d.markTransfersReceived();
    return &d;
}

// Called after the timed loop, so gathering these figures does not count. lines is the size of the
// whole set, while rows is what the last iteration read.
void counters(benchmark::State& state, const bench::StockData& d, int rows)
{
    state.counters["rows"] = rows;
    state.counters["lines"] = double(d.lines);
    state.counters["peakMB"] = double(bench::peakKb()) / 1024.0;
    state.counters["load"] = bench::Alternating::loadAverage();
}

const QDate june1(bench::StockData::Year(), 6, 1), june30(bench::StockData::Year(), 6, 30);

// Query building, opening, the first page and the JE total are all timed. The result is made anew
// in each iteration, so none reads on from the page before.
void journal(benchmark::State& state, db::Kind kind, journals::Flow flow)
{
    bench::StockData* d = data(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    journals::JournalFilters f;
    f.from = june1;
    f.to = june30;
    int rows = 0;
    for (auto _ : state) {
        PagedResult result(dm.MainConnection, journals::JournalQuery(dm, flow, f));
        result.Open();
        rows = int(result.ReadNext().rows.size());
        // The total is handed to DoNotOptimize since nothing else uses it.
        benchmark::DoNotOptimize(result.total(QStringLiteral("JE")));
    }
    counters(state, *d, rows);
}

// Unlike the journal, this reads the complete summary into a table, so rows counts the whole
// report.
void transferSummary(benchmark::State& state, db::Kind kind, transfers::Side side)
{
    bench::StockData* d = data(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    transfers::TransferFilters f;
    f.from = june1;
    f.to = june30;
    int rows = 0;
    for (auto _ : state) {
        // A new table per iteration keeps rows and columns from piling up over the iterations.
        ResultTable out(dm.MainConnection);
        out.AddColumns(transfers::SummaryColumns(false));
        transfers::ReadTransferSummary(dm, side, f, out);
        rows = out.count();
    }
    counters(state, *d, rows);
}

// Times the opening and the first ReadNext only; rows is therefore the size of that first batch,
// not the month's number of lines.
void transferDetail(benchmark::State& state, db::Kind kind, transfers::Side side)
{
    bench::StockData* d = data(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    transfers::TransferFilters f;
    f.from = june1;
    f.to = june30;
    int rows = 0;
    for (auto _ : state) {
        PagedResult result(dm.MainConnection, transfers::TransferDetailQuery(dm, side, f));
        result.Open();
        rows = int(result.ReadNext().rows.size());
    }
    counters(state, *d, rows);
}

// decl is a function returning the declaration. Its columns and the run come from the same
// declaration, so the table has the columns the report is declared with.
void borrowing(benchmark::State& state, db::Kind kind, const report::LineReportDeclaration& (*decl)())
{
    bench::StockData* d = data(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    report::ReportScope scope;
    scope.from = june1;
    scope.to = june30;
    int rows = 0;
    for (auto _ : state) {
        ResultTable out(dm.MainConnection);
        out.AddColumns(decl().columns);
        report::RunLineReport(dm, decl(), nullptr, scope, QStringLiteral("%"), out);
        rows = out.count();
    }
    counters(state, *d, rows);
}

// The call is pasted into a function whose parameter is s, so it must name the state s. Its commas
// are harmless inside its own parentheses. Real time is used because a database server works in
// another process, whose time this one's CPU clock misses. The closing semicolon comes from the
// place of use.
#define LIST_BENCH(name, call)                                                                    \
    void BM_##name(benchmark::State& s) { call; }                                                 \
    BENCHMARK(BM_##name)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

LIST_BENCH(PurchaseJournalPostgreSQL, journal(s, db::Kind::PostgreSQL, journals::Flow::Purchase));
LIST_BENCH(SalesJournalPostgreSQL, journal(s, db::Kind::PostgreSQL, journals::Flow::Sales));
LIST_BENCH(TransfersOutSummaryPostgreSQL, transferSummary(s, db::Kind::PostgreSQL, transfers::Side::Out));
LIST_BENCH(TransfersInSummaryPostgreSQL, transferSummary(s, db::Kind::PostgreSQL, transfers::Side::In));
LIST_BENCH(TransfersOutDetailPostgreSQL, transferDetail(s, db::Kind::PostgreSQL, transfers::Side::Out));
LIST_BENCH(TransfersInDetailPostgreSQL, transferDetail(s, db::Kind::PostgreSQL, transfers::Side::In));
// The report function is passed without calling it; borrowing() calls it inside the loop.
LIST_BENCH(BorrowedInPostgreSQL, borrowing(s, db::Kind::PostgreSQL, reports::BorrowedInReport));
LIST_BENCH(LentOutPostgreSQL, borrowing(s, db::Kind::PostgreSQL, reports::LentOutReport));
LIST_BENCH(SalesJournalSQLite, journal(s, db::Kind::SQLite, journals::Flow::Sales));
LIST_BENCH(TransfersOutSummarySQLite, transferSummary(s, db::Kind::SQLite, transfers::Side::Out));
LIST_BENCH(LentOutSQLite, borrowing(s, db::Kind::SQLite, reports::LentOutReport));

}  // namespace
