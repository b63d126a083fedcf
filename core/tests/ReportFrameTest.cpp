/*
 * Checks how report rows travel from the database to the grid, an Excel export, a print and the
 * footers. Rows reach a ResultTable either directly, from maps, a query, a callback or a
 * GroupedResult, or page by page through a PagedResult, which is opened first and then read on by
 * key. The fixture fills one stock table with rows whose order, ties and sums can be computed by
 * hand, and a plain ORDER BY read serves as the reference for the paged reads. Later tests drive a
 * small report form by mouse clicks and look at its grid, tab, workbook, PDF and preview. Tests
 * that hide cost columns do so through the data module's settings before the grid or form is
 * built.
 */
#include "session/DMForm.h"
#include "db/Db.h"
#include "base/IniFile.h"
#include "print/PreviewForm.h"
#include "print/TablePrint.h"
#include "print/TemplateStore.h"
#include "report/LineSums.h"
#include "report/PagedResult.h"
#include "report/ReportForm.h"
#include "report/ResultTable.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"
#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "PdfText.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// ---- on-screen rounding

struct ShownCase {
    double value;
    int decimals;
    double expected;
};

// Each case feeds a raw value and a number of decimals to RoundShown and names the double that
// should be shown.
class RoundShownTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(RoundShownTest, HalvesGoAwayFromZero)
{
    const ShownCase c = GetParam();
    const double shown = RoundShown(c.value, c.decimals);
    EXPECT_DOUBLE_EQ(shown, c.expected) << c.value << " at " << c.decimals;
    // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check. The case
    // -0.004 at 2 decimals is the one that could come out as a negative zero and be displayed with
    // a minus sign.
    EXPECT_FALSE(std::signbit(shown) && shown == 0) << "no negative zero";
}

INSTANTIATE_TEST_SUITE_P(Report, RoundShownTest,
                         ::testing::Values(ShownCase{-1.235, 2, -1.24},  // half away, also below zero
                                           ShownCase{-1.234, 2, -1.23},  // adding half and cutting gave -1.22
                                           ShownCase{1.235, 2, 1.24}, ShownCase{1.234, 2, 1.23},
                                           ShownCase{-2.5, 0, -3}, ShownCase{2.5, 0, 3},
                                           ShownCase{-0.004, 2, 0}, ShownCase{12.3456, 3, 12.346},
                                           ShownCase{-12.3454, 3, -12.345}));

// ---- the frame over an account set

ResultColumn column(const char* field, const char* type, const char16_t* title, int decimals = -1, bool cost = false)
{
    ResultColumn c;
    // The field and type are read as Latin-1, so they must stay plain ASCII; only the title, given
    // as UTF-16, may hold Chinese text.
    c.field = QLatin1String(field);
    c.type = QLatin1String(type);
    c.title = QString::fromUtf16(title);
    c.decimals = decimals;
    c.cost = cost;
    return c;
}

// The fixture's columns: department, medicine, a quantity with ties, an amount and a cost.
QList<ResultColumn> stockColumns()
{
    // A '|' in a title splits it into stacked heading lines; the export test below finds it turned
    // into a line break. Only CBJJ carries the cost flag, although KCJE is hidden with the costs
    // too when a report is exported or printed.
    return {column("BMBM", "varchar", u"部门"), column("YPBM", "varchar", u"药品|编码"),
            column("KYSL", "numeric", u"数量|可用", 2), column("KCJE", "numeric", u"金额", 2),
            column("CBJJ", "numeric", u"成本|均价", 3, true)};
}

// Supplies the stock rows, the paged query over them and the reference order. The connection and
// the data module dm come from the base class.
class ReportFrameTest : public testkit::DataModuleTest {
protected:
    // 1,000 stock rows: three departments, a quantity of seven values (many ties), unique medicines
    // numbered so that their order differs from the insertion order.
    void fillStock()
    {
        // One transaction spans all 1,000 inserts, and the rows are kept only because of the
        // commit after the loop.
        db::Transaction t(conn());
        db::Query q(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL, KCJE, CBJJ) "
                            "VALUES (:bm, :ck, :yp, :ph, :rk, :sl, :je, :cb)");
        for (int i = 0; i < 1000; ++i) {
            // 7919 shares no factor with 1000, so each n turns up exactly once. For i = 1, n is
            // 919, which gives department "02" (919 % 3 + 1 = 2), medicine "Y0919", quantity 919 %
            // 7 = 2 and amount 1148.75. The largest product, 999 * 7919, still fits an int.
            const int n = (i * 7919) % 1000;  // a permutation of 0..999
            q.bind("bm", QString("0%1").arg(n % 3 + 1))
                .bind("ck", "01")
                .bind("yp", QString("Y%1").arg(n, 4, 10, QChar('0')))
                .bind("ph", "P")
                .bind("rk", "R")
                .bind("sl", n % 7)
                .bind("je", n * 1.25)
                .bind("cb", n * 0.001)
                .exec();
        }
        t.commit();
    }
    PagedQuery stockQuery(int pageSize = 50) const
    {
        PagedQuery query;
        query.select = "SELECT BMBM, YPBM, KYSL, KCJE, CBJJ FROM KC_KCDTB WHERE CKBM=:ck";
        query.params = {{"ck", "01"}};
        // Department and quantity repeat across many rows, so the unique medicine code must come
        // last. It makes the key order total, and a page can then continue after the previous
        // page's last row without skipping or repeating a tie. wholeOrder() sorts by the same
        // three columns and has to change along with this list.
        query.keys = {db::Name("BMBM"), db::Name("KYSL"), db::Name("YPBM")};
        query.totals = {db::Name("KYSL"), db::Name("KCJE")};
        query.pageSize = pageSize;
        // With the limit equal to the page size, the 1,000 rows are read as pages for the page
        // sizes used here. Tests of the whole read raise this limit themselves.
        query.readWholeUpTo = pageSize;
        return query;
    }
    // The medicines in key order, read whole.
    QStringList wholeOrder()
    {
        // This plain ordered read does not go through PagedResult, which is what makes it a
        // reference for the paged results.
        QStringList codes;
        db::Query q(conn(), "SELECT YPBM FROM KC_KCDTB WHERE CKBM=:ck ORDER BY BMBM, KYSL, YPBM");
        q.bind("ck", "01").exec();
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }
    // Every page's codes from where the result stands to its end.
    static QList<QStringList> pagesOf(PagedResult& result)
    {
        // Reading moves the result on, so afterwards it stands at its end; a caller wanting the
        // pages again has to restart it.
        QList<QStringList> pages;
        while (!result.atEnd())
            pages << codesOf(result.ReadNext());
        return pages;
    }
    static QStringList codesOf(const ResultPage& page)
    {
        // The column is looked up without regard to case because PostgreSQL reports unquoted names
        // in lower case, and the anchors keep longer names from matching. If the column were
        // absent, the index would be -1 and the codes would come out as empty strings, which fails
        // the comparison.
        const int at = int(page.fields.indexOf(QRegularExpression("^ypbm$", QRegularExpression::CaseInsensitiveOption)));
        QStringList codes;
        for (const QVariantList& row : page.rows)
            codes << row.value(at).toString();
        return codes;
    }
};

