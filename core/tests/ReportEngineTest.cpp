/*
 * Lays out and prints small report templates with made-up rows, then checks where lines, sums,
 * pictures and page breaks land. The helpers at the top build a template from bands and objects
 * and the datasets that fill it. A test adjusts the template before it builds an engine from it,
 * then supplies datasets or a variable callback and reads the result. The result is read either
 * from the engine's prepared pages, whose items carry text, bytes and a position in millimetres,
 * or from a PDF in the fixture's temporary directory, taken apart again by command-line tools.
 * Page items are read only after Prepare, while tests that look just at the PDF go straight to
 * pdf().
 */
#include "docs/AmountInWords.h"
#include "print/ReportEngine.h"
#include "PdfText.h"
#include "print/ShippedFormats.h"
#include "print/TemplateStore.h"
#include "db/RowSet.h"
#include "TestDatabase.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>

using report::Band;
using report::BandKind;
using report::Dataset;
using report::ReportEngine;
using report::ReportObject;
using report::ReportTemplate;

namespace {

// The object starts at the top of its band and is 6 mm high, which fills a band of one text line.
// With decimals left at -1 no places are forced: a count prints as 10, where decimals 2 would give
// 10.00.
ReportObject text(double x, double w, const QString& t, int decimals = -1)
{
    ReportObject o;
    o.rect = QRectF(x, 0, w, 6);
    o.text = t;
    o.decimals = decimals;
    return o;
}

// Sets just kind, height and objects. Dataset, grouping, columns and stretch keep their defaults
// until the caller assigns them on the returned band.
Band band(BandKind kind, double height, const QList<ReportObject>& objects)
{
    Band b;
    b.kind = kind;
    b.height = height;
    b.objects = objects;
    return b;
}

// A document: a header row, numbered lines of 1.5 × n, page subtotals, a summary.
ReportTemplate document(int rowsPerPage)
{
    // Tests reach into this template by band index: 0 page header, 1 column header, 2 lines, 3
    // page footer, 4 summary. A band added or moved here shifts the indexes and insert positions
    // they use.
    ReportTemplate t;
    t.datasets = {"SQL_ZB", "SQL_MX"};
    t.bands << band(BandKind::PageHeader, 8, {text(0, 150, "单号：[SQL_ZB.\"DJBH\"] 第[PAGE#]页 共[TOTALPAGES#]页")});
    t.bands << band(BandKind::ColumnHeader, 6, {text(0, 20, "行"), text(20, 60, "品名"), text(80, 30, "金额")});
    Band lines = band(BandKind::MasterData, 6,
                      {text(0, 20, "L[LINE#]"), text(20, 60, "[SQL_MX.\"YPMC\"]"), text(80, 30, "[SQL_MX.\"HJ\"]", 2)});
    lines.stretch = true;
    lines.dataset = "SQL_MX";
    // 0 sets no limit, so the page breaks where the next line no longer fits.
    lines.rowsPerPage = rowsPerPage;
    // Object 1 is the name cell. Wrapping alone does not make the line higher; it takes the band's
    // stretch as well.
    lines.objects[1].wrap = true;
    t.bands << lines;
    // The same SUM expression stands in the summary below. The band it is printed in decides its
    // range: the page's lines here, the whole report there.
    t.bands << band(BandKind::PageFooter, 8, {text(0, 100, "本页小计：[SUM(SQL_MX.\"HJ\")]", 2)});
    // The count keeps the default decimals so that it reads 共10行. [DXJE] names no dataset, so it
    // shows where a bare name is looked up.
    t.bands << band(BandKind::Summary, 8,
                    {text(0, 50, "合计：[SUM(SQL_MX.\"HJ\")]", 2), text(50, 30, "共[COUNT(SQL_MX.\"HJ\")]行"),
                     text(100, 80, "大写：[DXJE]")});
    return t;
}

// Row i is worth 1.5 × i, so n rows sum to 1.5 × n(n+1)/2; 10 rows give 82.50. Groups are assigned
// by position, and a row beyond the end of the list gets an empty LB.
Dataset lines(int n, const QStringList& groups = {})
{
    Dataset d{{"YPMC", "HJ", "LB"}, {}};
    for (int i = 1; i <= n; ++i)
        d.rows << QVariantList{QString("药品%1").arg(i), 1.5 * i, groups.value(i - 1)};
    return d;
}

// The DXJE text names its own source, so a test can tell whether the dataset or the caller's
// callback supplied the printed value.
Dataset header()
{
    return Dataset{{"DJBH", "DXJE"}, {{"XSD001", "数据集里的大写"}}};
}

// GoogleTest builds a new fixture for each test, so the directory and the file counter start
// afresh and no test sees another's PDFs.
class ReportEngineTest : public ::testing::Test {
protected:
    // The lines and the header of a document (dataset names are matched without case).
    static void supply(ReportEngine& engine, Dataset rows)
    {
        engine.SetDataset("SQL_MX", std::move(rows));
        engine.SetDataset("sql_zb", header());
    }
    // Writes the report to a new file and returns its path. Several tests call it without Prepare
    // and still expect finished pages.
    QString pdf(ReportEngine& engine, int copies = 1)
    {
        // The counter goes up before it is used, giving r1.pdf, r2.pdf and so on, so a second PDF
        // in the same test does not overwrite the first.
        const QString path = dir.filePath(QString("r%1.pdf").arg(++files));
        engine.SavePdf(path, copies);
        return path;
    }
    static QString run(const QString& program, const QStringList& args) { return testkit::RunTool(program, args); }
    static QStringList pageTexts(const QString& path) { return testkit::PdfPageTexts(path); }
    static int pageCount(const QString& path) { return testkit::PdfPageCount(path); }

    // QTemporaryDir deletes the directory and its contents when the fixture is destroyed, so the
    // paths handed out by pdf() are good only within the test.
    QTemporaryDir dir;
    int files = 0;
};

}  // namespace

