/*
 * Exports small reports to xlsx files, reads them back and compares cells, formats, borders,
 * merges and widths with expected values; it also drives the save dialog and the chart window.
 * ReadSheet unzips a workbook and resolves its string and style indexes into a Sheet, so the
 * checks can ask for a cell by reference such as "B3". The export tests share a fixture with a
 * temporary directory, an owner for sample models and one set of sample options. Tests that open a
 * modal window queue their handler with onNextModal first, because the call under test blocks
 * until that window closes. The chart tests use their own four-row model, whose last row is the
 * total.
 */
#include "ui/ChartForm.h"
#include "session/DMForm.h"
#include "ui/ExcelExport.h"
#include "Modal.h"
#include "ScriptedPrompter.h"
#include "Workbooks.h"
#include "TestDatabase.h"
#include "db/RowSet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QMap>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::StartsWith;
using testkit::onNextModal;
using testkit::ScriptedPrompter;

namespace {

// ---- reading the written workbook back ----

struct Style {
    // Format code looked up from the style's number; empty when ReadSheet knows no code for that
    // number.
    QString numFormat;
    QString fontName;
    double fontSize = 0;
    // True when the left or the top side is thin; the other two sides are not looked at.
    bool border = false;
    // Horizontal and vertical stay empty when the style has no alignment element.
    QString horizontal;
    QString vertical;
};

// A formatted blank cell is present in the sheet with its style but with hasValue false, which is
// how the tests tell "blank" from "not written at all".
struct Cell {
    QString text;  // shared strings resolved; empty for a blank cell
    bool isString = false;
    bool hasValue = false;
    Style style;
};

struct Sheet {
    QMap<QString, Cell> cells;  // by reference ("A1")
    QStringList merges;
    // Holds just the columns covered by a col element; looking up another one gives 0.
    QMap<int, double> widths;   // by column number from 1
    // The highest row number met, so a gap between rows counts as well.
    int rowCount = 0;
};

// QuaZip cannot serve here: its bundled zip functions carry the same names as those of the
// minizip library that libxlsxwriter calls, and one process gets only one of each.
QByteArray entry(const QString& zip, const QString& name)
{
    // With -p unzip sends the bytes of the named part to standard output, so nothing is unpacked
    // to disk.
    QProcess unzip;
    unzip.start("unzip", {"-p", zip, name});
    // A missing archive or part, or a run over ten seconds, gives an empty array. The XML loops
    // then end at once and ReadSheet returns a sheet without that data, so the failure shows up in
    // the caller's checks.
    if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// Reads three parts in a fixed order: strings, styles, then the sheet. Cells hold only indexes
// into the first two, so those lists must be complete before the first cell is read.
Sheet ReadSheet(const QString& file)
{
    QStringList strings;
    // A parse error also makes atEnd() true, so broken XML ends the loop instead of repeating it.
    for (QXmlStreamReader x(entry(file, "xl/sharedStrings.xml")); !x.atEnd();) {
        x.readNext();
        // An si element is one shared string and its position is its index, so an entry is added
        // even if no text follows. Text split into several t runs is joined: runs "A" and "B" give
        // "AB" under one index.
        if (x.isStartElement() && x.name() == u"si")
            strings << QString();
        else if (x.isStartElement() && x.name() == u"t")
            strings.last() += x.readElementText();
    }

    // Built-in formats are stored by number only.
    QMap<int, QString> formats = {{0, "General"}, {1, "0"}, {2, "0.00"}, {49, "@"}};
    // Fonts, borders and cell formats are referred to by position, so these lists must keep the
    // order of the elements.
    QList<QPair<QString, double>> fonts;
    QList<bool> borders;
    QList<Style> xfs;
    // The styles part has xf elements under cellStyleXfs too. A cell's index counts those under
    // cellXfs alone, and taking both would shift the styles.
    bool inCellXfs = false;
    for (QXmlStreamReader x(entry(file, "xl/styles.xml")); !x.atEnd();) {
        x.readNext();
        const auto a = x.attributes();
        if (x.isStartElement()) {
            if (x.name() == u"numFmt")
                formats[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
            else if (x.name() == u"font")
                fonts.append(QPair<QString, double>());
            else if (x.name() == u"sz" && !fonts.isEmpty())
                fonts.last().second = a.value("val").toDouble();
            else if (x.name() == u"name" && !fonts.isEmpty())
                fonts.last().first = a.value("val").toString();
            else if (x.name() == u"border")
                borders << false;
            else if ((x.name() == u"left" || x.name() == u"top") && !borders.isEmpty() && a.value("style") == u"thin")
                borders.last() = true;
            else if (x.name() == u"cellXfs")
                inCellXfs = true;
            else if (x.name() == u"xf" && inCellXfs) {
                // Number formats, fonts and borders stand before cellXfs in the styles part, so
                // their indexes can be resolved here. The value() lookups give a default for an
                // unknown index rather than failing.
                Style s;
                s.numFormat = formats.value(a.value("numFmtId").toInt());
                const auto font = fonts.value(a.value("fontId").toInt());
                s.fontName = font.first;
                s.fontSize = font.second;
                s.border = borders.value(a.value("borderId").toInt());
                xfs << s;
            } else if (x.name() == u"alignment" && inCellXfs && !xfs.isEmpty()) {
                // The alignment element is a child of its xf, so it belongs to the style appended
                // last.
                xfs.last().horizontal = a.value("horizontal").toString();
                xfs.last().vertical = a.value("vertical").toString();
            }
        } else if (x.isEndElement() && x.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }

    Sheet sheet;
    // A v element does not carry its cell's reference, so the one from the enclosing c element is
    // kept here.
    QString ref;
    for (QXmlStreamReader x(entry(file, "xl/worksheets/sheet1.xml")); !x.atEnd();) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        if (x.name() == u"col") {
            // One col element may cover a range: min 1 and max 3 sets the same width for columns
            // 1, 2 and 3.
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                sheet.widths[c] = a.value("width").toDouble();
        } else if (x.name() == u"row") {
            sheet.rowCount = std::max(sheet.rowCount, a.value("r").toInt());
        } else if (x.name() == u"c") {
            ref = a.value("r").toString();
            // Indexing the map creates the entry, so a cell with a style and no v element is still
            // recorded.
            Cell& c = sheet.cells[ref];
            c.isString = a.value("t") == u"s";
            // A cell without an s attribute converts to 0 and takes the first cell format, which
            // is the default one.
            c.style = xfs.value(a.value("s").toInt());
        } else if (x.name() == u"v") {
            Cell& c = sheet.cells[ref];
            const QString v = x.readElementText();
            c.hasValue = true;
            // For a string cell v is an index: "3" means the fourth shared string. For a number
            // cell "3" is the value itself.
            c.text = c.isString ? strings.value(v.toInt()) : v;
        } else if (x.name() == u"mergeCell") {
            sheet.merges << a.value("ref").toString();
        }
    }
    return sheet;
}

// ---- the model of a small report ----

enum Col { MC, BM, GG, SL, JE, DJ, RQ, SJ, YXQ, SK, ColumnCount };

// The parent owns the model, so callers can pass the result on without deleting it. The two rows
// cover a code with leading zeros, a negative number, a missing amount and midnight.
QStandardItemModel* SampleModel(QObject* parent)
{
    auto* m = new QStandardItemModel(0, ColumnCount, parent);
    // Titles follow the order of the Col enumeration. The bar in one of them is expected unchanged
    // in the workbook.
    const QStringList titles = {"名称", "编码", "规格", "数量", "销售|金额", "单价", "日期", "时间", "有效期", "时刻"};
    for (int c = 0; c < ColumnCount; ++c)
        m->setHeaderData(c, Qt::Horizontal, titles[c]);
    // One date and time used under two headings, so that a difference in the sheet can come only
    // from the column's options. 13:30 is 13.5 / 24 = 0.5625 of a day.
    const QDateTime at(QDate(2024, 3, 15), QTime(13, 30));
    const QList<QList<QVariant>> rows = {
        {QStringLiteral("布洛芬缓释胶囊（芬必得）"), "007", "skip", 12, 1234.5, 1.23456, QDate(2024, 3, 15), at, at,
         QTime(8, 15)},
        {QStringLiteral("阿莫西林"), "012", "skip", -3, QVariant(), 0.5, QDate(2024, 1, 1), at, at, QTime(0, 0)},
    };
    for (const auto& values : rows)
        testkit::AppendItemRow(*m, values);
    return m;
}

// The keys are model columns, not sheet columns: DJ is column 5 of the model and, with GG left
// out, the fifth column of the sheet, E.
ExcelExportOptions SampleOptions()
{
    ExcelExportOptions o;
    o.Title = QStringLiteral("采购订货情况");
    o.TitleFontName = QStringLiteral("黑体");
    o.TitleFontSize = 18;
    o.Columns = QList<int>{MC, BM, SL, JE, DJ, RQ, SJ, YXQ, SK};  // 规格 hidden
    o.Decimals = {{DJ, 4}};
    // SJ is shown with its time; YXQ holds the same value but is not listed and shows the date
    // alone.
    o.TimeColumns = {SJ};
    return o;
}

// GoogleTest builds a new fixture for each test, so files and models of one test are not seen by
// another.
class ExcelExportTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    QObject owner;
};

}  // namespace

TEST_F(ExcelExportTest, ExcelWritesTitleColumnTitlesValuesAndFormats)
{
    QString error;
    ASSERT_TRUE(WriteModelToXlsx(*SampleModel(&owner), SampleOptions(), file("a.xlsx"), error)) << error.toStdString();
    const Sheet s = ReadSheet(file("a.xlsx"));

    // Nine of the ten model columns are exported, so the title spans A to I.
    EXPECT_EQ(s.merges, QStringList{"A1:I1"});
    EXPECT_EQ(s.cells["A1"].text, QStringLiteral("采购订货情况"));
    EXPECT_EQ(s.cells["A1"].style.fontName, QStringLiteral("黑体"));
    EXPECT_EQ(s.cells["A1"].style.fontSize, 18);
    EXPECT_EQ(s.cells["A1"].style.horizontal, "center");
    EXPECT_EQ(s.cells["A1"].style.vertical, "center");
    EXPECT_FALSE(s.cells["A1"].style.border);
    // The title, the column titles and two rows of data.
    EXPECT_EQ(s.rowCount, 4);

    // Dates are expected as serial days: 2024-01-01 is 45292 and 2024-03-15, 74 days later, is
    // 45366. Times are fractions of a day, so 08:15 is 8.25 / 24 = 0.34375 and midnight is 0,
    // which is a value and not a blank.
    struct Expected {
        const char* column;
        QString title;
        QString format;
        QString first;   // row 3
        QString second;  // row 4
    };
    // The hidden 规格 leaves no gap; codes stay text with their zeros; dates are day numbers.
    const Expected table[] = {
        {"A", "名称", "@", QStringLiteral("布洛芬缓释胶囊（芬必得）"), QStringLiteral("阿莫西林")},
        {"B", "编码", "@", "007", "012"},
        {"C", "数量", "0_ ", "12", "-3"},
        {"D", "销售|金额", "0.00", "1234.5", ""},
        {"E", "单价", "0.0000", "1.23456", "0.5"},
        {"F", "日期", "yyyy-mm-dd", "45366", "45292"},
        {"G", "时间", "yyyy-mm-dd hh:mm:ss", "45366.5625", "45366.5625"},
        {"H", "有效期", "yyyy-mm-dd", "45366.5625", "45366.5625"},
        {"I", "时刻", "hh:mm:ss", "0.34375", "0"},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.column);
        const QString c = QLatin1String(e.column);
        // The sheet is const, so looking up an absent cell returns a default one without inserting
        // it. The later check that J2 is absent depends on that.
        const Cell& title = s.cells[c + "2"];
        EXPECT_EQ(title.text, e.title);
        EXPECT_EQ(title.style.numFormat, "General");
        EXPECT_TRUE(title.style.border);
        for (const auto& [row, value] : {std::pair{"3", e.first}, std::pair{"4", e.second}}) {
            const Cell& cell = s.cells[c + QLatin1String(row)];
            EXPECT_EQ(cell.style.numFormat, e.format) << row;
            EXPECT_TRUE(cell.style.border) << row;
            // The amount missing from the second row must leave D4 formatted but without a value;
            // a written 0 would fail here.
            EXPECT_EQ(cell.hasValue, !value.isEmpty()) << row;
            // A blank cell takes the number branch, where both empty texts convert to 0. That it
            // is blank is settled by the hasValue check above.
            if (cell.isString)
                EXPECT_EQ(cell.text, value) << row;
            else
                EXPECT_DOUBLE_EQ(cell.text.toDouble(), value.toDouble()) << row;
        }
        // Text format and string storage must go together; a code stored as a number would lose
        // its zeros.
        EXPECT_EQ(s.cells[c + "3"].isString, e.format == "@");
    }
    // J would be filled if the hidden column had been exported after all.
    EXPECT_FALSE(s.cells.contains("J2"));
    // Widths fit the texts: the long Chinese name is far wider than the quantities.
    EXPECT_GT(s.widths[1], 2 * s.widths[3]);
}

