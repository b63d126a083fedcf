/*
 * Checks the printed form of a data grid, from the choice of its columns to the finished PDF. The
 * fixture fills a grid from a small database; the grid's columns become a template and a dataset,
 * and the report engine writes both into a PDF. Some tests look at the template's geometry
 * directly, while others read the PDF back with pdfinfo and pdftotext, which must therefore be
 * installed. The wide-list test brings its own model and columns instead of the grid's.
 */
#include "db/RowSet.h"
#include "print/PreviewForm.h"
#include "print/TablePrint.h"
#include "ui/DataGrid.h"
#include "DocumentRows.h"
#include "Modal.h"
#include "PdfText.h"
#include "TestDatabase.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// 120 stock lines in a grid: code, name, a hidden cost, an amount with two places.
class TablePrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rows = std::make_unique<RowSet>(database.conn());
        // Row i costs 1.5 × i and amounts to 2.5 × i, so the first amount prints as 2.50 and that
        // of row 120 as 300.00. Amounts with a half end in 2.50 or 7.50, so the text 1.50 could
        // come only from the hidden cost.
        QList<QVariantList> values;
        for (int i = 1; i <= 120; ++i)
            values << QVariantList{QString("Y%1").arg(i, 3, 10, QChar('0')), QString("品名%1").arg(i), 1.5 * i, 2.5 * i};
        testkit::FillRows(*rows, {{"BM", "varchar"}, {"MC", "varchar"}, {"JJ", "numeric"}, {"JE", "numeric"}}, values);
        model = std::make_unique<RowSetModel>(*rows);
        grid = std::make_unique<DataGrid>();
        grid->setModel(model.get());
        auto& columns = grid->columns();
        columns[0].title = "编码";
        columns[0].width = 60;
        columns[1].title = "药品|名称";
        columns[1].width = 180;
        columns[2].title = "进价";
        columns[2].visible = false;
        columns[3].title = "金额";
        columns[3].width = 60;
        columns[3].decimals = 2;
        grid->applyColumns();
        grid->resize(800, 400);
    }
    QString pdf(const TablePrintOptions& options)
    {
        // Template and dataset must be built from the same column list, so that headings, places
        // and values agree. The counter gives a new file name per call, which lets a test hold
        // several PDFs at once.
        report::ReportEngine engine(TablePrintTemplate(options, TablePrintColumns(*grid)));
        engine.SetDataset("DATA", TablePrintDataset(*model, TablePrintColumns(*grid)));
        const QString path = dir.filePath(QString("t%1.pdf").arg(++files));
        engine.SavePdf(path);
        return path;
    }

    // The order of these members matters: they are destroyed from the bottom up, so the grid goes
    // before its model, the model before its rows, and the rows before the database.
    testkit::TestDatabase database{db::Kind::SQLite};
    std::unique_ptr<RowSet> rows;
    std::unique_ptr<RowSetModel> model;
    std::unique_ptr<DataGrid> grid;
    QTemporaryDir dir;
    int files = 0;
};

}  // namespace

TEST_F(TablePrintTest, TheGridsVisibleColumnsFillThePageWidth)
{
    const QList<TablePrintColumn> columns = TablePrintColumns(*grid);
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[0].caption, "编码");
    EXPECT_EQ(columns[1].caption, "药品 名称");
    EXPECT_EQ(columns[2].caption, "金额");
    EXPECT_TRUE(columns[2].number);
    EXPECT_FALSE(columns[0].number);
    EXPECT_EQ(columns[2].decimals, 2);

    TablePrintOptions options;
    options.Title = "库存表";
    const report::ReportTemplate t = TablePrintTemplate(options, columns);
    EXPECT_EQ(t.page.paper, "A4");
    const report::Band* data = nullptr;
    for (const auto& b : t.bands)
        if (b.kind == report::BandKind::MasterData)
            data = &b;
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->objects.size(), 3);
    EXPECT_EQ(t.page.margins, QMarginsF(10, 10, 10, 10));
    EXPECT_FALSE(t.page.landscape) << "the columns fit across A4";
    // A4 is 210 mm wide, and two margins of 10 mm leave 190. The grid's widths of 60, 180 and 60
    // pixels add up to 300, so the columns become 38, 114 and 38 mm, measured from the left
    // margin.
    EXPECT_NEAR(data->objects.last().rect.right(), 190, 0.01) << "widths fitted to the paper inside its margins";
    EXPECT_NEAR(data->objects[1].rect.width() / data->objects[0].rect.width(), 3, 0.01) << "in the grid's proportions";
    // Only the horizontal flag is tested, because an alignment may also carry a vertical one.
    EXPECT_TRUE(data->objects[2].alignment & Qt::AlignRight);
    EXPECT_TRUE(data->objects[0].alignment & Qt::AlignLeft);

    EXPECT_EQ(TablePrintFooter(""), "第[PAGE#]页");
    EXPECT_EQ(TablePrintFooter("制表日期：2026-12-26"), "制表日期：2026-12-26    第[PAGE#]页");
}

