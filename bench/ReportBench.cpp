// A table report of 10,000 lines (about 240 A4 pages): laying out the pages, and laying out and
// writing the PDF. Run by hand: build/bin/bench_report.
#include "PeakMemory.h"
#include "print/ReportEngine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using report::Band;
using report::BandKind;
using report::ReportObject;

// The rectangle starts at y 0 and is 6 high, the same height band() gives its band, so a cell
// fills its band from top to bottom.
ReportObject cell(double x, double w, const QString& text, int decimals = -1)
{
    ReportObject o;
    o.rect = QRectF(x, 0, w, 6);
    o.text = text;
    o.frame = report::FrameAll;
    o.decimals = decimals;
    return o;
}

Band band(BandKind kind, const QList<ReportObject>& objects)
{
    Band b;
    b.kind = kind;
    b.height = 6;
    b.objects = objects;
    return b;
}

// The five columns share x and width between header and data band: 15 + 85 + 30 + 30 + 30 = 190,
// the width of the one-cell bands. Change a column in both bands or the frames no longer line up.
report::ReportTemplate table()
{
    report::ReportTemplate t;
    t.bands << band(BandKind::PageHeader, {cell(0, 190, "单号：[SQL_ZB.\"DJBH\"]  第[PAGE#]页 共[TOTALPAGES#]页")});
    t.bands << band(BandKind::ColumnHeader, {cell(0, 15, "行号"), cell(15, 85, "品名"), cell(100, 30, "数量"),
                                             cell(130, 30, "单价"), cell(160, 30, "金额")});
    Band lines = band(BandKind::MasterData, {cell(0, 15, "[LINE#]"), cell(15, 85, "[SQL_MX.\"YPMC\"]"),
                                             cell(100, 30, "[SQL_MX.\"SL\"]", 2), cell(130, 30, "[SQL_MX.\"DJ\"]", 2),
                                             cell(160, 30, "[SQL_MX.\"HJ\"]", 2)});
    lines.dataset = "SQL_MX";
    lines.stretch = true;
    // Index 1 is the medicine name, the second cell in the list above; reordering the cells moves
    // the wrapping to another column.
    lines.objects[1].wrap = true;
    t.bands << lines;
    t.bands << band(BandKind::PageFooter, {cell(0, 190, "本页小计：[SUM(SQL_MX.\"HJ\")]", 2)});
    t.bands << band(BandKind::Summary, {cell(0, 190, "合计：[SUM(SQL_MX.\"HJ\")]", 2)});
    return t;
}

// The dataset names and column names given here have to match the bracketed fields in table().
report::ReportEngine engine()
{
    report::ReportEngine e(table());
    report::Dataset rows{{"YPMC", "SL", "DJ", "HJ"}, {}};
    // Quantities run from 1 to 7 and the amount is quantity times 12.5: row 9 has 9 % 7 + 1 = 3
    // and 37.5.
    for (int i = 0; i < 10000; ++i)
        rows.rows << QVariantList{QString("阿莫西林胶囊 0.25g×24粒 第%1号").arg(i), i % 7 + 1, 12.5, (i % 7 + 1) * 12.5};
    e.SetDataset("SQL_MX", rows);
    e.SetDataset("SQL_ZB", report::Dataset{{"DJBH"}, {{"XSD2405060001"}}});
    return e;
}

void BM_Prepare(benchmark::State& state)
{
    // Built before the loop, so filling the 10,000 rows is not timed.
    auto e = engine();
    for (auto _ : state) {
        e.Prepare();
        benchmark::DoNotOptimize(e.pageCount());
    }
    state.counters["pages"] = e.pageCount();
    state.counters["peak_kB"] = double(bench::peakKb());
}

void BM_PrepareAndPdf(benchmark::State& state)
{
    // Each iteration writes the same file name, and the folder goes with its contents when the
    // function returns.
    QTemporaryDir dir;
    auto e = engine();
    for (auto _ : state) {
        e.Prepare();
        e.SavePdf(dir.filePath("report.pdf"));
    }
    state.counters["pages"] = e.pageCount();
    state.counters["peak_kB"] = double(bench::peakKb());
}

// The iteration count is fixed, so the library does not search for one by running the report more
// often.
BENCHMARK(BM_Prepare)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrepareAndPdf)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