TEST_F(ExcelExportTest, ExcelEmptyModelGivesTitleRowsAndFormatsBelowTheColumnTitles)
{
    QStandardItemModel m(0, 2);
    m.setHorizontalHeaderLabels({"编码", "金额"});
    // Columns is left unset, and both model columns are expected in the sheet.
    ExcelExportOptions o;
    o.Title = "T";
    o.Decimals = {{1, 3}};
    QString error;
    ASSERT_TRUE(WriteModelToXlsx(m, o, file("e.xlsx"), error)) << error.toStdString();
    const Sheet s = ReadSheet(file("e.xlsx"));

    EXPECT_EQ(s.merges, QStringList{"A1:B1"});
    EXPECT_EQ(s.cells["B2"].text, "金额");
    // With no data rows the column title itself carries the column's number format, unlike in a
    // sheet with rows, where it is General.
    EXPECT_EQ(s.cells["B2"].style.numFormat, "0.000");
    EXPECT_TRUE(s.cells["B2"].style.border);
    // No places are given for this column and there are no values to judge by, so text format is
    // expected.
    EXPECT_EQ(s.cells["A2"].style.numFormat, "@");
    EXPECT_EQ(s.cells["B3"].style.numFormat, "0.000");
    EXPECT_FALSE(s.cells["B3"].style.border);  // the borders end with the column titles
    EXPECT_FALSE(s.cells["B3"].hasValue);
    // Row 3 exists although the model has no rows: it holds the formats for what is typed below
    // the titles.
    EXPECT_EQ(s.rowCount, 3);
}