TEST_F(TablePrintTest, PagesRepeatTheColumnHeaderAndNumberThemselves)
{
    TablePrintOptions options;
    options.Title = "库存表";
    options.PageHeader = "一店";
    options.FooterText = "制表日期：2026-12-26";
    const QString path = pdf(options);
    const QStringList pages = testkit::PdfPageTexts(path);
    ASSERT_GE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains("金额")) << "page " << p + 1;
        // The blanks between date and page number are matched loosely, since text taken out of a
        // PDF need not keep their count. Page numbers start at 1, the loop at 0.
        const QRegularExpression footer(QString("制表日期：2026-12-26\\s+第%1页").arg(p + 1));
        EXPECT_TRUE(pages[p].contains(footer)) << pages[p].toStdString();
    }
    EXPECT_TRUE(pages[0].contains("库存表"));
    EXPECT_TRUE(pages[0].contains("一店"));
    // The blank after the name is needed: without it, 品名10 would also satisfy the check.
    EXPECT_TRUE(pages[0].contains("品名1 "));
    EXPECT_TRUE(pages[0].contains("2.50"));
    EXPECT_FALSE(pages.join("").contains("1.50")) << "the hidden cost is not printed";
    EXPECT_TRUE(pages.last().contains("300.00"));
    EXPECT_TRUE(testkit::RunTool("pdfinfo", {path}).contains("(A4)"));
}

TEST_F(TablePrintTest, PaperCodesAndLandscape)
{
    TablePrintOptions a3;
    a3.PaperSize = 8;
    TablePrintOptions landscape;
    landscape.Orientation = 1;
    const QString portraitA4 = pdf(TablePrintOptions{});
    const QString a3File = pdf(a3);
    const QString landscapeFile = pdf(landscape);
    EXPECT_TRUE(testkit::RunTool("pdfinfo", {a3File}).contains("(A3)"));
    const QString info = testkit::RunTool("pdfinfo", {landscapeFile});
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
    static const QRegularExpression size("Page size:\\s+([\\d.]+) x ([\\d.]+)");
    const auto m = size.match(info);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble()) << "landscape";
    // The same 120 lines are printed each time, so the page count follows from the paper's height:
    // 420 mm for A3, 297 for A4 upright and 210 for A4 across.
    EXPECT_LT(testkit::PdfPageCount(a3File), testkit::PdfPageCount(portraitA4)) << "more lines on a longer page";
    EXPECT_GT(testkit::PdfPageCount(landscapeFile), testkit::PdfPageCount(portraitA4)) << "fewer on a wide one";
}

TEST_F(TablePrintTest, ThePreviewShowsTheTable)
{
    int pages = 0;
    // The handler has to be set before the preview opens, because the print call returns only when
    // the modal window closes. Rejecting the window ends it, after the page count has been taken
    // out.
    testkit::onNextModal([&](QWidget* w) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(w);
        ASSERT_NE(preview, nullptr);
        pages = preview->model().pageCount();
        preview->reject();
    });
    TablePrintOptions options;
    options.Title = "库存表";
    PrintPreviewDataSet(nullptr, options, *grid);
    EXPECT_GE(pages, 2);
}

// The table keeps off the paper's edges, where printers cannot print: the first column is whole.
TEST_F(TablePrintTest, TheTableKeepsItsMargins)
{
    TablePrintOptions options;
    options.Title = "库存表";
    const QString boxes = testkit::RunTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf(options), "-"});
    static const QRegularExpression word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)")re");
    double left = 1e9, top = 1e9, right = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        left = std::min(left, m.captured(1).toDouble());
        top = std::min(top, m.captured(2).toDouble());
        right = std::max(right, m.captured(3).toDouble());
    }
    // The boxes are given in points, 72 to the inch: the 10 mm margin is about 28.35 points, and
    // the right limit of 200 mm about 566.9.
    const double mm = 72 / 25.4;
    EXPECT_GE(left, 10 * mm) << boxes.left(600).toStdString();
    EXPECT_GE(top, 10 * mm);
    EXPECT_LE(right, 200 * mm);
}

// A list with many columns is not squeezed onto the page: it goes across the paper and, still too
// wide, is drawn smaller, so every caption and value is whole.
TEST_F(TablePrintTest, AWideListGoesAcrossThePaperAndEveryCaptionIsWhole)
{
    QStandardItemModel wide(3, 40);
    QList<TablePrintColumn> columns;
    for (int c = 0; c < 40; ++c) {
        for (int r = 0; r < 3; ++r)
            wide.setItem(r, c, new QStandardItem(QString("V%1x%2").arg(c + 1).arg(r + 1)));
        TablePrintColumn col;
        col.column = c;
        col.caption = QString("栏目%1").arg(c + 1);
        col.width = 80;
        columns << col;
    }
    TablePrintOptions options;
    options.Title = "宽表";
    const report::ReportTemplate t = TablePrintTemplate(options, columns);
    EXPECT_TRUE(t.page.landscape) << "40 columns of 80 pixels are wider than A4 upright";
    report::ReportEngine engine(t);
    engine.SetDataset("DATA", TablePrintDataset(wide, columns));
    const QString path = dir.filePath("wide.pdf");
    engine.SavePdf(path);
    const QString text = testkit::PdfPageTexts(path).join('\n');
    for (int c = 1; c <= 40; ++c) {
        // The caption must stand as a whole word. Otherwise 栏目1 would be found inside 栏目10, and
        // the check would pass although column 1 had lost its caption.
        EXPECT_TRUE(QRegularExpression(QString("(^|\\s)栏目%1(\\s|$)").arg(c)).match(text).hasMatch()) << c;
        EXPECT_TRUE(QRegularExpression(QString("(^|\\s)V%1x3(\\s|$)").arg(c)).match(text).hasMatch()) << c;
    }
    const QString info = testkit::RunTool("pdfinfo", {path});
    static const QRegularExpression size("Page size:\\s+([\\d.]+) x ([\\d.]+)");
    const auto m = size.match(info);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble()) << "landscape";

    // A table that fits upright stays so, and one asked for across stays across.
    options.Orientation = 1;
    // The grid's three columns fit upright, as an earlier test shows, so here only the requested
    // orientation can turn the page.
    EXPECT_TRUE(TablePrintTemplate(options, TablePrintColumns(*grid)).page.landscape);
}