TEST_P(ReportFrameTest, ResultTableCarriesTitlesDecimalsAndTheCostFlagToTheGrid)
{
    for (const bool hideCost : {false, true}) {
        SCOPED_TRACE(hideCost ? "HideCost" : "sees costs");
        // The setting is changed before the table is applied to the grid, since ApplyTo is the
        // step that receives the data module.
        dm->Settings.HideCost = hideCost;
        ResultTable table(conn());
        table.AddColumns(stockColumns());
        ResultColumn key = column("CKBM", "varchar", u"仓库");
        // A column that is not shown still holds its value in the table; it is only invisible in
        // the grid. That lets a report keep a key such as the warehouse code for its own use.
        key.shown = false;
        table.AddColumn(key);
        table.AppendRow({{"BMBM", "01"}, {"YPBM", "Y1"}, {"KYSL", 1.234}, {"CBJJ", 2.5}, {"CKBM", "01"}});
        // The returned value is the new row's index, here 1, since one ordinary row was appended
        // before. That index is what isTotalsRow() takes.
        const int total = table.AppendTotalsRow({{"BMBM", "合计"}, {"KYSL", 1.234}});
        EXPECT_TRUE(table.isTotalsRow(total));
        EXPECT_FALSE(table.isTotalsRow(0));
        EXPECT_FALSE(table.rows().HasPendingUpdates() && !table.rows().table().text().isEmpty()) << "never written";

        RowSetModel model(table.rows());
        DataGrid grid;
        grid.setModel(&model);
        table.ApplyTo(grid, *dm, "ReportFrameTest");
        const GridColumn& yp = grid.columns()[grid.columnOf("YPBM")];
        EXPECT_EQ(yp.title, "药品|编码");
        EXPECT_EQ(grid.columns()[grid.columnOf("KYSL")].decimals, 2);
        EXPECT_EQ(grid.columns()[grid.columnOf("CBJJ")].decimals, 3);
        // The cost column remains in the grid's column list under HideCost and merely becomes
        // invisible, so looking it up by name still works.
        EXPECT_EQ(grid.columns()[grid.columnOf("CBJJ")].visible, !hideCost);
        EXPECT_FALSE(grid.columns()[grid.columnOf("CKBM")].visible) << "a key column stays out of sight";
        // The flagged fields are listed in brackets, and the list is the same whether or not costs
        // are hidden.
        EXPECT_EQ(table.costFields(), "[CBJJ]");
        table.Clear();
        EXPECT_EQ(table.count(), 0);
        EXPECT_FALSE(table.isTotalsRow(0));
        // Clear() drops the rows and the mark on the totals row but keeps the columns: the five
        // stock columns plus the hidden key.
        EXPECT_EQ(table.columns().size(), 6);
    }
}

TEST_P(ReportFrameTest, ResultTableTakesAQuerysRowsByNameAndShowsDatesInItsPattern)
{
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL, YXQZ) "
                     "VALUES ('01', '01', 'Y1', 'P', 'R', 3, '2027-05-06 00:00:00')");
    ResultTable table(conn());
    table.AddColumns(stockColumns());
    ResultColumn expiry = column("YXQZ", "varchar", u"有效期至");
    // The column is typed as text and holds the formatted date, so the inserted time of day is
    // gone from the value read back below.
    expiry.dateFormat = "yyyy/MM/dd";
    table.AddColumn(expiry);
    // The query and the table overlap only in part: SCPH has no column in the table, and four of
    // the table's columns are not selected. Matching by position would therefore put values under
    // the wrong titles.
    db::Query q(conn(), "SELECT K.YPBM, K.KYSL, K.YXQZ, K.SCPH FROM KC_KCDTB K WHERE K.BMBM=:bm");
    q.bind("bm", "01").exec();
    EXPECT_EQ(table.AppendRows(q), 1);
    EXPECT_EQ(table.value(0, "YPBM").toString(), "Y1") << "PostgreSQL's lower-case names match too";
    EXPECT_DOUBLE_EQ(table.value(0, "KYSL").toDouble(), 3);
    EXPECT_EQ(table.value(0, "YXQZ").toString(), "2027/05/06");
}