// A merged range needs at least two cells, so a one-column title has to stand in A1 by itself.
TEST_F(ExcelExportTest, ExcelSingleColumnIsNotMerged)
{
    QStandardItemModel m(1, 1);
    m.setData(m.index(0, 0), 7);
    ExcelExportOptions o;
    o.Title = "T";
    QString error;
    ASSERT_TRUE(WriteModelToXlsx(m, o, file("one.xlsx"), error)) << error.toStdString();
    const Sheet s = ReadSheet(file("one.xlsx"));
    EXPECT_TRUE(s.merges.isEmpty());
    EXPECT_EQ(s.cells["A1"].text, "T");
    EXPECT_EQ(s.cells["A3"].style.numFormat, "0_ ");
}

TEST_F(ExcelExportTest, ExcelUnwritableTargetReportsTheReasonAndLeavesNoFile)
{
    // A plain file is used as if it were a directory below, which gives a second way to fail
    // besides a missing directory.
    QFile plain(file("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& target : {file("missing/a.xlsx"), file("plain.txt/a.xlsx")}) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        EXPECT_FALSE(WriteModelToXlsx(*SampleModel(&owner), SampleOptions(), target, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(target));
    }
}

// A column whose first value is whole was given the whole-number format, so 2.5 below it showed as
// "3". Its places come from the options or the catalogue; without them its values decide, all of
// them, and a fraction in a later batch of rows is written with places too.
TEST_F(ExcelExportTest, ExcelFractionsBelowAWholeFirstValueAreNotShownRounded)
{
    // The first column has its fraction in the second row; the second column is whole throughout
    // and serves as the contrast.
    QStandardItemModel m(0, 2);
    m.setHorizontalHeaderLabels({"数量", "件数"});
    testkit::AppendItemRow(m, {2, 1});
    testkit::AppendItemRow(m, {2.5, 2});
    testkit::AppendItemRow(m, {3, 3});
    QString error;
    ASSERT_TRUE(WriteModelToXlsx(m, ExcelExportOptions(), file("m.xlsx"), error)) << error.toStdString();
    Sheet s = ReadSheet(file("m.xlsx"));
    // The whole numbers 2 and 3 take two places as well, since the format is chosen for the column
    // as a whole.
    for (const char* cell : {"A3", "A4", "A5"})
        EXPECT_EQ(s.cells[cell].style.numFormat, "0.00") << cell;
    EXPECT_EQ(s.cells["A4"].text.toDouble(), 2.5);
    EXPECT_EQ(s.cells["B4"].style.numFormat, "0_ ") << "whole numbers throughout keep their format";

    int batches = 0;
    XlsxRows rows;
    rows.titles = {"数量"};
    // Hands over two batches and then an empty list, which marks the end. The counter is captured
    // by reference, so it must outlive the export call.
    rows.nextBatch = [&]() -> QList<QVariantList> {
        switch (batches++) {
        case 0: return {{2}, {3}};
        case 1: return {{2.5}, {4}};
        default: return {};
        }
    };
    ASSERT_TRUE(WriteRowsToXlsx(rows, ExcelExportOptions(), file("r.xlsx"), error)) << error.toStdString();
    s = ReadSheet(file("r.xlsx"));
    // Rows 3 and 4 come from the first batch, 5 and 6 from the second. Here the format follows the
    // single value: 2.5 gets places, while the 4 after it is back to the whole-number format.
    EXPECT_EQ(s.cells["A3"].style.numFormat, "0_ ");
    EXPECT_EQ(s.cells["A5"].style.numFormat, "0.00");
    EXPECT_EQ(s.cells["A5"].text.toDouble(), 2.5);
    EXPECT_EQ(s.cells["A6"].style.numFormat, "0_ ");
}

namespace {

class ExcelCatalogueTest : public testkit::BothKinds {
protected:
    ExcelCatalogueTest() : BothKinds(testkit::Contents::BaseData) {}
    QTemporaryDir dir;
};

}  // namespace

// Stock quantities have four places in the catalogue. SQLite hands the whole 2 over as an integer
// and PostgreSQL as a decimal: the sheet showed "2" and "3" for 2.5 on one kind and "2.50" on the
// other. The catalogue's places decide on both.
TEST_P(ExcelCatalogueTest, ExcelNumberColumnsOfARowSetTakeTheirCataloguePlaces)
{
    // None of the three quantities has four decimals of its own, so four places in the sheet
    // cannot have come from the values.
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL) VALUES "
                     "('D1', 'W1', 'Y1', 'B1', '', 2), ('D1', 'W1', 'Y2', 'B1', '', 2.5), ('D1', 'W1', 'Y3', 'B1', '', 0.125)");
    RowSet rows(conn());
    // The ORDER BY fixes the row order that the comparison by position below relies on.
    rows.Open("SELECT YPBM, KCSL FROM KC_KCDTB ORDER BY YPBM", {}, db::Name("KC_KCDTB"));
    RowSetModel model(rows);
    QString error;
    const QString target = dir.filePath("stock.xlsx");
    ASSERT_TRUE(WriteModelToXlsx(model, ExcelExportOptions(), target, error)) << error.toStdString();
    const Sheet s = ReadSheet(target);
    const QStringList held = {"2", "2.5", "0.125"};
    for (int r = 0; r < held.size(); ++r) {
        // Data starts under the title row and the column titles, so row 0 of the set is B3.
        const Cell& c = s.cells[QStringLiteral("B%1").arg(r + 3)];
        EXPECT_EQ(c.style.numFormat, "0.0000") << r;
        EXPECT_DOUBLE_EQ(c.text.toDouble(), held[r].toDouble()) << r;
    }
    EXPECT_EQ(s.cells["A3"].style.numFormat, "@");
}