TEST_F(ReportEngineTest, LinesRunOverPagesWithSubtotalsAndPageNumbers)
{
    // Seven rows a page split the ten lines into 7 and 3.
    ReportEngine engine(document(7));
    supply(engine, lines(10));
    engine.Prepare();
    ASSERT_EQ(engine.pageCount(), 2);
    const QString path = pdf(engine);
    EXPECT_EQ(pageCount(path), 2);
    const auto pages = pageTexts(path);
    ASSERT_EQ(pages.size(), 2);

    EXPECT_TRUE(pages[0].contains("单号：XSD001 第1页 共2页")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("单号：XSD001 第2页 共2页")) << pages[1].toStdString();
    EXPECT_EQ(pages[1].count("品名"), 1) << "the column header is on every page";
    // The blank after the number matters: without it a search for L1 would also match L10.
    EXPECT_TRUE(pages[0].contains("L7 ") && !pages[0].contains("L8 ")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("L8 ") && pages[1].contains("L10 ")) << pages[1].toStdString();
    EXPECT_TRUE(pages[0].contains("本页小计：42.00")) << "1.5 × (1+…+7)";
    EXPECT_TRUE(pages[1].contains("本页小计：40.50")) << "1.5 × (8+9+10)";
    EXPECT_FALSE(pages[0].contains("合计：")) << "the summary comes after the last line";
    EXPECT_TRUE(pages[1].contains("合计：82.50") && pages[1].contains("共10行")) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains("大写：数据集里的大写")) << "a bare name is found in the header dataset";

    // The caller's rows per page win over the template's; copies repeat the whole run.
    engine.SetRowsPerPage(4);
    // The new limit is laid out by a second Prepare on the same engine, which keeps its datasets.
    // Ten lines at 4 a page make pages of 4, 4 and 2.
    engine.Prepare();
    EXPECT_EQ(engine.pageCount(), 3);
    const QString copies = pdf(engine, 2);
    EXPECT_EQ(pageCount(copies), 6);
    const auto pages3 = pageTexts(copies);
    ASSERT_EQ(pages3.size(), 6);
    EXPECT_TRUE(pages3[2].contains("本页小计：28.50") && pages3[2].contains("第3页 共3页")) << pages3[2].toStdString();
    EXPECT_TRUE(pages3[3].contains("第1页 共3页")) << "the second copy starts again";
}

TEST_F(ReportEngineTest, LinesThatDoNotFitGoOnTheNextPage)
{
    // With no row limit, height alone breaks the pages: 100 lines go 42, 42 and 16, and the
    // summary still fits below the last 16.
    ReportEngine engine(document(0));
    supply(engine, lines(100));
    engine.Prepare();
    // A4 with 10 mm margins: 277 mm, less 8 + 6 of headers and 8 of footer, at 6 mm a line: 42.
    ASSERT_EQ(engine.pageCount(), 3);
    const auto pages = pageTexts(pdf(engine));
    EXPECT_TRUE(pages[0].contains("L42 ") && !pages[0].contains("L43 ")) << pages[0].toStdString();
    // The sum of 1 to 42 is 42 × 43 / 2 = 903, times 1.5 is 1354.50. A line too many or too few on
    // the page would change it.
    EXPECT_TRUE(pages[0].contains(QString("本页小计：%1").arg(1.5 * 42 * 43 / 2, 0, 'f', 2))) << pages[0].toStdString();
    EXPECT_TRUE(pages[2].contains("合计：7575.00") && pages[2].contains("共100行")) << pages[2].toStdString();
}

TEST_F(ReportEngineTest, GroupsHaveHeadersAndFootersWithTheirOwnSums)
{
    auto t = document(0);
    // Inserting at 2 puts the group header before the lines and moves them to index 3. The group
    // footer then goes in at 4, directly behind the lines and ahead of the page footer.
    t.bands.insert(2, band(BandKind::GroupHeader, 6, {text(0, 80, "类别 [LB]")}));
    t.bands[2].groupBy = "LB";
    t.bands.insert(4, band(BandKind::GroupFooter, 6, {text(0, 60, "[LB]小计：[SUM(SQL_MX.\"HJ\")]", 1),
                                                       text(60, 30, "[COUNT(SQL_MX.\"HJ\")]行")}));
    ReportEngine engine(t);
    supply(engine, lines(5, {"甲", "甲", "甲", "乙", "乙"}));
    const auto pages = pageTexts(pdf(engine));
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    EXPECT_TRUE(p.contains("类别 甲") && p.contains("类别 乙")) << p.toStdString();
    // Group sums start again at each change of LB: 1.5 × (1+2+3) = 9.0, then 1.5 × (4+5) = 13.5.
    // One decimal shows here because the group footer's object asks for 1, not 2.
    EXPECT_TRUE(p.contains("甲小计：9.0") && p.contains("3行")) << p.toStdString();
    EXPECT_TRUE(p.contains("乙小计：13.5") && p.contains("2行")) << p.toStdString();
    EXPECT_TRUE(p.contains("合计：22.5")) << "the summary sums the whole report";
    // The first group's footer has to be printed before the second group's header, not gathered at
    // the end.
    EXPECT_LT(p.indexOf("甲小计"), p.indexOf("类别 乙"));
}

TEST_F(ReportEngineTest, ATitleOnTheFirstPageAndEachGroupOnANewPage)
{
    auto t = document(0);
    t.bands.prepend(band(BandKind::Title, 10, {text(0, 100, "销售单标题")}));
    // The title in front has moved each band up by one, so the group header goes in at 3 to stand
    // just before the lines.
    t.bands.insert(3, band(BandKind::GroupHeader, 6, {text(0, 80, "类别 [LB]")}));
    t.bands[3].groupBy = "LB";
    // Three groups must give three pages, not four: the first group stays on the page the report
    // opened with, under the title, and only the later ones break.
    t.bands[3].startNewPage = true;
    ReportEngine engine(t);
    supply(engine, lines(5, {"甲", "甲", "乙", "丙", "丙"}));
    const auto pages = pageTexts(pdf(engine));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains("销售单标题") && pages[0].contains("类别 甲") && pages[0].contains("L2 ")) << pages[0].toStdString();
    EXPECT_FALSE(pages[1].contains("销售单标题")) << "the title prints once";
    EXPECT_TRUE(pages[1].contains("类别 乙") && pages[1].contains("L3 ") && !pages[1].contains("L4 ")) << pages[1].toStdString();
    EXPECT_TRUE(pages[2].contains("类别 丙") && pages[2].contains("共3页") && pages[2].contains("合计：22.50"))
        << pages[2].toStdString();
}