// Rows handed over one at a time (their values moved on, their cells kept in shared blocks) are
// the rows AppendRow makes of the same values: typed and rounded alike, empty where null, the
// after a reset to other columns, and in a row too wide to share a block.
TEST_P(ReportFrameTest, RowsHandedOverOneAtATimeEqualRowsAppendedOneByOne)
{
    struct Case {
        const char* what;
        QList<ResultColumn> columns;
        QList<QVariantList> rows;
    };
    QList<ResultColumn> wide;
    QVariantList wideRow;
    for (int i = 0; i < 700; ++i) {
        const QByteArray field = "C" + QByteArray::number(i);
        wide << column(field.constData(), i % 2 ? "numeric" : "varchar", u"列", 2);
        // Every third value is null; of the rest, odd columns hold numbers and even ones text.
        // Columns 0 to 5 give null, 1.125, "2", null, "4", 5.125. Each number ends in .125, an
        // exact tie at two decimals, so a difference in rounding between the two ways of appending
        // would show.
        wideRow << (i % 3 == 0 ? QVariant() : i % 2 ? QVariant(i + 0.125) : QVariant(QString::number(i)));
    }
    const std::vector<Case> cases = {
        {"texts, numbers rounded, an int, nulls and a number given as text",
         {column("K", "varchar", u"编码"), column("N", "numeric", u"数量", 2), column("I", "int", u"次数"),
          column("S", "numeric", u"库存", 4)},
         {{QStringLiteral("A"), 1.235, 3, QVariant()}, {QString(), QVariant(), QVariant(), QStringLiteral("2.5")},
          {QStringLiteral("B"), -0.004, QVariant(), 0.0}}},
        {"other columns after a reset", {column("X", "numeric", u"金额", 3), column("Y", "varchar", u"名称")},
         {{1.23456, QStringLiteral("甲")}, {QVariant(), QStringLiteral("")}}},
        {"a row too wide to share a block", wide, {wideRow, wideRow}},
    };
    // Both tables serve all the cases, so from the second case on ResetColumns meets a table that
    // still holds the previous case's rows and columns.
    ResultTable handed(conn()), oneByOne(conn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handed.ResetColumns(c.columns);
        oneByOne.ResetColumns(c.columns);
        QStringList fields;
        for (const ResultColumn& col : c.columns)
            fields << col.field;
        int next = 0;
        // The callback fills the list it is given and returns true for a row, or returns false to
        // end the rows.
        handed.AppendRows(fields, [&](QVariantList& values) {
            if (next == c.rows.size())
                return false;
            // The list is assigned anew for each row, so the table may move the values out of it
            // after each call without harming the next row.
            values = c.rows[next++];
            return true;
        });
        for (const QVariantList& row : c.rows) {
            QVariantMap m;
            for (int i = 0; i < fields.size(); ++i)
                m.insert(fields[i], row[i]);
            oneByOne.AppendRow(m);
        }
        // The loop below reads both tables by the same row numbers, so a difference in count has
        // to stop the test here.
        ASSERT_EQ(handed.count(), oneByOne.count());
        for (int r = 0; r < handed.count(); ++r)
            for (const QString& f : fields) {
                const QVariant a = handed.value(r, f), b = oneByOne.value(r, f);
                EXPECT_EQ(a.isNull(), b.isNull()) << r << " " << f.toStdString();
                // Types are compared separately because QVariant's equality converts between
                // number types: an int 3 and a double 3.0 count as equal.
                EXPECT_EQ(a.typeId(), b.typeId()) << r << " " << f.toStdString();
                EXPECT_EQ(a, b) << r << " " << f.toStdString();
            }
    }
}