// Supplies the parameters for the TEST_P above, which has no runs without them.
INSTANTIATE_BOTH_KINDS(ExcelCatalogueTest);

// A NUL ends the text libxlsxwriter is handed: the cell was written cut. The export says it cannot.
TEST_F(ExcelExportTest, ExcelACellWithANulFailsTheExportNamingItsRowAndColumn)
{
    QStandardItemModel m(0, 2);
    m.setHorizontalHeaderLabels({"编码", "名称"});
    // A tab is a control character too, but it must pass: the error below names row 2, not this
    // row.
    testkit::AppendItemRow(m, {"001", QStringLiteral("甲\t乙")});
    testkit::AppendItemRow(m, {"002", QStringLiteral("A") + QChar(0) + QStringLiteral("B")});
    QString error;
    EXPECT_FALSE(WriteModelToXlsx(m, ExcelExportOptions(), file("nul.xlsx"), error));
    // The row is counted among the data rows, so the second record is 2 although it would stand in
    // sheet row 4.
    EXPECT_EQ(error, QStringLiteral("第2行[名称]含有工作簿不能保存的空字符(NUL)！"));
    EXPECT_FALSE(QFile::exists(file("nul.xlsx")));
}

namespace {

// Stands in for the desktop's opening of files.
class Opener : public QObject {
    Q_OBJECT
public:
    // The handler is registered for the whole process and found by the slot's name, so renaming
    // open() means changing this string too. A second Opener would replace the first.
    Opener() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // Gives file addresses back to the desktop, so later tests do not depend on this object.
    ~Opener() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

// Types a full path into the save dialog and confirms it.
void Choose(QWidget* w, const QString& path)
{
    // ASSERT_NE leaves just this function when the window is not a file dialog; the calling test
    // goes on.
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    // accept() is protected in QFileDialog but public in QDialog, so the cast is what permits the
    // call. It is virtual, so the file dialog's version still runs.
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own check of the typed name
}

}  // namespace

TEST_F(ExcelExportTest, ExcelExportAsksForTheFileWritesItAndOpensIt)
{
    ScriptedPrompter prompter;
    Opener opener;
    QWidget window;
    auto* model = SampleModel(&owner);

    onNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("另存为"));
        EXPECT_EQ(dialog->defaultSuffix(), "xlsx");
        // The proposed name is the report title with the extension added.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), QStringLiteral("采购订货情况.xlsx"));
        dialog->reject();
    });
    // Cancelling returns false without a message and without opening anything, so false alone does
    // not mean an error.
    EXPECT_FALSE(ExportDataSetToExcel(&window, *model, SampleOptions()));
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_TRUE(opener.opened.isEmpty());

    const QString target = file("report.xlsx");
    // The lambda captures a local by reference, which holds because it runs inside the export call
    // on the next line.
    onNextModal([&](QWidget* w) { Choose(w, target); });
    EXPECT_TRUE(ExportDataSetToExcel(&window, *model, SampleOptions()));
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(ReadSheet(target).cells["A3"].text, QStringLiteral("布洛芬缓释胶囊（芬必得）"));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(target)});
}

