// The purchase reports on a chain-sized set (bench/StockData.h): each line report over a month as
// its window runs it for the administrator over every department (the order summary, on a set
// without orders, reads an empty month), and a medicine's price history over the year (the hot
// medicine, 1 % of the lines, and an average one). Goals: a report < 1 s, a history < 0.1 s on
// PostgreSQL. Run by hand: build/bin/bench_purchase_reports (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "PeakMemory.h"
#include "PriceAnalysis.h"
#include "PurchaseReports.h"
#include "StockData.h"
#include "session/DMForm.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

TFormDM& administrator(db::Connection& c)
{
    static QTemporaryDir folder;
    static TFormDM dm(folder.path());
    dm.LoginName = QStringLiteral("admin");
    if (!dm.MainConnection.isOpen())
        dm.MainConnection.open(c.params());
    return dm;
}

// The set's medicines sit in 20 categories ("0100" … "0119") that it does not name: the category
// summary joins the code table, so without them it would sum nothing.
void categories(db::Connection& c)
{
    if (db::scalar(c, "select count(*) from BM_YPLB").toInt() > 0)
        return;
    db::Transaction t(c);
    db::Query cat(c, "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values (:bm, :mc, '*', 1, 'T')");
    for (int i = 0; i < 20; ++i) {
        const QString code = QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0'));
        cat.bind("bm", code).bind("mc", QStringLiteral("类别") + code).exec();
    }
    t.commit();
}

void lineReport(benchmark::State& state, db::Kind kind, const report::LineReportDeclaration& (*decl)(),
                const char* grouping)
{
    bench::StockData& d = bench::shared<bench::StockData>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    TFormDM& dm = administrator(d.conn);
    categories(d.conn);
    const report::LineReportDeclaration& r = decl();
    const report::LineGrouping* g = grouping ? r.grouping(QString::fromUtf8(grouping)) : nullptr;
    report::ReportScope scope;
    scope.from = QDate(bench::StockData::Year(), 6, 1);
    scope.to = QDate(bench::StockData::Year(), 6, 30);
    int rows = 0;
    for (auto _ : state) {
        ResultTable out(dm.MainConnection);
        out.AddColumns(r.columnsFor(g));
        report::RunLineReport(dm, r, g, scope, QStringLiteral("%"), out);
        rows = out.count();
    }
    state.counters["rows"] = rows;
    state.counters["lines"] = double(d.lines);
    state.counters["peakMB"] = double(bench::peakKb()) / 1024.0;
    state.counters["load"] = bench::Alternating::loadAverage();
}

void priceHistory(benchmark::State& state, db::Kind kind, const QString& medicine)
{
    bench::StockData& d = bench::shared<bench::StockData>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return;
    }
    TFormDM& dm = administrator(d.conn);
    int rows = 0;
    for (auto _ : state) {
        ResultTable out(dm.MainConnection);
        out.AddColumns(purchasing::PriceHistoryColumns());
        purchasing::ReadPriceHistory(dm, medicine, QString(), false, QDate(bench::StockData::Year(), 1, 1),
                                     QDate(bench::StockData::Year(), 12, 31), out);
        benchmark::DoNotOptimize(purchasing::AvailableStock(dm, medicine));
        rows = out.count();
    }
    state.counters["rows"] = rows;
    state.counters["lines"] = double(d.lines);
}

#define REPORT_BENCH(name, kind, decl, grouping)                                                  \
    void BM_Purchase##name(benchmark::State& s) { lineReport(s, kind, decl, grouping); }          \
    BENCHMARK(BM_Purchase##name)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)
#define HISTORY_BENCH(name, kind, medicine)                                                       \
    void BM_PriceHistory##name(benchmark::State& s) { priceHistory(s, kind, medicine); }          \
    BENCHMARK(BM_PriceHistory##name)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

using namespace purchasing;

REPORT_BENCH(OrderSummaryPostgreSQL, db::Kind::PostgreSQL, OrderSummaryReport, "日期");
REPORT_BENCH(SummaryByDayPostgreSQL, db::Kind::PostgreSQL, PurchaseSummaryReport, "日期");
REPORT_BENCH(SummaryByDepartmentPostgreSQL, db::Kind::PostgreSQL, PurchaseSummaryReport, "部门");
REPORT_BENCH(SummaryByCategoryPostgreSQL, db::Kind::PostgreSQL, PurchaseSummaryReport, "类别");
REPORT_BENCH(DetailPostgreSQL, db::Kind::PostgreSQL, PurchaseDetailReport, nullptr);
HISTORY_BENCH(HotPostgreSQL, db::Kind::PostgreSQL, bench::StockData::HotMedicine());
HISTORY_BENCH(AveragePostgreSQL, db::Kind::PostgreSQL, bench::StockData::AverageMedicine());
REPORT_BENCH(SummaryByDaySQLite, db::Kind::SQLite, PurchaseSummaryReport, "日期");
REPORT_BENCH(DetailSQLite, db::Kind::SQLite, PurchaseDetailReport, nullptr);
HISTORY_BENCH(HotSQLite, db::Kind::SQLite, bench::StockData::HotMedicine());

}  // namespace