TEST_F(ReportEngineTest, AWrappedLongNameGrowsItsBand)
{
    auto rows = lines(3);
    const QString longName = "复方甘草口服溶液（特别长的规格说明，一行放不下，需要折到第二行甚至第三行才完整）";
    // Only the second line gets the long name, so the lines around it show the normal height for
    // comparison.
    rows.rows[1][0] = longName;
    // Returns the top edges of the first page's items whose text starts with the marker. With "L"
    // that is the line number cell, one for each line, so the gap between two tops is the height
    // of the upper line's band.
    auto bandTops = [](const ReportEngine& e, const QString& marker) {
        QList<double> tops;
        for (const auto& item : e.pages()[0].items)
            if (item.text.startsWith(marker))
                tops << item.object.rect.top();
        return tops;
    };
    ReportEngine engine(document(0));
    supply(engine, rows);
    engine.Prepare();
    const auto tops = bandTops(engine, "L");
    ASSERT_EQ(tops.size(), 3);
    EXPECT_NEAR(tops[1] - tops[0], 6, 0.01);
    // The third line's top moves down by however much the second band grew. More than 10 mm cannot
    // come from a plain 6 mm band.
    EXPECT_GT(tops[2] - tops[1], 10) << "the second line needs at least two lines of text";
    const auto pages = pageTexts(pdf(engine));
    EXPECT_TRUE(pages[0].contains("复方甘草口服溶液")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("才完整")) << "the end of the name is printed, not cut off";

    // Without stretch the band keeps its height.
    auto fixed = document(0);
    fixed.bands[2].stretch = false;
    ReportEngine same(fixed);
    supply(same, rows);
    same.Prepare();
    const auto fixedTops = bandTops(same, "L");
    EXPECT_NEAR(fixedTops[2] - fixedTops[1], 6, 0.01);
}

// A value of several lines (a category list) grows its band by its lines, as it is painted.
TEST_F(ReportEngineTest, AValuesLineBreaksGrowItsBand)
{
    auto rows = lines(3);
    // The growth has to come from the line breaks in the value, since the names are short and need
    // no wrapping.
    rows.rows[1][0] = QStringLiteral("西药\n中成药\n保健食品");
    ReportEngine engine(document(0));
    supply(engine, rows);
    engine.Prepare();
    QList<double> tops;
    for (const auto& item : engine.pages()[0].items)
        if (item.text.startsWith("L"))
            tops << item.object.rect.top();
    ASSERT_EQ(tops.size(), 3);
    EXPECT_GT(tops[2] - tops[1], 10) << "three short lines need more than one line's height";
    const QString page = pageTexts(pdf(engine)).value(0);
    EXPECT_TRUE(page.contains("保健食品")) << page.toStdString();
}

TEST_F(ReportEngineTest, TheCallersValuesComeFirst)
{
    auto t = document(2);
    // Index 3 is the page footer, so the added text is worked out once for each page. Both names
    // sit in one object, so an unknown one must not spoil the text next to it.
    t.bands[3].objects << text(100, 80, "本页现金：[CurrentXJ][NOSUCH]", 2);
    ReportEngine engine(t);
    supply(engine, lines(3));
    QList<report::VariableRequest> seen;
    // The callback is asked before the datasets. An answer replaces the dataset's value; nullopt
    // passes the name on, which is why 药品1 still prints.
    engine.SetVariables([&](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == "DXJE")
            return QVariant("叁元整");
        // A qualified field arrives exactly as written between the brackets, quotes included.
        // masterRow counts from 0, so 1 is the second line.
        if (r.name == "SQL_MX.\"YPMC\"" && r.masterRow == 1)
            return QVariant("调用方的品名");
        if (r.name == "CurrentXJ") {
            seen << r;
            // Packs both row bounds into one number. Page 1 covers rows 0 to 1: 100 × (0+1) + 1 +
            // 1 = 102. Page 2 holds row 2 alone: 100 × (2+1) + 2 + 1 = 303.
            return QVariant(100.0 * (r.pageFirstRow + 1) + r.pageLastRow + 1);
        }
        return std::nullopt;
    });
    const auto pages = pageTexts(pdf(engine));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("药品1") && pages[0].contains("调用方的品名") && !pages[0].contains("药品2")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("大写：叁元整")) << "beats the header dataset's DXJE";
    EXPECT_TRUE(pages[0].contains("本页现金：102.00")) << "rows 1–2 of page 1; an unknown name prints nothing";
    EXPECT_TRUE(pages[1].contains("本页现金：303.00")) << pages[1].toStdString();
    // One request per page footer and no repeats, so a callback that counts or adds up is not run
    // twice for the same page.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].band, BandKind::PageFooter);
    EXPECT_EQ(seen[1].page, 2);
    // In a page footer masterRow is the page's last line, counted from 0, while page counts from
    // 1.
    EXPECT_EQ(seen[1].masterRow, 2);
}

TEST_F(ReportEngineTest, FormatsZeroAsBlankAndDates)
{
    ReportTemplate t;
    auto money = text(0, 40, "[V]", 2);
    money.zeroBlank = true;
    auto day = text(50, 60, "日期[D]");
    day.dateFormat = "yyyy年M月d日";
    // The bar after the field is literal text. It shows that the number format applies to the
    // field's value and leaves the text around it alone.
    t.bands << band(BandKind::MasterData, 6, {money, day, text(120, 60, "[T.\"S\"]|", 1)});
    t.bands[0].dataset = "T";
    ReportEngine engine(t);
    // The values cover numbers, numeric text, a null date and text that is no number. Text that
    // reads as a number is formatted like one: "3.14159" becomes 3.1 and "12.5" becomes 12.50,
    // while "abc" stays as it is.
    engine.SetDataset("T", Dataset{{"V", "D", "S"}, {{0.0, QDate(2024, 5, 6), "3.14159"}, {"12.5", QVariant(), "abc"}}});
    engine.Prepare();
    QStringList texts;
    for (const auto& item : engine.pages()[0].items)
        texts << item.text;
    // Items come row by row in the order of the band's objects. A zero blanked by zeroBlank still
    // yields an item, with empty text, so the positions in this list do not shift.
    EXPECT_EQ(texts, QStringList({"", "日期2024年5月6日", "3.1|", "12.50", "日期", "abc|"}));
}