TEST_F(ExcelExportTest, ExcelExportFailureIsReportedWithTheReason)
{
    ScriptedPrompter prompter;
    Opener opener;
    QWidget window;
    onNextModal([&](QWidget* w) { Choose(w, file("missing/report.xlsx")); });
    EXPECT_FALSE(ExportDataSetToExcel(&window, *SampleModel(&owner), SampleOptions()));
    // Must be an ASSERT: the checks below read the last prompt and need one to exist.
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_THAT(prompter.last().text.toStdString(), StartsWith("打开Excel失败！原因："));
    // Being longer than the fixed opening words shows that a reason follows them.
    EXPECT_GT(prompter.last().text.size(), QStringLiteral("打开Excel失败！原因：").size());
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    EXPECT_TRUE(prompter.last().hadOwner);
    EXPECT_TRUE(opener.opened.isEmpty());
}

// ---- the chart window ----

namespace {

enum ChartCol { cBM, cMC, cSL, cDHJE, cXSCB, cXSML, cJJ, cSort, ChartColumns };

// A purchase report: three rows and the total row.
class ChartTest : public ::testing::Test {
protected:
    // Titles go in the display role and field names in the user role. The chart is given field
    // names, both for its columns and in its conditions.
    ChartTest() : model(0, ChartColumns)
    {
        const QStringList names = {"BM", "MC", "SL", "DHJE", "XSCB", "XSML", "JJ", "Sort"};
        const QStringList titles = {"编码", "名称", "数量", "订货|金额", "销售成本", "销售毛利", "进价|含|税", "Sort"};
        for (int c = 0; c < ChartColumns; ++c) {
            model.setHeaderData(c, Qt::Horizontal, titles[c]);
            model.setHeaderData(c, Qt::Horizontal, names[c], Qt::UserRole);
        }
        // The value types matter: the counts and Sort are int and the amounts double, and the
        // chart offers the decimal columns alone.
        add({"001", QStringLiteral("甲"), 1, 100.0, 60.0, 40.0, 80.0, 1});
        add({"002", QStringLiteral("乙"), 2, 300.0, 200.0, 100.0, 250.0, 1});
        add({"003", QStringLiteral("丙"), 3, 50.0, 30.0, 20.0, 45.0, 1});
        // Sums of the three rows above, such as 100 + 300 + 50 = 450. Its code is empty and just
        // its name says 合计.
        add({"", QStringLiteral("合计"), 6, 450.0, 290.0, 160.0, 375.0, 2});
    }
    void add(const QList<QVariant>& values) { testkit::AppendItemRow(model, values); }
    // Returns the buttons in the order they were added to the group, so an index here matches the
    // index of the choice.
    static QList<QRadioButton*> buttons(QGroupBox* group) { return group->findChildren<QRadioButton*>(); }
    static QList<double> barValues(const TFormChart& f)
    {
        QList<double> values;
        // value(0) gives null when the series has no bar set, and the result is then an empty
        // list. The pie test relies on this.
        const QBarSet* set = f.Series1->barSets().value(0);
        for (int i = 0; set && i < set->count(); ++i)
            values << set->at(i);
        return values;
    }
    static QList<double> lineValues(const TFormChart& f)
    {
        QList<double> values;
        for (const QPointF& p : f.Series3->points())
            values << p.y();
        return values;
    }