TEST_P(ReportFrameTest, GroupedRowsAreWrittenInKeyOrderWithTheValuesFilledByKey)
{
    struct Case {
        const char* what;
        QList<QStringList> reads;  // the keys of each read, as the server sent them
        QStringList expected;
    };
    QStringList descending, ascending;
    // Two-digit numbers keep the text order equal to the number order. The twenty keys from K20
    // down to K01 make every row a run of its own.
    for (int i = 20; i >= 1; --i)
        descending << QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
    ascending = descending;
    std::reverse(ascending.begin(), ascending.end());
    const std::vector<Case> cases = {
        {"two ordered reads, the second's new keys between the first's", {{"B", "D", "F"}, {"A", "D", "E", "G"}},
         {"A", "B", "D", "E", "F", "G"}},
        {"one read out of order", {{"C", "A", "B"}}, {"A", "B", "C"}},
        {"a read in reverse order (more runs than are merged)", {descending}, ascending},
    };
    for (const Case& c : cases) {
        report::GroupedResult result({{QStringLiteral("N"), QString(), 2}, {QStringLiteral("S"), QString(), 4}});
        for (const QStringList& keys : c.reads) {
            report::LineSumRows rows;
            rows.fields = QStringList{QStringLiteral("K"), QStringLiteral("N")};
            // The cells lie flat, row after row in the order of the fields: key, amount, key,
            // amount. Each occurrence of a key adds 1.25.
            for (const QString& k : keys)
                rows.cells << k << 1.25;
            // Merging a second read into the same result adds to the keys already there and
            // inserts the new ones. In the first case D occurs in both reads and ends at 2.5.
            result.merge(rows, QStringLiteral("K"), {QStringLiteral("K")}, {{QStringLiteral("N"), QStringLiteral("N")}});
        }
        // Z occurs in no read, so its value must not create a row. B's value of 0 is expected to
        // leave the cell empty, just like a key without a value.
        result.fill(QStringLiteral("S"), {{QStringLiteral("D"), 2.5}, {QStringLiteral("B"), 0}, {QStringLiteral("Z"), 7}});
        // The ordinary rows get 1 and the totals row 0, as checked below.
        result.constant(QStringLiteral("Sort"), 1, 0);
        ResultTable table(conn());
        table.AddColumns({column("K", "varchar", u"编码"), column("N", "numeric", u"数量", 2), column("S", "numeric", u"库存", 4), column("Sort", "int", u"")});
        result.writeTo(table, QStringLiteral("K"), QStringLiteral("K"), QStringLiteral("合计"), true);
        // One row more than the keys: the totals row, which comes last.
        ASSERT_EQ(table.count(), c.expected.size() + 1) << c.what;
        QStringList written;
        for (int r = 0; r + 1 < table.count(); ++r)
            written << table.value(r, "K").toString();
        EXPECT_EQ(written, c.expected) << c.what;
        EXPECT_TRUE(table.isTotalsRow(table.count() - 1)) << c.what;
        // Each key's sum of its reads, the totals row the sum of all.
        int all = 0;
        // Counts every occurrence, also of repeated keys. The first case has 3 + 4 = 7, so its
        // totals row must show 7 * 1.25 = 8.75.
        for (const QStringList& keys : c.reads)
            all += int(keys.size());
        for (int r = 0; r < table.count(); ++r) {
            const QString k = table.value(r, "K").toString();
            int times = 0;
            for (const QStringList& keys : c.reads)
                times += int(keys.count(k));
            EXPECT_DOUBLE_EQ(table.value(r, "N").toDouble(), 1.25 * (table.isTotalsRow(r) ? all : times)) << c.what << " " << k.toStdString();
            EXPECT_EQ(table.value(r, "Sort").toInt(), table.isTotalsRow(r) ? 0 : 1) << c.what << " " << k.toStdString();
        }
        // Only the first case contains D. In the others the index is -1, which equals no row
        // number, so every S cell there must be null.
        const int d = int(written.indexOf(QStringLiteral("D")));
        for (int r = 0; r < table.count(); ++r)
            if (r == d)
                EXPECT_DOUBLE_EQ(table.value(r, "S").toDouble(), 2.5) << c.what;
            else
                EXPECT_TRUE(table.value(r, "S").isNull()) << c.what << ": a key without a value, one of 0, the totals row";
    }
}

TEST_P(ReportFrameTest, PagesReadToTheEndEqualTheWholeReadWithTiesBrokenByTheLastKey)
{
    fillStock();
    const QStringList whole = wholeOrder();
    ASSERT_EQ(whole.size(), 1000);

    PagedResult result(conn(), stockQuery(50));
    result.Open();
    EXPECT_EQ(result.count(), 1000);
    EXPECT_FALSE(result.readsWhole());
    double kysl = 0, kcje = 0;
    // The quantities and amounts depend on n alone, so summing over n from 0 to 999 gives the
    // table's totals whatever the insertion order was.
    for (int n = 0; n < 1000; ++n) {
        kysl += n % 7;
        kcje += n * 1.25;
    }
    EXPECT_NEAR(result.total("KYSL").toDouble(), kysl, 1e-6);
    // Asking in lower case checks that totals are found by name regardless of case.
    EXPECT_NEAR(result.total("kcje").toDouble(), kcje, 1e-6);

    QStringList paged;
    int pages = 0;
    while (!result.atEnd()) {
        const ResultPage page = result.ReadNext();
        EXPECT_LE(page.rows.size(), 50);
        paged += codesOf(page);
        ++pages;
    }
    EXPECT_EQ(paged, whole) << "no row repeated, dropped or out of order";
    // 1000 / 50 makes 20 pages; one more read is tolerated, for a result that learns of its end
    // only from an empty page.
    EXPECT_LE(pages, 21);

    // ReadLast() works from any position, here after the end was reached, and leaves the result at
    // its end again, so a further ReadNext() gives no rows.
    const ResultPage last = result.ReadLast();
    EXPECT_EQ(codesOf(last), whole.mid(950));
    EXPECT_TRUE(result.atEnd());
    EXPECT_TRUE(result.ReadNext().rows.isEmpty());

    // A count that the page size does not divide: the last page holds the rest.
    PagedResult odd(conn(), stockQuery(300));
    odd.Open();
    // 1000 = 3 * 300 + 100, so the last page starts at row 900 and holds 100 rows. Taking the last
    // 300 rows instead would shift it against the pages read forwards.
    EXPECT_EQ(codesOf(odd.ReadLast()), whole.mid(900));
    QStringList all;
    // ForEachPage() starts from the first row even though ReadLast() has just moved the result to
    // its end.
    odd.ForEachPage([&](const ResultPage& page) { all += codesOf(page); });
    EXPECT_EQ(all, whole);
}