TEST_F(ReportEngineTest, ChineseTextIsEmbeddedAndReadBack)
{
    auto t = document(0);
    // Only the page header changes to the second face, in bold; the other texts keep the default
    // font, so both faces must turn up in the PDF.
    t.bands[0].objects[0].font = {"黑体", 14, true};
    ReportEngine engine(t);
    engine.SetDataset("SQL_MX", lines(1));
    engine.SetDataset("SQL_ZB", Dataset{{"DJBH", "DXJE"}, {{"零售单", "壹元伍角"}}});
    const QString path = pdf(engine);
    const auto pages = pageTexts(path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("单号：零售单 第1页 共1页")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("大写：壹元伍角")) << pages[0].toStdString();
    // pdffonts lists the fonts the file uses, which shows the substitutes really chosen and not
    // just the names the template asked for.
    const QString fonts = run("pdffonts", {path});
    EXPECT_TRUE(fonts.contains("WenQuanYiZenHei")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("UMingCN")) << fonts.toStdString();
    EXPECT_TRUE(report::ResolveFont({"宋体", 9, false}).families().contains("AR PL UMing CN"));
    // SimHei is the Latin name of 黑体, and it must lead to the same substitute as the Chinese name.
    EXPECT_TRUE(report::ResolveFont({"SimHei", 9, false}).families().contains("WenQuanYi Zen Hei"));
}

// What a search or a copy of the PDF finds is what was printed: ideographs that look like a Kangxi
// radical (入 ⼊, 日 ⽇, 金 ⾦, 页 ⻚, 门 ⻔ …) read back as themselves, in both faces, bold too.
TEST_F(ReportEngineTest, ChineseTextReadsBackAsThePrintedCharacters)
{
    const QString words = QStringLiteral("采购入库单 日期 金额 第1页 部门 行 角 长 见 地尔硫䓬");
    ReportTemplate t;
    auto song = text(0, 190, words);
    auto hei = text(0, 190, words);
    // Moves the second text below the first inside the 20 mm band, so that the two do not overlap
    // and are read back as separate lines.
    hei.rect.moveTop(8);
    hei.font = {"黑体", 12, true};
    t.bands << band(BandKind::Title, 20, {song, hei});
    ReportEngine engine(t);
    const QStringList pages = pageTexts(pdf(engine));
    ASSERT_EQ(pages.size(), 1);
    // Two matches mean that both faces gave back the full string, character for character.
    EXPECT_EQ(pages[0].count(words), 2) << pages[0].toStdString();
    // The range spans two Unicode blocks, CJK Radicals Supplement (2E80–2EFF) and Kangxi Radicals
    // (2F00–2FDF). ⻚ lies in the first and ⼊ in the second, so both are needed.
    for (const QChar c : pages[0])
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << "a radical read back: "
                                                                      << pages[0].toStdString();
}

TEST_F(ReportEngineTest, PrintsOnAPrinterAndAnImage)
{
    ReportEngine engine(document(7));
    supply(engine, lines(10));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath("printer.pdf");
    printer.setOutputFileName(path);
    engine.PrintTo(printer, 2);
    EXPECT_EQ(pageCount(path), 4);
    EXPECT_TRUE(pageTexts(path).value(3).contains("本页小计：40.50"));
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains("(A4)")) << "A4 as the template says: " << info.toStdString();

    const QImage image = engine.RenderPage(0, 100);
    // A4 at 100 dots per inch: 210 / 25.4 × 100 = 826.8 and 297 / 25.4 × 100 = 1169.3, rounded to
    // whole pixels. The page argument counts from 0.
    EXPECT_EQ(image.size(), QSize(827, 1169));
    int dark = 0;
    // Looking at every second pixel in both directions is enough to tell a page with text from a
    // blank one, at a quarter of the work.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100) << "the page has text on it";
}

TEST_F(ReportEngineTest, DatasetsFromARowSetAndAModel)
{
    testkit::TestDatabase database(db::Kind::SQLite);
    RowSet rows(database.conn());
    RowSet::Column name, amount;
    name.name = "YPMC";
    name.LX = "varchar";
    amount.name = "HJ";
    amount.LX = "numeric";
    amount.XSW = 2;
    rows.AddColumn(name);
    rows.AddColumn(amount);
    for (int i = 0; i < 3; ++i) {
        // Append returns the new row's index, which the two setValue calls need.
        const int r = rows.Append();
        rows.setValue(r, "YPMC", QString("品%1").arg(i));
        rows.setValue(r, "HJ", i * 2.5);
    }
    const auto all = Dataset::FromRowSet(rows);
    EXPECT_EQ(all.columns, QStringList({"YPMC", "HJ"}));
    ASSERT_EQ(all.rows.size(), 3);
    // The column is looked up in lower case although it was added as HJ. Row 2 holds 2 × 2.5 =
    // 5.0.
    EXPECT_EQ(all.value(2, all.columnIndex("hj")).toDouble(), 5.0);
    // With a row index the dataset holds that single row, which then becomes row 0.
    const auto one = Dataset::FromRowSet(rows, 1);
    ASSERT_EQ(one.rows.size(), 1);
    EXPECT_EQ(one.value(0, 0).toString(), "品1");

    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"品名", "隐藏", "金额"});
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QString("%1-%2").arg(r).arg(c)));
    const auto visible = Dataset::FromModel(model, {0, 2});
    EXPECT_EQ(visible.columns, QStringList({"品名", "金额"}));
    // Indexes count within the chosen columns: column 1 of the dataset is column 2 of the model,
    // so row 1 reads "1-2". Without a list, all three columns are taken.
    EXPECT_EQ(visible.value(1, 1).toString(), "1-2");
    EXPECT_EQ(Dataset::FromModel(model).columns.size(), 3);

    // A master dataset the caller did not supply is refused clearly.
    ReportEngine engine(document(0));
    EXPECT_THROW(engine.Prepare(), report::TemplateError);
}