    QStandardItemModel model;
    // The total row passes the first half, as its BM is empty, and is dropped by the second half
    // on MC.
    const QString totalLeftOut = QStringLiteral("BM<>'合计' and MC<>'合计'");
};

}  // namespace

TEST_F(ChartTest, ChartOffersTheDecimalColumnsAndDrawsTheChosenOneAsBars)
{
    TFormChart f(nullptr, QStringLiteral("采购订货情况"), "MC", "XSML", totalLeftOut, &model);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("采购订货情况分析"));
    EXPECT_EQ(f.size(), QSize(707, 520));
    EXPECT_EQ(f.rg1->title(), QStringLiteral("图表类型"));
    EXPECT_EQ(f.rg2->title(), QStringLiteral("数据类型"));
    EXPECT_EQ(f.btExit->text(), QStringLiteral("退出[&E]"));

    // Integers are not offered; the first "|" of a title goes.
    EXPECT_EQ(f.DataFields(), (QStringList{"DHJE", "XSCB", "XSML", "JJ"}));
    QStringList texts;
    for (auto* b : buttons(f.rg2))
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{"订货金额", "销售成本", "销售毛利", "进价含|税"}));
    // The position among the offered fields, not the model column: XSML is third of four, so 2.
    EXPECT_EQ(f.DataIndex(), 2);
    EXPECT_EQ(f.ChartType(), 0);

    EXPECT_EQ(f.DBChart1->chart()->title(), QStringLiteral("采购订货情况柱状图"));
    // The XSML values of three rows; the total 160 is left out by the condition.
    EXPECT_EQ(barValues(f), (QList<double>{40, 100, 20}));
    auto* axis = qobject_cast<QBarCategoryAxis*>(f.DBChart1->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categories(), (QStringList{"甲", "乙", "丙"}));
    EXPECT_TRUE(f.AxesVisible());
    EXPECT_TRUE(f.View3D());
}

