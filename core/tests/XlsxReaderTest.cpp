/*
 * Checks that XlsxWorkbook opens workbooks, lists their sheets and reads cells into typed values.
 * Some tests write a model with WriteModelToXlsx and read the file back; the others build a
 * workbook from the XML constants below, so that they control each attribute of a cell. The
 * hand-made parts hang together by ids and indexes: the workbook names a relation, the relation
 * names a sheet part, and cells point into the string and style lists by position. A change to one
 * constant can therefore shift what several tests expect. Each read follows the same order: Open,
 * then ReadSheet into an XlsxTable, whose Titles take the sheet's first row and Rows the rest.
 */
#include "ui/ExcelExport.h"
#include "ui/XlsxReader.h"
#include "Workbooks.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTime>
#include <cmath>
#include <gmock/gmock.h>
#include <limits>
#include <gtest/gtest.h>

using testing::HasSubstr;
using testkit::SheetXml;
using testkit::WriteZip;

namespace {

// The workbook part sits at book/main.xml instead of the usual xl/workbook.xml, so the hand-made
// files open only if the reader follows this relation.
const QByteArray kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/>)"
    R"(</Relationships>)";

// Takes ready-made sheet elements. Their relation attribute must be written rel:id, since the root
// element binds the prefix rel and not the customary r. Without date1904 the workbookPr element is
// left out altogether, which means the 1900 date system.
QByteArray Workbook(const QByteArray& sheets, bool date1904)
{
    // The conditional piece is wrapped in QByteArray because C++ can't add two string literals; it
    // makes each + in the chain a QByteArray join.
    return R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
           R"(xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
           QByteArray(date1904 ? R"(<workbookPr date1904="true"/>)" : "") + "<sheets>" + sheets + "</sheets></workbook>";
}

// The two sheet targets are written differently on purpose of coverage: rId7 is relative to the
// workbook's folder, rId8 is absolute from the package root. Both must resolve into book/sheets/.
// A test that wants the data sheet has to use rId8, as rId7 leads to the notes.
const QByteArray kBookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/a.xml"/>)"
    R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/book/sheets/b.xml"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>)"
    R"(<Relationship Id="rId10" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// Shared strings: a rich text in runs, and one with a phonetic guide that is no part of the text.
const QByteArray kStrings =
    R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>编码</t></si><si><r><t>名</t></r><r><rPr><b/></rPr><t>称</t></r></si>)"
    R"(<si><t>阿司匹林</t><rPh sb="0" eb="4"><t>ASPL</t></rPh></si><si><t xml:space="preserve"> 0012 </t></si></sst>)";

// Formats: 0 general, 1 a custom Chinese date, 2 built-in date 14, 3 time, 4 a custom date-time,
// 5 a number with a colour and a literal "d" that is no date.
const QByteArray kStyles =
    R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
    R"(<numFmt numFmtId="165" formatCode="[$-804]yyyy/mm/dd\ hh:mm"/><numFmt numFmtId="166" formatCode="[Red]0.00&quot;d&quot;"/></numFmts>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="164"/></cellStyleXfs>)"
    R"(<cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/><xf numFmtId="14"/>)"
    R"(<xf numFmtId="21"/><xf numFmtId="165"/><xf numFmtId="166"/></cellXfs></styleSheet>)";

// The data sheet: titles in shared strings, a gap in the columns, a row left out, cells without
// references, inline strings, booleans, dates in three formats, a time and a formula's text.
const QByteArray kData = SheetXml(
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>日期</t></is></c>)"
    R"(<c r="E1" t="inlineStr"><is><r><t>数</t></r><r><t>量</t></r></is></c></row>)"
    R"(<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2" t="s"><v>2</v></c><c r="C2" s="1"><v>0</v></c><c r="D2" t="b"><v>1</v></c>)"
    R"(<c r="E2" s="5"><v>12.5</v></c><c r="F2" t="str"><f>A2&amp;""</f><v>x</v></c></row>)"
    R"(<row r="4"><c t="inlineStr"><is><t>0099</t></is></c><c/><c s="2"><v>44000</v></c><c t="b"><v>0</v></c><c s="3"><v>0.75</v></c></row>)"
    R"(<row r="5"><c r="C5" s="4"><v>44000.5</v></c><c r="E5" s="1"><v>44000.25</v></c></row>)"
    R"(<row r="6"><c r="A6" s="1"/><c r="B6" t="s"><v>0</v></c></row>)"
    R"(<row r="7"><c r="A7" s="2"/><c r="B7" t="inlineStr"><is><t></t></is></c></row>)");