TEST_F(ReportEngineTest, BarcodesAndImagesArePainted)
{
    // Returns a small square of one colour as encoded PNG bytes, the form in which an embedded
    // picture and a dataset column both hold an image here.
    auto png = [](const QColor& colour) {
        QImage square(8, 8, QImage::Format_RGB32);
        square.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        square.save(&buffer, "PNG");
        return bytes;
    };
    auto object = [](report::ObjectKind kind, QRectF rect, const QString& text, const QString& barcode = {}) {
        ReportObject o;
        o.kind = kind;
        o.rect = rect;
        o.text = text;
        o.barcode = barcode;
        return o;
    };
    using report::ObjectKind;
    auto embedded = object(ObjectKind::Image, QRectF(0, 35, 20, 20), {});
    embedded.image = png(Qt::red);
    ReportTemplate t;
    // Barcodes fill the upper part and the pictures start at 35 mm, with gaps between. The pixel
    // checks below rely on these rectangles, so moving an object means moving its sample points
    // too.
    t.bands << band(BandKind::Title, 60,
                    {object(ObjectKind::Barcode, QRectF(0, 0, 60, 25), "[SQL_ZB.\"TM\"]", "EAN13"),
                     object(ObjectKind::Barcode, QRectF(70, 0, 60, 25), "XSD2405060001", "Code128"),
                     object(ObjectKind::Barcode, QRectF(140, 0, 30, 30), "https://example.invalid/药品", "QR"),
                     embedded, object(ObjectKind::Image, QRectF(30, 35, 20, 20), "[SQL_ZB.\"ZP\"]"),
                     object(ObjectKind::Barcode, QRectF(60, 35, 40, 20), "not digits", "EAN13")});
    ReportEngine engine(t);
    // Twelve digits are supplied and the engine adds the thirteenth. Digits in odd places sum to
    // 26 and those in even places to 34; 26 + 3 × 34 = 128, and 2 more reach 130, so the check
    // digit is 2 and the right half reads 567892.
    engine.SetDataset("SQL_ZB", Dataset{{"TM", "ZP"}, {{"690123456789", png(Qt::blue)}}});
    const QString path = pdf(engine);
    const QString text = pageTexts(path).value(0);
    EXPECT_TRUE(text.contains("901234") && text.contains("567892")) << "EAN-13's digits and check digit under the bars: "
                                                                     << text.toStdString();

    // With -singlefile pdftoppm adds no page number, so the picture is named exactly page.png.
    run("pdftoppm", {"-r", "100", "-png", "-singlefile", path, dir.filePath("page")});
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // Takes millimetres as the template has them, adds the 10 mm page margin and converts to
    // pixels at 100 dpi. The point (10, 45) becomes pixel (78, 216). The resolution must match the
    // one given to pdftoppm.
    auto at = [&](double xMm, double yMm) { return page.pixelColor(int((xMm + 10) / 25.4 * 100), int((yMm + 10) / 25.4 * 100)); };
    auto dark = [&](double xMm, double yMm) { return at(xMm, yMm).lightness() < 128; };
    // Counts the changes between dark and light along a horizontal line. A pixel is 0.254 mm wide,
    // so steps of 0.1 mm miss none.
    auto changes = [&](double x0, double x1, double y) {
        int n = 0;
        for (double x = x0; x < x1; x += 0.1)
            n += dark(x, y) != dark(x + 0.1, y);
        return n;
    };
    // Thirty bars have 60 edges. The lower limit leaves room for narrow bars that run together at
    // 100 dpi.
    EXPECT_GE(changes(0, 60, 8), 50) << "EAN-13: 30 bars";
    EXPECT_GE(changes(70, 130, 8), 40) << "Code 128";
    int qrDark = 0, qrAll = 0;
    // Samples the QR code from 1 mm inside its rectangle. The share of dark points must lie
    // between a quarter and three quarters, which rules out both an empty and a solid square.
    for (double x = 141; x < 169; x += 0.5)
        for (double y = 1; y < 29; y += 0.5)
            ++qrAll, qrDark += dark(x, y);
    EXPECT_GT(qrDark, qrAll / 4);
    EXPECT_LT(qrDark, qrAll * 3 / 4);
    // Compares the sum of the three channel differences, which allows small colour shifts from PDF
    // conversion and scaling.
    auto near = [](const QColor& c, const QColor& expected) {
        return std::abs(c.red() - expected.red()) + std::abs(c.green() - expected.green()) + std::abs(c.blue() - expected.blue()) < 16;
    };
    EXPECT_TRUE(near(at(10, 45), Qt::red)) << "embedded image";
    EXPECT_TRUE(near(at(40, 45), Qt::blue)) << "image from a column's bytes";
    // The line runs through the middle of the rectangle of the refused value. The other barcodes
    // on the page still print, so one bad value does not stop the report.
    EXPECT_EQ(changes(60, 100, 45), 0) << "a value EAN-13 cannot carry paints nothing";
}