TEST_F(ChartTest, ChartSwitchesTypeAndColumn)
{
    TFormChart f(nullptr, QStringLiteral("采购订货情况"), "MC", "DHJE", totalLeftOut, &model);
    f.show();
    const auto types = buttons(f.rg1);
    ASSERT_EQ(types.size(), 3);

    types[1]->click();
    EXPECT_EQ(f.DBChart1->chart()->title(), QStringLiteral("采购订货情况饼状图"));
    // Changing the type must empty the series of the previous one, or two charts would lie over
    // each other.
    EXPECT_TRUE(barValues(f).isEmpty());
    ASSERT_EQ(f.Series2->count(), 3);
    // Shares are of the drawn rows: 100 / 450 is 22.22 %. With the total row drawn as a slice it
    // would be 100 / 900, or 11.11 %.
    EXPECT_EQ(f.Series2->slices()[0]->label(), QStringLiteral("甲 22.22 %"));
    EXPECT_EQ(f.Series2->slices()[1]->label(), QStringLiteral("乙 66.67 %"));
    EXPECT_FALSE(f.AxesVisible());
    EXPECT_TRUE(f.View3D());

    types[2]->click();
    EXPECT_EQ(f.DBChart1->chart()->title(), QStringLiteral("采购订货情况曲线图"));
    EXPECT_EQ(f.Series2->count(), 0);
    EXPECT_EQ(lineValues(f), (QList<double>{100, 300, 50}));
    EXPECT_TRUE(f.AxesVisible());
    EXPECT_FALSE(f.View3D());

    // Changing the column keeps the chosen type, so the new values arrive in the line series.
    buttons(f.rg2)[1]->click();  // 销售成本
    EXPECT_EQ(lineValues(f), (QList<double>{60, 200, 30}));
}