// The count and totals read beside the first page give what the separate aggregate gives, and
// the pages after it go on from its last row, for a large, a small, an exactly paged and an empty
// result.
TEST_P(ReportFrameTest, TheCountReadWithTheFirstPageEqualsTheSeparateCount)
{
    fillStock();
    struct Case {
        const char* name;
        QString top;  // the medicines below this code
        int pageSize;
        int readWholeUpTo;
    };
    // The codes run from Y0000 to Y0999, so the bounds select 1000, 40, 100 and 0 rows. "Y"
    // selects none because every code continues after that letter and sorts behind it. The 100
    // rows make exactly two pages of 50.
    const Case cases[] = {{"paged", "Y9999", 50, 50},
                          {"small, read whole", "Y0040", 50, 100},
                          {"a count the page divides", "Y0100", 50, 50},
                          {"empty", "Y", 50, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedQuery query = stockQuery(c.pageSize);
        query.readWholeUpTo = c.readWholeUpTo;
        query.select += " AND YPBM<:top";
        query.params.append({QStringLiteral("top"), c.top});
        PagedResult separate(conn(), query);
        separate.Open();
        query.countWithFirstPage = true;
        PagedResult together(conn(), query);
        together.Open();
        // In the empty case no first row exists to carry a count, yet the count must still come
        // out as 0.
        EXPECT_EQ(together.count(), separate.count());
        EXPECT_NEAR(together.total("KYSL").toDouble(), separate.total("KYSL").toDouble(), 1e-6);
        EXPECT_NEAR(together.total("KCJE").toDouble(), separate.total("KCJE").toDouble(), 1e-6);
        EXPECT_EQ(together.readsWhole(), separate.readsWhole());
        QStringList a, b;
        std::vector<QStringList> fieldsA, fieldsB;
        while (!separate.atEnd()) {
            const ResultPage page = separate.ReadNext();
            a += codesOf(page);
            fieldsA.push_back(page.fields);
        }
        while (!together.atEnd()) {
            const ResultPage page = together.ReadNext();
            b += codesOf(page);
            fieldsB.push_back(page.fields);
        }
        EXPECT_EQ(b, a) << "the same rows in the same pages' order";
        // The field lists are compared page by page, so a helper column left on the first page
        // alone would be noticed too.
        EXPECT_EQ(fieldsB, fieldsA) << "no count column left on a page";
        // Back to the start, the first page is the same again.
        together.Restart();
        // A result read whole may be smaller than the page size; mid() then returns just its 40
        // rows, so one comparison fits both ways of reading.
        EXPECT_EQ(codesOf(together.ReadNext()), a.mid(0, c.pageSize));

        // The statement counting its rows itself: the same count and pages, the column on none.
        PagedQuery own = query;
        own.countWithFirstPage = false;
        // COUNT(*) OVER () puts the full row count on every row without grouping them. The inner
        // statement keeps its placeholders, so the parameters of the original query still apply.
        // countField tells the result which column to take as the count and leave off its pages.
        own.select = "SELECT S.*, COUNT(*) OVER () AS OWN_N FROM (" + query.select + ") S";
        own.countField = "OWN_N";
        PagedResult counted(conn(), own);
        counted.Open();
        EXPECT_EQ(counted.count(), separate.count());
        EXPECT_EQ(counted.readsWhole(), separate.readsWhole());
        QStringList o;
        std::vector<QStringList> fieldsO;
        while (!counted.atEnd()) {
            const ResultPage page = counted.ReadNext();
            o += codesOf(page);
            fieldsO.push_back(page.fields);
        }
        EXPECT_EQ(o, a);
        EXPECT_EQ(fieldsO, fieldsA);
        if (separate.count() > 0) {
            EXPECT_EQ(codesOf(counted.ReadLast()), codesOf(separate.ReadLast()));
        }
    }
}

// A statement given as the union of its parts, whose rows interleave in key order: every page,
// the last one, the count and the totals are those of the one statement, for page sizes that
// split runs of equal first keys.
TEST_P(ReportFrameTest, AQueryByPartsPagesCountsAndEndsAsTheOneStatement)
{
    fillStock();
    const QStringList whole = wholeOrder();
    const bool pg = conn().dialect().kind() == db::Kind::PostgreSQL;
    // Remembered before any result is opened, so that a planner setting changed for the count and
    // not put back shows up at the end.
    const QString setting = pg ? db::scalar(conn(), "show random_page_cost").toString() : QString();
    // The 1,000 rows spread over 21 pairs of department and quantity, 47 or 48 rows each, and over
    // departments of 333 or 334 rows. Pages of 7 and 50 cut through the pairs and pages of 300
    // through a department. With 7, the last page holds only 6 rows (142 * 7 = 994).
    for (const int pageSize : {7, 50, 300}) {
        SCOPED_TRACE(pageSize);
        const PagedQuery one = stockQuery(pageSize);
        PagedQuery parts = one;
        // The amount is n * 1.25, so the parts split at n = 480 into 480 and 520 rows. They must
        // not overlap and must leave no gap, because UNION ALL would count a shared row twice.
        // Both parts hold rows of every department and quantity, so their rows have to be merged
        // by key.
        parts.parts = {"SELECT BMBM, YPBM, KYSL, KCJE, CBJJ FROM KC_KCDTB WHERE CKBM=:ck0 AND KCJE<600",
                       "SELECT BMBM, YPBM, KYSL, KCJE, CBJJ FROM KC_KCDTB WHERE CKBM=:ck1 AND KCJE>=600"};
        parts.select = parts.parts.join(" UNION ALL ");
        // Each part has a placeholder name of its own, and both are bound to the same warehouse.
        parts.params = {{"ck0", "01"}, {"ck1", "01"}};
        parts.indexedAggregate = true;
        PagedResult a(conn(), one), b(conn(), parts);
        a.Open();
        b.Open();
        EXPECT_EQ(b.count(), 1000);
        EXPECT_NEAR(b.total("KYSL").toDouble(), a.total("KYSL").toDouble(), 1e-6);
        EXPECT_NEAR(b.total("KCJE").toDouble(), a.total("KCJE").toDouble(), 1e-6);
        const QList<QStringList> pagesA = pagesOf(a), pagesB = pagesOf(b);
        EXPECT_EQ(pagesB, pagesA);
        QStringList all;
        for (const QStringList& page : pagesB)
            all += page;
        EXPECT_EQ(all, whole);
        // Both results were read to their end by pagesOf(), so this also checks the jump to the
        // last page from there.
        EXPECT_EQ(codesOf(b.ReadLast()), codesOf(a.ReadLast()));
        EXPECT_TRUE(b.ReadNext().rows.isEmpty());
    }
    // The planner's setting is the session's own again after the count.
    if (pg) {
        EXPECT_EQ(db::scalar(conn(), "show random_page_cost").toString(), setting);
    }
}

// Read with the server's parallel workers made cheap: the same count and pages, and the
// session's own settings again after the aggregate and each page.
TEST_P(ReportFrameTest, AQueryReadInParallelPagesAsReadAlone)
{
    fillStock();
    const bool pg = conn().dialect().kind() == db::Kind::PostgreSQL;
    // Joins the two cost settings into one string so they can be compared in one step; on other
    // databases it stays empty and the comparisons hold trivially.
    const auto settings = [&] {
        return pg ? db::scalar(conn(), "show parallel_setup_cost").toString() + u'/' +
                        db::scalar(conn(), "show parallel_tuple_cost").toString()
                  : QString();
    };
    const QString before = settings();
    // Runs once with the separate count and once with the count taken along with the first page,
    // since the two open the result by different statements.
    for (const bool firstPage : {false, true}) {
        SCOPED_TRACE(firstPage);
        PagedQuery alone = stockQuery(50);
        alone.params = {{"ck", "01"}};
        alone.countWithFirstPage = firstPage;
        PagedQuery parallel = alone;
        parallel.parallelReads = true;
        PagedResult a(conn(), alone), b(conn(), parallel);
        a.Open();
        b.Open();
        // Checked right after Open() and again after all pages, so a setting left behind by either
        // step can be told apart.
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(b.count(), a.count());
        EXPECT_EQ(pagesOf(b), pagesOf(a));
        EXPECT_EQ(settings(), before);
    }
}

TEST_P(ReportFrameTest, ASmallResultIsReadWhole)
{
    fillStock();
    PagedQuery query = stockQuery(50);
    query.params = {{"ck", "01"}};
    query.select += " AND YPBM<:top";
    query.params.append({QStringLiteral("top"), QStringLiteral("Y0040")});
    query.readWholeUpTo = 100;
    PagedResult result(conn(), query);
    result.Open();
    // The codes Y0000 to Y0039 lie below the bound. 40 rows are within the limit of 100, so a
    // single read brings them all and ends the result.
    EXPECT_EQ(result.count(), 40);
    EXPECT_TRUE(result.readsWhole());
    EXPECT_EQ(result.ReadNext().rows.size(), 40);
    EXPECT_TRUE(result.atEnd());
}

TEST_P(ReportFrameTest, TheGridFetchesPagesAsItScrollsAndJumpsToTheLast)
{
    fillStock();
    ResultTable table(conn());
    table.AddColumns(stockColumns());
    PagedResult result(conn(), stockQuery(50));
    result.Open();
    PagedResultModel model(table, result);
    model.Reload();
    // Reload() loads just the first page; the remaining rows wait until the view asks for them.
    EXPECT_EQ(model.rowCount(), 50);
    EXPECT_TRUE(model.canFetchMore({}));

    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    // A Qt item view asks its model for more rows when its scroll bar reaches the end. Handling
    // the events after each scroll lets the view take in the added rows, so that the next scroll
    // has a new bottom to reach.
    for (int i = 0; i < 5; ++i) {
        view.scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_GT(model.rowCount(), 50) << "the view asked for more near the end";
    // 1000 is a multiple of 50, so whole pages are added each time and a remainder would mean lost
    // or repeated rows.
    EXPECT_EQ(model.rowCount() % 50, 0);
    EXPECT_EQ(table.value(50, "YPBM").toString(), wholeOrder()[50]);

    model.ShowLast();
    // The last page replaces the rows loaded so far instead of joining them, since the rows
    // between would be missing. Row 49 of the table is therefore the last of the whole result.
    EXPECT_EQ(model.rowCount(), 50);
    EXPECT_EQ(table.value(49, "YPBM").toString(), wholeOrder().last());
    EXPECT_FALSE(model.canFetchMore({}));
}

// A report of the fixture's rows: 汇总 fills the table, the footers show the sums.
class StockReport : public TReportForm {
public:
    explicit StockReport(TFormDM& dm, bool asTab = false)
        : TReportForm(nullptr, dm, "FormStockReport", "库存测试表", asTab)
    {
        frame->table().AddColumns(stockColumns());
        for (const char* f : {"KYSL", "KCJE"})
            const_cast<ResultColumn*>(frame->table().column(f))->footer = "sum";
    }
    // Lets a test tell that a click really started a run, even when the rows look the same as
    // before.
    int runs = 0;

protected:
    void Run() override
    {
        ++runs;
        // Without clearing first, a second run would append its rows to those of the first.
        frame->table().Clear();
        db::Query q(frame->dm().MainConnection, "SELECT BMBM, YPBM, KYSL, KCJE, CBJJ FROM KC_KCDTB WHERE BMBM=:bm");
        q.bind("bm", "01").exec();
        frame->table().AppendRows(q);
        // The grid and its footers are brought up to date only after all rows are in the table.
        frame->showTable();
    }
};

// A report whose column set changes (one per kind of document) resets its columns: the rows and
// the paged result go, the grid shows the new columns alone with their titles and decimals, and a
// later page or row of the new columns shows.
TEST_P(ReportFrameTest, AColumnResetShowsTheNewColumnsAlone)
{
    fillStock();
    StockReport report(*dm);
    // Starts from a paged result on purpose, so the reset has both loaded rows and an open result
    // to discard.
    report.frame->showPaged(stockQuery(50));
    ASSERT_EQ(report.frame->table().count(), 50);
    report.frame->ResetColumns({column("ID", "varchar", u"单据编号"), column("ZJE", "numeric", u"总金额", 2)});
    EXPECT_EQ(report.frame->table().count(), 0);
    EXPECT_EQ(report.frame->paged(), nullptr);
    EXPECT_EQ(report.frame->table().column("YPBM"), nullptr);
    DataGrid& grid = *report.frame->grid;
    EXPECT_EQ(grid.columnOf("YPBM"), -1);
    ASSERT_GE(grid.columnOf("ZJE"), 0);
    EXPECT_EQ(grid.columns()[grid.columnOf("ZJE")].title, "总金额");
    EXPECT_EQ(grid.columns()[grid.columnOf("ZJE")].decimals, 2);
    EXPECT_EQ(report.frame->model()->columnCount(), 2);
    // The row also names a field of the old column set. It has no column any more and must neither
    // fail nor bring the column back.
    report.frame->table().AppendRow({{"ID", "R1"}, {"ZJE", 1.5}, {"YPBM", "Y1"}});
    report.frame->showTable();
    EXPECT_EQ(report.frame->model()->rowCount(), 1);
    // And back to the first set, read as pages again.
    report.frame->ResetColumns(stockColumns());
    report.frame->showPaged(stockQuery(50));
    EXPECT_EQ(report.frame->table().count(), 50);
    EXPECT_EQ(report.frame->table().value(0, "YPBM").toString(), wholeOrder().first());
}

TEST_P(ReportFrameTest, TheToolbarRunsTheReportAndTheFooterShowsItsSums)
{
    // The run reads department 01 only: 1.5 - 0.5 = 1.00 and 10.25 + 2 = 12.25. The row of
    // department 02 would raise the sums to 101.00 and 112.25 if it slipped in.
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL, KCJE, CBJJ) VALUES "
                     "('01', '01', 'Y1', 'P', 'R', 1.5, 10.25, 1), ('01', '01', 'Y2', 'P', 'R', -0.5, 2, 1), "
                     "('02', '01', 'Y3', 'P', 'R', 100, 100, 1)");
    StockReport report(*dm);
    report.show();
    QTest::mouseClick(report.frame->btRun, Qt::LeftButton);
    EXPECT_EQ(report.runs, 1);
    DataGrid& grid = *report.frame->grid;
    EXPECT_EQ(report.frame->model()->rowCount(), 2);
    EXPECT_EQ(grid.footerText(grid.columnOf("KYSL")), "1.00");
    EXPECT_EQ(grid.footerText(grid.columnOf("KCJE")), "12.25");

    QTest::mouseClick(report.frame->btRun, Qt::LeftButton);
    EXPECT_EQ(report.runs, 2);
    EXPECT_EQ(report.frame->model()->rowCount(), 2) << "a new run replaces the rows";

    // A paged result's footers come from the aggregate, not from the rows fetched so far.
    fillStock();
    report.frame->showPaged(stockQuery(50));
    EXPECT_EQ(report.frame->model()->rowCount(), 50);
    // The three rows inserted above are still in the table, and their amounts 10.25 + 2 + 100 come
    // first. The filled rows add 499500 * 1.25 = 624375, so the footer reads 624487.25, while the
    // grid holds only 50 rows.
    double kcje = 112.25;
    for (int n = 0; n < 1000; ++n)
        kcje += n * 1.25;
    EXPECT_EQ(grid.footerText(grid.columnOf("KCJE")), QString::number(kcje, 'f', 2));

    QTest::mouseClick(report.frame->btExit, Qt::LeftButton);
    EXPECT_FALSE(report.isVisible());
}