// A picture the caller supplies by name replaces the template's own; none leaves the template's.
TEST_F(ReportEngineTest, AnImageTakesTheBytesTheCallerNames)
{
    auto image = [](const QString& name, const QByteArray& own) {
        ReportObject o;
        o.kind = report::ObjectKind::Image;
        o.rect = QRectF(0, 0, 20, 20);
        o.text = name;
        o.image = own;
        return o;
    };
    ReportTemplate t;
    // The byte strings are no real pictures. They serve as labels, since the test only reads which
    // bytes each prepared item carries and paints nothing.
    t.bands << band(BandKind::Title, 30,
                    {image("[Picture1]", "own1"), image("[Picture2]", "own2"), image("[Picture3]", {}),
                     image({}, "plain")});
    ReportEngine engine(t);
    engine.SetVariables([](const report::VariableRequest& r) -> std::optional<QVariant> {
        if (r.name == "Picture1")
            return QVariant(QByteArray("given1"));
        // An empty answer is not the same as nullopt, yet it too leaves the template's picture in
        // place: Picture2 shows own2.
        if (r.name == "Picture2")
            return QVariant(QByteArray());
        return std::nullopt;
    });
    engine.Prepare();
    QStringList shown;
    for (const auto& item : engine.pages().value(0).items)
        shown << QString::fromLatin1(item.data);
    // Picture3 has neither an answer nor a picture of its own and ends up empty. The last object
    // names nothing, so its own bytes stay.
    EXPECT_EQ(shown, QStringList({"given1", "own2", "", "plain"}));
}

// Every shipped document template, as laid down in its packed form, prints its title, header,
// lines, page subtotals, totals with the caller's capitals and "第N页 共M页".
TEST_F(ReportEngineTest, ShippedDocumentTemplatesPrintTitleLinesAndPageNumbers)
{
    for (const PrintFormats::ShippedFormat& f : PrintFormats::ShippedDocumentFormats()) {
        // Adds the format's short name to failure messages; the same checks run for many formats
        // and would otherwise look alike.
        SCOPED_TRACE(f.shortName.toStdString());
        if (f.handover || f.money || f.voucher || f.label || f.tag)
            continue;  // no medicine lines: the handover's, the money documents' and the voucher's window tests print
                       // them; the labels' read-back test prints theirs
        ReportEngine engine(
            report::TemplateStore::Unpack(report::TemplateStore::Pack(PrintFormats::DefaultDocumentTemplate(f.fullName))));
        // One dataset serves all the formats below: it has the dosage columns for prescriptions
        // beside the amounts of the others, and each template picks the fields it names.
        Dataset rows{{"YPBM", "YPMC", "YPGG", "JLDW", "SCPH", "SL", "DJ", "JE", "YL", "DW", "YF", "PL", "TS", "ZL"}, {}};
        // The row number and 2.5 times it are the figures added up below. Rows 1 to 3 give 6 and
        // 15.00, rows 4 and 5 give 9 and 22.50, together 15 and 37.50.
        for (int i = 1; i <= 5; ++i)
            rows.rows << QVariantList{QString("YP%1").arg(i), QString("药品%1").arg(i), "10mg", "盒", "B2026", i, 2.5, 2.5 * i,
                                      2, "片", "口服", "tid", 7, i};
        engine.SetDataset("SQL_MX", rows);
        engine.SetDataset("SQL_ZB", Dataset{{"ID", "RQ", "DWMC", "JBRMC", "XM", "CFYS", "ZJE"},
                                            {{"D0001", "2026-12-01", "仁和医药", "张三", "王五", "李医生", 37.5}}});
        // Only the total in words comes from the caller. It is made from 37.5, the same figure as
        // the header's ZJE and the sum of the lines.
        engine.SetVariables([](const report::VariableRequest& r) -> std::optional<QVariant> {
            if (r.name == "DXJE")
                return AmountInWordsTotalLine(37.5);
            return std::nullopt;
        });
        engine.SetRowsPerPage(3);
        const QStringList pages = pageTexts(pdf(engine));
        // A failed ASSERT leaves the whole test, so the formats after it are not checked in that
        // run.
        ASSERT_EQ(pages.size(), 2);
        // A format without a print title of its own is headed by its full name.
        const QString heading = f.printTitle.isEmpty() ? f.fullName : f.printTitle;
        for (int p = 0; p < 2; ++p) {
            EXPECT_TRUE(pages[p].contains(heading)) << pages[p].toStdString();
            EXPECT_TRUE(QRegularExpression(QString("第%1页\\s*共2页").arg(p + 1)).match(pages[p]).hasMatch())
                << pages[p].toStdString();
            EXPECT_TRUE(pages[p].contains("D0001")) << "the header on every page";
        }
        EXPECT_TRUE(pages[0].contains("药品3") && !pages[0].contains("药品4"));
        // Neighbouring cells come back from the PDF with varying space between them, so columns
        // are matched by patterns with \s+ and not by fixed text.
        const auto has = [](const QString& page, const QString& pattern) {
            return QRegularExpression(pattern).match(page).hasMatch();
        };
        // This kind and the next two end in continue, because the subtotal and total checks
        // further down do not apply to them.
        if (f.prescription) {
            // The patient on every page, each medicine's dosage, the staff at the end.
            for (int p = 0; p < 2; ++p)
                EXPECT_TRUE(pages[p].contains(QStringLiteral("姓名：王五"))) << pages[p].toStdString();
            EXPECT_TRUE(has(pages[0], "一次用量\\s+用量单位\\s+用法\\s+频次\\s+天数\\s+总量")) << pages[0].toStdString();
            EXPECT_TRUE(has(pages[0], "药品1\\s+10mg\\s+盒\\s+2\\.0000\\s+片\\s+口服\\s+tid\\s+7\\s+1\\.0000"))
                << pages[0].toStdString();
            // The doctor's name belongs to the end of the report, so it must be missing from page
            // 1 and present on page 2.
            EXPECT_TRUE(pages[1].contains(QStringLiteral("处方医师：李医生")) && !pages[0].contains(QStringLiteral("处方医师")));
            EXPECT_FALSE(pages[1].contains(QStringLiteral("合计"))) << "a prescription has no amounts";
            continue;
        }
        if (f.costDifference) {
            // Each batch's leftover value, no quantities; the document's total at the end.
            EXPECT_TRUE(has(pages[0], "生产批号\\s+有效期至\\s+成本差额")) << pages[0].toStdString();
            EXPECT_TRUE(has(pages[0], "药品1\\s+10mg\\s+盒\\s+B2026\\s+2\\.50")) << pages[0].toStdString();
            EXPECT_FALSE(pages[0].contains(QStringLiteral("数量"))) << pages[0].toStdString();
            EXPECT_TRUE(has(pages[1], "合计：成本差额\\s+37\\.50")) << pages[1].toStdString();
            EXPECT_TRUE(pages[0].contains(QStringLiteral("库管员：张三"))) << pages[0].toStdString();
            continue;
        }
        if (f.pricing) {
            // Each medicine's old and new prices; no quantities, no totals.
            EXPECT_TRUE(has(pages[0], "原零售价\\s+新零售价")) << pages[0].toStdString();
            EXPECT_TRUE(has(pages[0], "药品1\\s+10mg\\s+盒")) << pages[0].toStdString();
            EXPECT_TRUE(pages[0].contains(QStringLiteral("经办人：张三"))) << pages[0].toStdString();
            EXPECT_FALSE(pages[1].contains(QStringLiteral("合计"))) << pages[1].toStdString();
            continue;
        }
        // A price correction's amount is the difference of old and new prices.
        const QString amount = f.correction ? QStringLiteral("差额") : QStringLiteral("金额");
        // Unlike the kinds above, a correction goes on to the common checks, with its own caption
        // for the amount.
        if (f.correction) {
            EXPECT_TRUE(has(pages[0], "原价\\s+现价\\s+差价\\s+差额")) << pages[0].toStdString();
        }
        EXPECT_TRUE(has(pages[0], QString("本页小计：数量\\s+6\\.00\\s+%1\\s+15\\.00").arg(amount)))
            << pages[0].toStdString();
        EXPECT_TRUE(has(pages[1], QString("本页小计：数量\\s+9\\.00\\s+%1\\s+22\\.50").arg(amount)))
            << pages[1].toStdString();
        EXPECT_TRUE(has(pages[1], QString("合计：数量\\s+15\\.00\\s+%1\\s+37\\.50").arg(amount)))
            << pages[1].toStdString();
        if (f.assembly) {
            // No partner and no total of its own: the product heads every page, its components below.
            for (int p = 0; p < 2; ++p)
                EXPECT_TRUE(pages[p].contains(QStringLiteral("组装药品：")) && pages[p].contains(QStringLiteral("组装人：张三")))
                    << pages[p].toStdString();
            continue;
        }
        // The pattern allows one character, such as a currency sign, directly before the figure.
        EXPECT_TRUE(has(pages[1], "合计：叁拾柒元伍角整\\s+\\S?37\\.50")) << pages[1].toStdString();
        EXPECT_TRUE(pages[1].contains("仁和医药") && pages[1].contains("张三") && pages[1].contains("10mg"));
    }
}

