// The sales reports on the chain-sized set (bench/StockData.h ChainSalesData: 10 million sales
// lines over three years, the last one measured):
// the summary by day and the detail over a month, for the administrator over every department, and
// one supplier's analysis over the year (the set's medicines spread over 100 suppliers on
// BM_YP.GHSBM). Goals: each < 1 s on PostgreSQL. Run by hand: build/bin/bench_sales_reports
// (PostgreSQL through PHARMA_TEST_PG*).
#include "Alternating.h"
#include "PeakMemory.h"
#include "StockData.h"
#include "SalesReports.h"
#include "SupplierSales.h"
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

// The set's documents name the partner W01, and its medicines no supplier: the reports join the
// customer, and the analysis reads one supplier's medicines.
void partners(db::Connection& c)
{
    if (db::scalar(c, "select count(*) from BM_WLDW where BM='W01'").toInt() == 0)
        db::exec(c, "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG) values ('W01', '往来单位', 1, 'T')");
    // The medicines' codes are eight digits: the last two pick one of 100 suppliers.
    if (db::scalar(c, "select count(*) from BM_YP where GHSBM is not null and GHSBM<>''").toInt() == 0)
        db::exec(c, "update BM_YP set GHSBM='G' || substr(BM, 7, 2)");
}

bench::StockData* prepared(benchmark::State& state, db::Kind kind)
{
    bench::StockData& d = bench::shared<bench::ChainSalesData>(kind);
    if (!d.ok) {
        state.SkipWithError("no PostgreSQL server (PHARMA_TEST_PGPORT)");
        return nullptr;
    }
    partners(d.conn);
    return &d;
}

void lineReport(benchmark::State& state, db::Kind kind, const report::LineReportDeclaration& (*decl)(),
                const char* grouping)
{
    bench::StockData* d = prepared(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    const report::LineReportDeclaration& r = decl();
    const report::LineGrouping* g = grouping ? r.grouping(QString::fromUtf8(grouping)) : nullptr;
    report::ReportScope scope;
    scope.from = QDate(bench::StockData::Year(), 6, 1);
    scope.to = QDate(bench::StockData::Year(), 6, 30);
    int rows = 0;
    for (auto _ : state) {
        ResultTable out(dm.MainConnection);
        out.AddColumns(r.columnsFor(g));
        report::RunLineReport(dm, r, g, scope, report::LineReportFilters{}, out);
        rows = out.count();
    }
    state.counters["rows"] = rows;
    state.counters["lines"] = double(d->lines);
    state.counters["peakMB"] = double(bench::peakKb()) / 1024.0;
    state.counters["load"] = bench::Alternating::loadAverage();
}

void supplier(benchmark::State& state, db::Kind kind)
{
    bench::StockData* d = prepared(state, kind);
    if (!d)
        return;
    TFormDM& dm = administrator(d->conn);
    sales::SupplierSalesRequest r;
    r.scope.from = QDate(bench::StockData::Year(), 1, 1);
    r.scope.to = QDate(bench::StockData::Year(), 12, 31);
    r.supplier = QStringLiteral("G07");
    int rows = 0;
    for (auto _ : state) {
        ResultTable out(dm.MainConnection);
        out.AddColumns(sales::SupplierSalesColumns());
        sales::ReadSupplierSales(dm, r, out);
        rows = out.count();
    }
    state.counters["rows"] = rows;
    state.counters["lines"] = double(d->lines);
}

#define REPORT_BENCH(name, kind, decl, grouping)                                                  \
    void BM_Sales##name(benchmark::State& s) { lineReport(s, kind, decl, grouping); }             \
    BENCHMARK(BM_Sales##name)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)
#define SUPPLIER_BENCH(name, kind)                                                                \
    void BM_SupplierSales##name(benchmark::State& s) { supplier(s, kind); }                       \
    BENCHMARK(BM_SupplierSales##name)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

using namespace sales;

REPORT_BENCH(SummaryByDayPostgreSQL, db::Kind::PostgreSQL, SalesSummaryReport, "日期");
REPORT_BENCH(DetailPostgreSQL, db::Kind::PostgreSQL, SalesDetailReport, nullptr);
SUPPLIER_BENCH(PostgreSQL, db::Kind::PostgreSQL);
REPORT_BENCH(SummaryByDaySQLite, db::Kind::SQLite, SalesSummaryReport, "日期");
REPORT_BENCH(DetailSQLite, db::Kind::SQLite, SalesDetailReport, nullptr);
SUPPLIER_BENCH(SQLite, db::Kind::SQLite);

}  // namespace