// One row only, so a read of this sheet gives a title and no rows.
const QByteArray kNotes = SheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>说明</t></is></c></row>)");

// GoogleTest builds a new fixture for each test, so each gets its own temporary folder, removed
// with its files when the fixture is destroyed. Tests can reuse file names without meeting each
// other's output.
class XlsxReaderTest : public ::testing::Test {
protected:
    // Only joins the path and creates nothing; the missing-file case below depends on that.
    QString file(const QString& name) const { return dir.filePath(name); }
    // Packs the same seven parts whatever the sheets argument lists. The data argument becomes
    // sheets/b.xml, so it is read only when a listed sheet refers to rId8.
    QString handMade(const QString& name, const QByteArray& sheets, bool date1904, const QByteArray& data = kData)
    {
        const QString path = file(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and won't
        // compile in a function that returns a QString. After a failed write the path is still
        // returned and the test runs on.
        EXPECT_TRUE(WriteZip(path, {{"_rels/.rels", kRootRels},
                                    {"book/main.xml", Workbook(sheets, date1904)},
                                    {"book/_rels/main.xml.rels", kBookRels},
                                    {"book/strings.xml", kStrings},
                                    {"book/styles.xml", kStyles},
                                    {"book/sheets/a.xml", kNotes},
                                    {"book/sheets/b.xml", data}}));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(XlsxReaderTest, CellsOfAnExportedGridReadBackAsTheModelHoldsThem)
{
    QStandardItemModel model(0, 7);
    const QStringList titles = {"编码", "名称", "数量", "单价", "日期", "时间", "到期"};
    for (int c = 0; c < titles.size(); ++c)
        model.setHeaderData(c, Qt::Horizontal, titles[c]);
    const QDateTime at(QDate(2024, 3, 15), QTime(13, 30, 5));
    // Values picked for what a spreadsheet easily loses: leading zeros in "007" and "0100", a
    // negative count, empty cells between filled ones, 1 March 1900, and a time one second before
    // midnight.
    const QList<QVariantList> rows = {
        {"007", QStringLiteral("布洛芬缓释胶囊"), 12, 1.2345, QDate(2024, 3, 15), at, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))},
        {"0100", QStringLiteral("阿莫西林"), -3, QVariant(), QDate(1900, 3, 1), at.addDays(-40000), QDateTime(QDate(2030, 1, 1), QTime(8, 0))},
        {QVariant(), "x", 0, 0.5, QVariant(), QVariant(), QVariant()},
    };
    for (const QVariantList& values : rows)
        testkit::AppendItemRow(model, values);
    ExcelExportOptions options;
    options.Title = QStringLiteral("药品清单");
    // Column 3 holds 1.2345, which has four decimals.
    options.Decimals = {{3, 4}};
    // Column 6 holds date-times too but isn't listed here; its times are still expected back to
    // the second.
    options.TimeColumns = {5};
    const QString path = file("export.xlsx");
    QString error;
    ASSERT_TRUE(WriteModelToXlsx(model, options, path, error)) << error.toStdString();

    XlsxWorkbook book;
    ASSERT_TRUE(book.Open(path, error)) << error.toStdString();
    EXPECT_EQ(book.SheetNames(), QStringList{"Sheet1"});
    XlsxTable table;
    ASSERT_TRUE(book.ReadSheet("Sheet1", table, error)) << error.toStdString();
    // The export puts its title above the column titles.
    EXPECT_EQ(table.Titles, QStringList({QStringLiteral("药品清单"), "", "", "", "", "", ""}));
    // Fatal, because the loops below index up to Rows[rows.size()]. The extra row is the column
    // titles: they land in Rows[0], so model row r is read from Rows[r + 1].
    ASSERT_EQ(table.Rows.size(), rows.size() + 1);
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(table.Rows[0][c].toString(), titles[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < titles.size(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(c).toStdString());
            const QVariant& expected = rows[r][c];
            const QVariant& read = table.Rows[r + 1][c];
            // A cell's number has no integer type, so the model's int 12 comes back as the double
            // 12.0. Type and value are checked apart for that reason.
            if (expected.typeId() == QMetaType::Int || expected.typeId() == QMetaType::Double) {
                EXPECT_EQ(read.typeId(), QMetaType::Double);
                EXPECT_DOUBLE_EQ(read.toDouble(), expected.toDouble());
            } else {
                // QVariant equality looks at the type as well, so a date that came back as its
                // text would fail here even if it looked the same when printed.
                EXPECT_EQ(read, expected) << read.toString().toStdString();
            }
        }
}

TEST_F(XlsxReaderTest, HandMadeWorkbookFindsSheet1ByItsRelationAndTypesEveryCell)
{
    // Sheet1 is listed second, so a reader that simply took the first sheet would return the
    // notes.
    const QString path = handMade("made.xlsx",
                                  R"(<sheet name="Notes" sheetId="1" rel:id="rId7"/><sheet name="Sheet1" sheetId="2" rel:id="rId8"/>)", true);
    XlsxWorkbook book;
    QString error;
    ASSERT_TRUE(book.Open(path, error)) << error.toStdString();
    EXPECT_EQ(book.SheetNames(), QStringList({"Notes", "Sheet1"}));
    XlsxTable table;
    ASSERT_TRUE(book.ReadSheet("Sheet1", table, error)) << error.toStdString();
    // The table is as wide as its widest row: F1 doesn't exist, but F2 does, so there are six
    // titles. Columns without a title, D and F, get an empty string.
    EXPECT_EQ(table.Titles, QStringList({QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("日期"), "",
                                         QStringLiteral("数量"), ""}));
    // 1904 system: serial 0 is 1904-01-01, 44000 is 2024-06-19.
    const QDate d(2024, 6, 19);
    // Rows[i] is sheet row i + 2. In sheet row 4 the cells have no references and count from A,
    // with the bare cell taking B, so 44000 lands in C. E5 has a date-only format, yet its
    // fraction .25 must survive as 06:00. In E4, 0.75 of a day under a time format gives 18:00
    // with no date.
    const QList<QVariantList> expected = {
        {" 0012 ", QStringLiteral("阿司匹林"), QDate(1904, 1, 1), true, 12.5, "x"},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},  // row 3 is not in the file
        {"0099", QVariant(), d, false, QTime(18, 0), QVariant()},
        {QVariant(), QVariant(), QDateTime(d, QTime(12, 0)), QVariant(), QDateTime(d, QTime(6, 0)), QVariant()},
        {QVariant(), QStringLiteral("编码"), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    // A missing row in the middle is kept as an empty one so that later rows hold their place,
    // while the empty row at the end is dropped.
    ASSERT_EQ(table.Rows.size(), expected.size());  // row 7 holds only empty cells
    for (int r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(table.Rows[r], expected[r]);
    }
    for (const QVariant& v : table.Rows[1])
        EXPECT_TRUE(v.isNull());

    // The sheet is named "Notes", so lookup ignores case. The same table is passed again, and the
    // checks below fail if rows of the previous read remain in it.
    ASSERT_TRUE(book.ReadSheet("notes", table, error));
    EXPECT_EQ(table.Titles, QStringList{QStringLiteral("说明")});
    EXPECT_TRUE(table.Rows.isEmpty());
}

TEST_F(XlsxReaderTest, The1900SystemCountsFromItsOwnEpoch)
{
    const QString path = handMade("1900.xlsx", R"(<sheet name="Sheet1" sheetId="2" rel:id="rId8"/>)", false);
    XlsxWorkbook book;
    XlsxTable table;
    QString error;
    ASSERT_TRUE(book.Open(path, error));
    ASSERT_TRUE(book.ReadSheet("Sheet1", table, error));
    // Rows[2][2] is cell C4 with serial 44000, the one that gives 2024-06-19 in the 1904 system.
    // The two systems lie 1462 days apart.
    EXPECT_EQ(table.Rows[2][2], QVariant(QDate(2020, 6, 18)));
    // Serials before Excel's phantom 29 February 1900 are a day later than the epoch suggests.
    EXPECT_EQ(table.Rows[0][2], QVariant(QDate(1899, 12, 31)));
}

TEST_F(XlsxReaderTest, WhatIsNoWorkbookOrHasNoSuchSheetFailsWithTheReason)
{
    // One workbook object serves the whole test. It is first opened successfully, so the later
    // failures also show that a failed Open leaves neither an open state nor old sheet names
    // behind.
    XlsxWorkbook book;
    QString error;
    XlsxTable table;

    // The data sheet's part is still in the package, but the workbook doesn't list it. Open
    // succeeds and the failure comes from ReadSheet.
    const QString noSheet1 = handMade("nosheet1.xlsx", R"(<sheet name="Notes" sheetId="1" rel:id="rId7"/>)", false);
    ASSERT_TRUE(book.Open(noSheet1, error)) << error.toStdString();
    EXPECT_FALSE(book.ReadSheet("Sheet1", table, error));
    EXPECT_EQ(error, QStringLiteral("工作簿中没有名为[Sheet1]的工作表"));

    QFile xls(file("old.xls"));
    ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
    xls.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'));
    // Closing flushes the buffered bytes to disk before the reader opens the file by its path.
    xls.close();
    // Comma-separated text under an .xlsx name: the content has to decide, not the extension.
    QFile text(file("list.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("编码,名称\n001,A\n");
    text.close();
    // A valid ZIP with neither relations nor a workbook; the message is expected to name the usual
    // workbook path.
    const QString noBook = file("nobook.xlsx");
    ASSERT_TRUE(WriteZip(noBook, {{"readme.txt", "hello"}}));

    // Each reason is only a fragment of the expected message, matched with HasSubstr, so the
    // wording around it may change. The last path is never written.
    const struct {
        QString file;
        QString reason;
    } cases[] = {
        {xls.fileName(), QStringLiteral("(.xls)")},
        {text.fileName(), QStringLiteral("不是ZIP文件")},
        {noBook, QStringLiteral("xl/workbook.xml")},
        {file("missing.xlsx"), QStringLiteral("无法打开文件")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_FALSE(book.Open(c.file, error));
        EXPECT_THAT(error.toStdString(), HasSubstr(c.reason.toStdString()));
        EXPECT_FALSE(book.IsOpen());
        EXPECT_TRUE(book.SheetNames().isEmpty());
    }
}

// A formula whose value was never calculated, as some libraries write it: an empty cached value
// or none at all, of every cell type. Such a cell is empty; its neighbours read as ever.
TEST_F(XlsxReaderTest, AFormulaWithoutItsCalculatedValueIsAnEmptyCell)
{
    // The empty values are spread over cell types where a plain conversion would invent data: an
    // empty shared-string index in D2 taken as 0 would show the first string, and an empty boolean
    // in A3 would read as false. C2 has a date format and no value element. E2 and B3 hold real
    // numbers to show that neighbours are unaffected.
    const QByteArray data = SheetXml(
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>0</v></c>)"
        R"(<c r="D1" t="s"><v>1</v></c><c r="E1" t="s"><v>0</v></c></row>)"
        R"(<row r="2"><c r="A2"><f>B2*2</f><v></v></c><c r="B2" t="str"><f>A1&amp;""</f><v/></c>)"
        R"(<c r="C2" s="2"><f>TODAY()</f></c><c r="D2" t="s"><f>A1</f><v></v></c><c r="E2"><v>7</v></c></row>)"
        R"(<row r="3"><c r="A3" t="b"><f>TRUE()</f><v></v></c><c r="B3"><f>1+1</f><v>2</v></c></row>)");
    const QString path = handMade("formulas.xlsx", R"(<sheet name="Sheet1" sheetId="2" rel:id="rId8"/>)", false, data);
    XlsxWorkbook book;
    XlsxTable table;
    QString error;
    ASSERT_TRUE(book.Open(path, error)) << error.toStdString();
    ASSERT_TRUE(book.ReadSheet("Sheet1", table, error)) << error.toStdString();
    ASSERT_EQ(table.Rows.size(), 2);
    EXPECT_EQ(table.Rows[0], QVariantList({QVariant(), QVariant(), QVariant(), QVariant(), 7.0}));
    // Sheet row 3 has just two cells and is padded to the five columns of the title row.
    EXPECT_EQ(table.Rows[1], QVariantList({QVariant(), 2.0, QVariant(), QVariant(), QVariant()}));
}

// Dates before 1 March 1900 are written as Excel counts them (its leap day 29 February 1900 that
// never was), so that Excel and the reader show the date written; a date before 1900 has no
// serial and goes as its text. NaN and infinity leave their cells empty.
TEST_F(XlsxReaderTest, EarlyDatesAndNonFiniteNumbersOfAnExportReadBackAsTheyWere)
{
    QStandardItemModel model(0, 3);
    for (int c = 0; c < 3; ++c)
        model.setHeaderData(c, Qt::Horizontal, QStringLiteral("c%1").arg(c));
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // The dates sit on both sides of the phantom day. Excel counts 28 February 1900 as 59 and 1
    // March as 61. Counted from 30 December 1899, 61 gives 1 March directly, but 59 gives 27
    // February, so serials below the gap need one day more.
    const QList<QVariantList> rows = {
        {QDate(1900, 1, 1), 1.5, QDateTime(QDate(1900, 1, 1), QTime(6, 0))},
        {QDate(1900, 2, 28), nan, QDateTime(QDate(1900, 2, 28), QTime(23, 0))},
        {QDate(1900, 3, 1), inf, QDateTime(QDate(1900, 3, 1), QTime(12, 0))},
        {QDate(1900, 1, 31), -inf, QDateTime(QDate(1899, 12, 31), QTime(8, 30))},
        {QDate(1899, 12, 30), 2.25, QDateTime(QDate(1800, 5, 6), QTime(0, 0))},
    };
    for (const QVariantList& values : rows)
        testkit::AppendItemRow(model, values);
    // No title is set, yet the row count checked below still includes a row above the column
    // titles.
    ExcelExportOptions options;
    options.TimeColumns = {2};
    const QString path = file("early.xlsx");
    QString error;
    ASSERT_TRUE(WriteModelToXlsx(model, options, path, error)) << error.toStdString();

    XlsxWorkbook book;
    XlsxTable table;
    ASSERT_TRUE(book.Open(path, error)) << error.toStdString();
    ASSERT_TRUE(book.ReadSheet("Sheet1", table, error)) << error.toStdString();
    // Row 1 is the export's title, row 2 the column titles.
    ASSERT_EQ(table.Rows.size(), rows.size() + 1);
    // A list of its own, since the input can't serve as the expectation: NaN and the infinities
    // become empty cells, and dates before 1900 become strings. A QDate is written as the date
    // alone, a QDateTime with its time, even at midnight.
    const QList<QVariantList> expected = {
        {QDate(1900, 1, 1), 1.5, QDateTime(QDate(1900, 1, 1), QTime(6, 0))},
        {QDate(1900, 2, 28), QVariant(), QDateTime(QDate(1900, 2, 28), QTime(23, 0))},
        {QDate(1900, 3, 1), QVariant(), QDateTime(QDate(1900, 3, 1), QTime(12, 0))},
        {QDate(1900, 1, 31), QVariant(), QStringLiteral("1899-12-31 08:30:00")},
        {QStringLiteral("1899-12-30"), 2.25, QStringLiteral("1800-05-06 00:00:00")},
    };
    for (int r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(table.Rows[r + 1], expected[r]);
    }
}

}  // namespace