// Labels: rows side by side, then the next row of cells; a page holds as many rows of cells as fit.
TEST_F(ReportEngineTest, LabelsRunAcrossInColumns)
{
    ReportTemplate t;
    // Clears the paper name so that the explicit size below sets the page.
    t.page.paper.clear();
    t.page.size = QSizeF(100, 60);  // 80 × 40 printable
    Band label = band(BandKind::MasterData, 15, {text(0, 30, "[YPMC]")});
    label.dataset = "SQL_MX";
    label.columns = 3;
    t.bands << label;
    t.bands << band(BandKind::Summary, 5, {text(0, 30, "END")});
    ReportEngine engine(t);
    engine.SetDataset("SQL_MX", lines(8));
    engine.Prepare();
    // 80 mm / 3 columns; rows of cells at 10, 25 mm; a third row (to 55) does not fit above 50.
    ASSERT_EQ(engine.pageCount(), 2);
    struct Cell { QString text; double x, y; };
    // Collects text and position of a page's items. The positions are measured from the edge of
    // the paper, so the first label stands at 10, 10 because of the margins.
    auto cells = [&](int page) {
        QList<Cell> out;
        for (const auto& item : engine.pages()[page].items)
            out << Cell{item.text, item.object.rect.x(), item.object.rect.y()};
        return out;
    };
    const auto first = cells(0);
    ASSERT_EQ(first.size(), 6);
    // Without a column width the printable width is shared equally: 80 / 3 = 26.67 mm, which puts
    // the second label at 36.67 mm.
    const double w = 80.0 / 3;
    const QList<std::tuple<const char*, double, double>> expected = {
        {"药品1", 10, 10}, {"药品2", 10 + w, 10}, {"药品3", 10 + 2 * w, 10},
        {"药品4", 10, 25}, {"药品5", 10 + w, 25}, {"药品6", 10 + 2 * w, 25}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(first[i].text, QString::fromUtf8(std::get<0>(expected[i])));
        EXPECT_NEAR(first[i].x, std::get<1>(expected[i]), 1e-6) << i;
        EXPECT_NEAR(first[i].y, std::get<2>(expected[i]), 1e-6) << i;
    }
    const auto second = cells(1);
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second[1].text, "药品8");
    EXPECT_NEAR(second[1].x, 10 + w, 1e-6);
    EXPECT_EQ(second[2].text, "END");
    // The page's one started row of cells begins at 10 mm and is 15 mm high, so the summary starts
    // at 25 mm.
    EXPECT_NEAR(second[2].y, 25, 1e-6) << "the summary goes below the unfinished row of cells";

    // A fixed column width, and rows per page counting labels.
    t.bands[0].columnWidth = 20;
    t.bands[0].rowsPerPage = 4;
    ReportEngine fixed(t);
    fixed.SetDataset("SQL_MX", lines(8));
    fixed.Prepare();
    ASSERT_EQ(fixed.pageCount(), 2);
    ASSERT_GE(fixed.pages()[0].items.size(), 4);
    // The third label stands at 10 + 2 × 20 = 50 mm, although three such columns leave 20 mm of
    // the width unused. The fourth opens a new row of cells at 25 mm, and the limit of 4 then ends
    // the page half-way through that row.
    EXPECT_NEAR(fixed.pages()[0].items[2].object.rect.x(), 50, 1e-6);
    EXPECT_NEAR(fixed.pages()[0].items[3].object.rect.y(), 25, 1e-6);
    EXPECT_EQ(fixed.pages()[1].items[0].text, "药品5");
}