TEST_F(ChartTest, ChartDrawsOnlyTheRowsOfTheConditionAndLeavesTheModelAlone)
{
    // The empty condition draws the total row, 450, as well. The combined one leaves a single row,
    // since 丙 and 合计 meet the quantity but not the name.
    const struct {
        QString filter;
        QList<double> values;
    } cases[] = {
        {"", {100, 300, 50, 450}},
        {totalLeftOut, {100, 300, 50}},
        {"Sort = 1", {100, 300, 50}},
        {QStringLiteral("MC='乙' and SL>=2"), {300}},
        {"DHJE < 100", {50}},
        {"no condition", {100, 300, 50, 450}},  // not understood: every row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        TFormChart f(nullptr, "T", "MC", "DHJE", c.filter, &model);
        // The bars are expected right after construction; show() is not called here.
        EXPECT_EQ(barValues(f), c.values);
    }
    // The condition must select rows without removing them, as the caller goes on using the same
    // model.
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(ChartTest, ChartLeavesOutCostColumnsWithoutTheCostRight)
{
    QTemporaryDir dir;
    TFormDM dm(dir.path());
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        // Set before the chart is built, and a new chart is built for each of the two values. The
        // chart is not handed dm, so dm has to be alive by then.
        dm.Settings.HideCost = hide;
        TFormChart f(nullptr, "T", "MC", "XSCB", totalLeftOut, &model);
        // XSCB and XSML disappear together, while JJ stays in both cases.
        const QStringList expected = hide ? QStringList{"DHJE", "JJ"} : QStringList{"DHJE", "XSCB", "XSML", "JJ"};
        EXPECT_EQ(f.DataFields(), expected);
        // When the requested XSCB is not offered, the choice falls back to the first field.
        EXPECT_EQ(f.DataIndex(), hide ? 0 : 1);
    }
}

TEST_F(ChartTest, ChartExitClosesTheWindow)
{
    TFormChart f(nullptr, "T", "MC", "DHJE", {}, &model);
    // Queued before exec(), which returns only after the click has closed the window.
    onNextModal([](QWidget* w) {
        auto* chart = qobject_cast<TFormChart*>(w);
        ASSERT_NE(chart, nullptr);
        chart->btExit->click();
    });
    EXPECT_EQ(f.exec(), QDialog::Rejected);
}

#include "ExcelExportTest.moc"