TEST_P(ReportFrameTest, AsATabTheReportHasItsTabUntilItsExit)
{
    testkit::ChildTabs tabs(*dm);
    ASSERT_EQ(FormDM, dm.get());
    // The form frees itself when it closes, so it is created with new, and the QPointer turns null
    // at that moment instead of dangling.
    QPointer<StockReport> report = new StockReport(*dm, true);
    EXPECT_EQ(tabs.tabs.count(), 2);
    EXPECT_GE(tabs.area.indexOf(report.data()), 0);
    QTest::mouseClick(report->frame->btExit, Qt::LeftButton);
    // The deletion is only posted when the form closes, and the test runs no event loop that would
    // carry it out. Sending the deferred deletes by hand makes it happen before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(report.isNull()) << "freed when it closes";
    EXPECT_EQ(tabs.tabs.count(), 1);
}

TEST_P(ReportFrameTest, APagedExportWritesEveryRowAndNoCostColumnUnderHideCost)
{
    fillStock();
    QTemporaryDir dir;
    for (const bool hideCost : {false, true}) {
        SCOPED_TRACE(hideCost ? "HideCost" : "sees costs");
        dm->Settings.HideCost = hideCost;
        StockReport report(*dm);
        report.frame->showPaged(stockQuery(50));
        const QString file = dir.filePath(hideCost ? "hidden.xlsx" : "shown.xlsx");
        QString error;
        ASSERT_TRUE(report.frame->WriteExport(file, error)) << error.toStdString();
        // The export reads all 1,000 rows itself; the page shown in the grid must not change
        // through it.
        EXPECT_EQ(report.frame->model()->rowCount(), 50) << "the grid stays where it was";

        XlsxWorkbook book;
        ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
        XlsxTable sheet;
        ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
        ASSERT_EQ(sheet.Titles.value(0), "库存测试表") << "the title row";
        // One row of column titles and 1,000 rows of data. The report's title stands apart in
        // Titles, so Rows[0] holds the column titles and the data runs from 1 to 1000.
        ASSERT_EQ(sheet.Rows.size(), 1001);
        const QVariantList titles = sheet.Rows[0];
        // The amount at cost (KCJE) is one of the cost columns of every grid, besides the flagged one.
        EXPECT_EQ(titles.size(), hideCost ? 3 : 5);
        EXPECT_EQ(titles.contains(QVariant("成本\n均价")), !hideCost);
        EXPECT_EQ(titles.contains(QVariant("金额")), !hideCost);
        EXPECT_EQ(titles.value(1).toString(), "药品\n编码");
        const QStringList whole = wholeOrder();
        EXPECT_EQ(sheet.Rows[1].value(1).toString(), whole.first());
        EXPECT_EQ(sheet.Rows[1000].value(1).toString(), whole.last());
        // Quantities must arrive as numbers, not as text. Index 2 is the quantity with and without
        // costs, because both cost columns stand to the right of it.
        EXPECT_EQ(sheet.Rows[1000].value(2).typeId(), QMetaType::Double);
    }
}