namespace {
// Left and right ends (points) of the words pdftotext finds on the first page.
std::pair<double, double> wordSpan(const QString& path)
{
    // With -bbox pdftotext writes a box in points for each word, and the final dash sends the
    // result to standard output.
    const QString boxes = testkit::RunTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", path, "-"});
    static const QRegularExpression word(R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)")re");
    // The start values lie outside any page, so the first word replaces both. A page without words
    // returns them unchanged.
    double left = 1e9, right = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        left = std::min(left, m.captured(1).toDouble());
        right = std::max(right, m.captured(2).toDouble());
    }
    return {left, right};
}
// A point is 1/72 inch and an inch 25.4 mm, so 12 mm are about 34 points.
constexpr double pointsPerMm = 72 / 25.4;
}  // namespace

// A printer that cannot print near the edge gets the page inside what it can print; the
// template's own margins hold where they are wider.
TEST_F(ReportEngineTest, ThePrintersUnprintableEdgesAreKeptFree)
{
    ReportTemplate t;
    t.page.margins = QMarginsF(0, 0, 0, 0);
    t.bands << band(BandKind::Title, 10, {text(0, 40, "LEFT0001"), text(170, 40, "RIGHT001")});
    // Right alignment puts the end of the word at 210 mm, the edge of the A4 sheet, so any
    // unprintable strip on that side would cut it.
    t.bands[0].objects[1].alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Prints the template as it stands at the time of the call and returns the span of its words.
    // It refers to t itself, so the margins set further down count in the last call.
    const auto printed = [&](const QMarginsF& unprintable) {
        ReportEngine engine(t);
        const QString path = dir.filePath(QString("edge%1.pdf").arg(++files));
        QPdfWriter writer(path);
        writer.setResolution(300);
        engine.Print(writer, 1, unprintable);
        return wordSpan(path);
    };
    const auto [left0, right0] = printed({});
    EXPECT_LT(left0, 3 * pointsPerMm) << "no device margins: at the template's edge";
    const auto [left, right] = printed(QMarginsF(12, 12, 12, 12));
    EXPECT_GE(left, 12 * pointsPerMm);
    EXPECT_LE(right, (210 - 12) * pointsPerMm);
    // files still holds the number of the last print, so this reads the page with 12 mm edges and
    // finds both words complete.
    EXPECT_EQ(pageTexts(dir.filePath(QString("edge%1.pdf").arg(files))).value(0).simplified(), "LEFT0001 RIGHT001");

    t.page.margins = QMarginsF(20, 20, 20, 20);
    // Here the device's 5 mm lie inside the template's 20 mm, so the wider margin alone decides
    // where the text starts.
    const auto [left20, right20] = printed(QMarginsF(5, 5, 5, 5));
    EXPECT_GE(left20, 20 * pointsPerMm) << "the template's wider margins hold";
    EXPECT_LT(left20, 22 * pointsPerMm) << "and nothing moves for narrower device edges";
}

// A number wider than its cell is drawn smaller, never cut: every digit reads back.
TEST_F(ReportEngineTest, ANumberWiderThanItsCellKeepsEveryDigit)
{
    ReportTemplate t;
    t.datasets = {"T"};
    auto name = text(0, 20, "[T.\"MC\"]");
    name.frame = report::FrameAll;
    // The cell is only 16 mm wide, too narrow for 99999999.99 at the normal size. The 12.50 in the
    // next row shows that an ordinary number prints as well.
    auto amount = text(20, 16, "[T.\"JE\"]", 2);
    amount.alignment = Qt::AlignRight | Qt::AlignVCenter;
    amount.frame = report::FrameAll;
    t.bands << band(BandKind::MasterData, 6, {name, amount});
    t.bands[0].dataset = "T";
    ReportEngine engine(t);
    // The columns are in a different order from the cells; fields are found by name, not by
    // position.
    engine.SetDataset("T", Dataset{{"JE", "MC"}, {{99999999.99, "ABC"}, {12.5, "DEF"}}});
    const QString path = pdf(engine);
    const QString page = pageTexts(path).value(0);
    // White space is required around the number, so digits that are split up or run into the
    // neighbouring cell do not match.
    EXPECT_TRUE(QRegularExpression(R"((^|\s)99999999\.99\s)").match(page).hasMatch()) << page.toStdString();
    EXPECT_TRUE(page.contains("12.50")) << page.toStdString();
    // Inside its own cell (the page's margin is 10 mm).
    const QString boxes = testkit::RunTool("pdftotext", {"-bbox", path, "-"});
    static const QRegularExpression number(
        R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">99999999\.99<)re");
    const auto m = number.match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
    // The cell starts 20 mm into the band, so it spans 30 to 46 mm on the paper, about 85 to 130
    // points. Half a point is allowed for rounding.
    EXPECT_GE(m.captured(1).toDouble(), 30 * pointsPerMm - 0.5);
    EXPECT_LE(m.captured(2).toDouble(), 46 * pointsPerMm + 0.5);
}

// The object's date format holds for a date handed over as text, as a document's header values are.
TEST_F(ReportEngineTest, ADateGivenAsTextTakesTheObjectsFormat)
{
    ReportTemplate t;
    auto day = text(0, 60, "[SQL_ZB.\"RQ\"]");
    day.dateFormat = "yyyy年M月d日";
    auto plain = text(60, 60, "[SQL_ZB.\"BZ\"]");
    // This object has a date format too, but its value does not read as a date and must be printed
    // unchanged, not blanked.
    plain.dateFormat = "yyyy年M月d日";
    t.bands << band(BandKind::Title, 6, {day, plain});
    ReportEngine engine(t);
    engine.SetDataset("SQL_ZB", Dataset{{"RQ", "BZ"}, {{"2026-12-01", "不是日期"}}});
    engine.Prepare();
    ASSERT_EQ(engine.pages()[0].items.size(), 2);
    // The format's single M and d drop leading zeros, so day 01 prints as 1日.
    EXPECT_EQ(engine.pages()[0].items[0].text, QStringLiteral("2026年12月1日"));
    EXPECT_EQ(engine.pages()[0].items[1].text, QStringLiteral("不是日期"));
}