TEST_P(ReportFrameTest, APrintShowsTitleAndFooterAndNoCostColumnUnderHideCost)
{
    // The three figures differ in their digits, so each can be searched for in the PDF text
    // without matching another one.
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL, KCJE, CBJJ) VALUES "
                     "('01', '01', 'Y1', 'P', 'R', 1.5, 10.25, 7.777)");
    QTemporaryDir dir;
    for (const bool hideCost : {false, true}) {
        SCOPED_TRACE(hideCost ? "HideCost" : "sees costs");
        dm->Settings.HideCost = hideCost;
        StockReport report(*dm);
        report.resize(900, 400);
        report.frame->printOptions.FooterText = "制表人：张三";
        QTest::mouseClick(report.frame->btRun, Qt::LeftButton);
        // What 打印 hands to the preview, laid out to a PDF.
        TablePrintOptions options = report.frame->printOptions;
        options.Title = report.frame->printTitle();
        const QList<TablePrintColumn> columns = report.frame->printColumns();
        // The template and the dataset are built from the same column list, which printColumns()
        // has already cut down under HideCost. Taking two different lists could leave the layout
        // asking for a column that the data lacks.
        report::ReportEngine engine(TablePrintTemplate(options, columns));
        engine.SetDataset("DATA", TablePrintDataset(*report.frame->model(), columns));
        const QString file = dir.filePath(hideCost ? "hidden.pdf" : "shown.pdf");
        engine.SavePdf(file);
        const QString text = testkit::PdfPageTexts(file).join("\n");
        EXPECT_TRUE(text.contains("库存测试表")) << text.toStdString();
        EXPECT_TRUE(text.contains("制表人：张三"));
        EXPECT_TRUE(text.contains("1.50"));
        EXPECT_EQ(text.contains("10.25"), !hideCost);
        EXPECT_EQ(text.contains("7.777"), !hideCost);
        // Only the second half of the title is searched for, since '|' splits it and the halves
        // need not be adjacent in the PDF text.
        EXPECT_EQ(text.contains("均价"), !hideCost);
    }
}

TEST_P(ReportFrameTest, AChosenBusinessFormatPrintsWithTheReportsVariablesElseThePlainTable)
{
    db::exec(conn(), "INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KYSL, KCJE, CBJJ) VALUES "
                     "('01', '01', 'Y1', 'P', 'R', 1.5, 10.25, 1)");
    dm->LoginName = "clerk";
    dm->OperatorCode = "clerk";
    db::exec(conn(), "INSERT INTO BM_YG (BM, MC, QY_FLAG, PrintFormatBB) VALUES ('clerk', '张三', 'T', '1')");
    StockReport report(*dm);
    // The key names the section of the print format settings in which the report's own format is
    // looked up further down.
    report.frame->printKey = "KCTEST";
    QTest::mouseClick(report.frame->btRun, Qt::LeftButton);
    QStringList asked;
    // Records each name asked for, so the test can see whether the callback was used at all. An
    // empty result means that the report does not know the variable.
    report.frame->printVariables = [&asked](const report::VariableRequest& r) -> std::optional<QVariant> {
        asked << r.name;
        if (r.name == "SHOP")
            return QVariant(QStringLiteral("一店"));
        return std::nullopt;
    };
    const auto printedPages = [&report] {
        int pages = -1;
        // The handler has to be in place before the click, because the click does not return while
        // the modal preview is open. Rejecting the dialog ends that wait. The page count stays -1
        // if no preview appears or another dialog opens instead.
        testkit::onNextModal([&pages](QWidget* w) {
            auto* preview = qobject_cast<report::TFormReportPreview*>(w);
            pages = preview ? preview->model().pageCount() : -1;
            static_cast<QDialog*>(w)->reject();
        });
        QTest::mouseClick(report.frame->btPrint, Qt::LeftButton);
        return pages;
    };

    // No format of the key chosen: the plain table print, which asks the report nothing.
    EXPECT_EQ(printedPages(), 1);
    EXPECT_TRUE(asked.isEmpty());

    // The operator's own format of the key: its references go to the report's callback.
    QTemporaryDir dir;
    TablePrintOptions own;
    // The bracketed name in the title is a reference, so printing this template makes the engine
    // ask for SHOP, which the plain table print never did.
    own.Title = "[SHOP]";
    const QString file = dir.filePath("own.frf");
    report::TemplateStore::SaveFile(file, TablePrintTemplate(own, report.frame->printColumns()));
    dm->IniPrintFormat->WriteString("KCTEST", "FileName", file);
    // With the preview switched on, the chosen format opens the same dialog that printedPages()
    // waits for.
    dm->IniPrintFormat->WriteBool("KCTEST", "Preview", true);
    EXPECT_EQ(printedPages(), 1);
    EXPECT_TRUE(asked.contains("SHOP")) << asked.join(",").toStdString();
}

// Parameterised tests run only once they are instantiated; without this line none of the
// ReportFrameTest cases would be executed.
INSTANTIATE_BOTH_KINDS(ReportFrameTest);

}  // namespace
