/*
 * Checks the print list functions directly on a RowSet without a window, and then that printed
 * labels can be scanned. The first fixture covers opening, saving, clearing and numbering a list,
 * with the failures that must leave everything as it was, and the queries that extract and find
 * medicines. The second takes the whole way from list to print buffer, PDF, page image and decoded
 * barcode. That way needs the programs pdftoppm and zbarimg.
 */
#include "docs/PrintLists.h"

#include "TestDatabase.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/ListPaging.h"
#include "print/ReportEngine.h"
#include "print/ShippedFormats.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Medicines with and without barcodes, stock in department 01, a list of operator 0001.
class PrintListsTest : public testkit::BothKinds {
protected:
    PrintListsTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // 123 has a null barcode and A123 an empty one, and both have to count as having none. The
        // categories 0101, 0102 and 02 tell a search by the start of the category apart from one
        // by the whole of it.
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, LB, JP, PZWH, QY_FLAG, PFJ, LSJ, HYJ) values "
                         "('123', '阿司匹林', null, '0101', 'ASPL', '国药准字H1', 'T', 1, 2, 3), "
                         "('8', '板蓝根', '6901234567892', '0102', 'BLG', '国药准字Z2', 'T', 4, 5, 6), "
                         "('A123', '维生素C', '', '02', 'WSSC', '国药准字H3', 'T', 7, 8, 9), "
                         "('X1', '停用药', null, '0101', 'TYY', '', 'F', 0, 0, 0)");
        // 123 lies in two batches, 5 + 2 = 7. A123 has a row with nothing left in department 01
        // but 9 in department 02.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL) values "
                         "('01', '01', '123', 'P1', '1', 5, 5), ('01', '01', '123', 'P2', '2', 2, 2), "
                         "('01', '01', '8', 'P', '3', 4, 4), ('01', '01', 'A123', 'P', '4', 0, 0), ('02', '01', 'A123', 'P', '5', 9, 9)");
    }
    QString barcodeOf(const char* code)
    {
        return db::scalar(conn(), "select TM from BM_YP where BM = :bm", {{"bm", code}}).toString();
    }
    // Appends an unsaved row for one copy and returns its index. Nothing reaches the database
    // before a save.
    int add(RowSet& rows, const char* code, const char* name = "")
    {
        const int r = rows.Append();
        rows.setValue(r, "YPBM", code);
        rows.setValue(r, "YPMC", QString::fromUtf8(name));
        rows.setValue(r, "SL", 1);
        return r;
    }
};

// The saved numbers 5 and 9 become 1 and 2, and the appended row gets 3. Operator 0002 has a row
// of the same table, which neither the save nor the delete may touch.
TEST_P(PrintListsTest, SaveRenumbersTheOperatorsRowsAndDeleteAllKeepsTheOthers)
{
    db::exec(conn(), "insert into YP_TMDY (ID, XH, YPBM, SL) values ('0001', 5, '123', 1), ('0001', 9, '8', 2), ('0002', 1, '8', 7)");
    RowSet rows(conn());
    printlists::OpenList(rows, "YP_TMDY", "0001");
    ASSERT_EQ(rows.count(), 2);
    add(rows, "A123");
    printlists::SaveList(rows, "0001");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY where ID = '0001'").toInt(), 3);
    QStringList order;
    db::Query q(conn(), "select XH, YPBM from YP_TMDY where ID = '0001' order by XH");
    q.exec();
    while (q.next())
        order << q.value(0).toString() + u':' + q.value(1).toString();
    EXPECT_EQ(order, (QStringList{"1:123", "2:8", "3:A123"}));

    printlists::DeleteAll(rows, "YP_TMDY", "0001");
    EXPECT_EQ(rows.count(), 0);
    // Clearing must not leave the removed rows waiting as deletes or inserts for a later save.
    EXPECT_FALSE(rows.HasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY where ID = '0001'").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY where ID = '0002'").toInt(), 1);
}

// A delete-all the database refuses leaves the shown list as it was, unsaved edits too.
TEST_P(PrintListsTest, AFailedDeleteAllKeepsTheListAsItWas)
{
    db::exec(conn(), "insert into YP_TMDY (ID, XH, YPBM, SL) values ('0001', 1, '123', 1), ('0001', 2, '8', 2)");
    // Both triggers refuse only the row with XH 2, so any delete already done for row 1 has to be
    // undone as well. The two databases need different trigger syntax.
    if (conn().kind() == db::Kind::PostgreSQL) {
        db::exec(conn(), "create function refuse_tmdy() returns trigger language plpgsql as $$ begin "
                         "raise exception 'refused'; end $$");
        db::exec(conn(), "create trigger refuse_tmdy before delete on YP_TMDY for each row when (old.XH = 2) "
                         "execute function refuse_tmdy()");
    } else {
        db::exec(conn(), "create trigger refuse_tmdy before delete on YP_TMDY when old.XH = 2 "
                         "begin select raise(abort, 'refused'); end");
    }
    RowSet rows(conn());
    printlists::OpenList(rows, "YP_TMDY", "0001");
    // One edit and one appended row, both unsaved: these are what a careless clearing of the list
    // would lose.
    rows.setValue(0, "SL", 5);
    add(rows, "A123");
    EXPECT_THROW(printlists::DeleteAll(rows, "YP_TMDY", "0001"), db::DbError);
    // Three rows are shown while the table holds two, because the appended one was never saved.
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(rows.value(0, "SL").toInt(), 5);
    EXPECT_EQ(rows.value(2, "YPBM").toString(), "A123");
    EXPECT_TRUE(rows.HasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY").toInt(), 2) << "rolled back";
}

// A generated code may clash in three ways: with another row of the list, with another medicine's
// own barcode, or with an extra barcode in YP_YPDM. The medicine that clashes is refused by name
// and code and keeps what it had; the others still get theirs.
TEST_P(PrintListsTest, GeneratedBarcodesSkipCodesAnotherMedicineCarries)
{
    db::exec(conn(), "insert into BM_YP (BM, MC, TM, QY_FLAG) values ('12345678901', '甲药', '111', 'T'), "
                     "('1234567890', '乙药', '222', 'T'), ('555', '丙药', '333', 'T'), ('777', '丁药', null, 'T')");
    // Another medicine already sells under 丙药's code and 丁药's (an extra barcode).
    db::exec(conn(), "update BM_YP set TM = :tm where BM = '8'", {{"tm", InStoreBarcode("555")}});
    db::exec(conn(), "insert into YP_YPDM (YPTM, YPBM) values (:tm, 'A123')", {{"tm", InStoreBarcode("777")}});
    RowSet rows(conn());
    printlists::OpenList(rows, "YP_TMDY", "0001");
    for (const char* code : {"123", "12345678901", "1234567890", "555", "777", "A123"})
        add(rows, code, code);
    // The refused come back in the order of the list, although the rows are worked through from
    // the last to the first.
    const QStringList refused = printlists::GenerateBarcodes(rows, "0001");
    // The first ten characters of 12345678901 and 1234567890 are one code: the row met first (the
    // last) gets it.
    EXPECT_EQ(refused, (QStringList{"12345678901[12345678901]", "555[555]", "777[777]"}));
    EXPECT_EQ(barcodeOf("123"), "2012300000008");
    // All ten characters are used: 201234567890 weighs 27 + 3 * 20 = 87, and 3 completes 90.
    EXPECT_EQ(barcodeOf("1234567890"), "2012345678903");
    EXPECT_EQ(barcodeOf("12345678901"), "111") << "kept";
    EXPECT_EQ(barcodeOf("555"), "333");
    EXPECT_EQ(barcodeOf("777"), "");
    EXPECT_EQ(barcodeOf("A123"), "A123") << "a code with a letter is its own barcode";
    EXPECT_EQ(rows.value(0, "YPTM").toString(), "2012300000008");
    // A refused row shows no barcode in the list either.
    EXPECT_TRUE(rows.value(1, "YPTM").isNull());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY where ID = '0001'").toInt(), 6) << "the list saved";
}

// Barcodes and list are saved as one unit, so a failure in the later list save has to take the
// barcodes back too.
TEST_P(PrintListsTest, AGenerationThatFailsChangesNoMedicine)
{
    RowSet rows(conn());
    printlists::OpenList(rows, "YP_TMDY", "0001");
    add(rows, "123");
    add(rows, "A123");
    // An operator code too wide for the list's ID fails the list's save, after the barcodes.
    EXPECT_THROW(printlists::GenerateBarcodes(rows, "0123456789abcdefXYZ"), db::DbError);
    // 123 had null and A123 an empty text before; both read as empty here.
    EXPECT_EQ(barcodeOf("123"), "");
    EXPECT_EQ(barcodeOf("A123"), "");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_TMDY").toInt(), 0);
}

TEST_P(PrintListsTest, TypedBarcodesAreStoredAtOnceWhenTheyFit)
{
    // An empty result means stored; otherwise it is the text that explains the refusal.
    EXPECT_EQ(printlists::WriteBarcode(conn(), "123", "6900000000001"), "");
    EXPECT_EQ(barcodeOf("123"), "6900000000001");
    const QString tooWide(40, u'9');
    EXPECT_FALSE(printlists::WriteBarcode(conn(), "123", tooWide).isEmpty());
    EXPECT_EQ(barcodeOf("123"), "6900000000001");
}

TEST_P(PrintListsTest, ExtractsAndLookUps)
{
    // Writes each row as code=SL. A row without SL would show 0 as well.
    auto codes = [](const QList<QVariantMap>& rows) {
        QStringList out;
        for (const QVariantMap& r : rows)
            out << r.value("BM").toString() + u'=' + QString::number(r.value("SL").toDouble());
        return out;
    };
    // Labels: stock rows of the department, summed; limited skips a maker's barcode.
    EXPECT_EQ(codes(printlists::LabelStockRows(conn(), "01", "%", false)), (QStringList{"123=7", "8=4", "A123=0"}));
    EXPECT_EQ(codes(printlists::LabelStockRows(conn(), "01", "%", true)), (QStringList{"123=7", "A123=0"}));
    // 01 is matched as the start of the category: it takes in 0101 and 0102 but not 02.
    EXPECT_EQ(codes(printlists::LabelStockRows(conn(), "01", "01", false)), (QStringList{"123=7", "8=4"}));
    // Tags: enabled medicines; in stock only those with available stock in the department.
    EXPECT_EQ(printlists::TagStockRows(conn(), "01", "%", false).size(), 3);
    // In department 01 A123 is left out because its available stock is 0. SL stays 0 even for 123
    // with 7 in stock, so the tag rows carry no stock figure.
    EXPECT_EQ(codes(printlists::TagStockRows(conn(), "01", "%", true)), (QStringList{"123=0", "8=0"}));
    EXPECT_EQ(codes(printlists::TagStockRows(conn(), "02", "02", true)), (QStringList{"A123=0"}));

    EXPECT_EQ(printlists::AvailableStock(conn(), "01", "123"), 7);
    // A medicine without stock rows gives 0.
    EXPECT_EQ(printlists::AvailableStock(conn(), "01", "X1"), 0);
    db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, PFJ, LSJ, HYJ) values ('01', '123', 1.5, 2.5, 3.5)");
    // The medicine's own prices are passed in as the fallback: department 02 has no row in
    // YP_PRICE, so its LSJ is the 2 given here.
    const printlists::Prices own{1, 2, 3};
    EXPECT_DOUBLE_EQ(printlists::DepartmentPrices(conn(), "01", "123", own).LSJ.toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(printlists::DepartmentPrices(conn(), "02", "123", own).LSJ.toDouble(), 2);

    // A typed text finds barcode, code, pinyin initials or approval number; disabled never.
    for (const auto& [text, found] : {std::pair{"6901234567892", "8"}, std::pair{"A123", "A123"}, std::pair{"spl", "123"},
                                      std::pair{"准字Z", "8"}, std::pair{"TYY", ""}}) {
        // Initials and approval number match on a part, and case does not matter: spl finds ASPL.
        // TYY belongs to a disabled medicine and finds nothing.
        const QList<QVariantMap> m = printlists::FindMedicines(conn(), QString::fromUtf8(text), false);
        EXPECT_EQ(m.isEmpty() ? QString() : m.first().value("BM").toString(), QString::fromUtf8(found)) << text;
    }
    EXPECT_TRUE(printlists::FindMedicines(conn(), "ASP", true).isEmpty()) << "by code: the code alone";
}

INSTANTIATE_BOTH_KINDS(PrintListsTest);

}  // namespace

namespace {

// The labels of a list printed with the shipped layout to a PDF, rasterised at 300 dpi and read
// by a barcode scanner's decoder: one symbol per label, each its row's code.
class LabelReadBackTest : public testkit::BothKinds {
protected:
    LabelReadBackTest() : BothKinds(testkit::Contents::BaseData) {}
};

// Returns the text of each barcode found in the PDF, sorted. A failed conversion returns a message
// in place of codes, so the comparison fails and shows the reason.
QStringList decoded(const QString& pdf, const QString& folder)
{
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                                              QDir(folder).filePath(QStringLiteral("page"))});
    if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
        return {QStringLiteral("pdftoppm failed")};
    // The decoder reports one symbol per value in an image: each label's cell is read alone.
    QStringList codes;
    // Dots per millimetre at 300 dpi, about 11.81.
    const double dots = 300 / 25.4;
    int cell = 0;
    for (const QString& page : QDir(folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        const QImage image(QDir(folder).filePath(page));
        // The grid has to match the label layout: cells 95 by 40 mm in two columns, starting 10 mm
        // from the top and left. On a page 297 mm high the last row starts at 250 mm, which makes
        // seven rows. Changing the layout means changing these numbers too.
        for (double top = 10; (top + 40) * dots <= image.height(); top += 40)
            for (int column = 0; column < 2; ++column) {
                // The first cell starts at dot 118 both ways and is 1122 by 472 dots; the second
                // column starts at dot 1240.
                const QRect r(int((10 + 95 * column) * dots), int(top * dots), int(95 * dots), int(40 * dots));
                // The counter runs on across pages, so no cell image overwrites another.
                const QString file = QDir(folder).filePath(QStringLiteral("cell%1.png").arg(cell++));
                image.copy(r).save(file);
                QProcess scan;
                scan.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), file});
                scan.waitForFinished(60000);
                for (const QString& line : QString::fromUtf8(scan.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
                    codes << line.trimmed();
            }
    }
    // Labels are read across the page, not by code, so both sides are sorted before they are
    // compared.
    codes.sort();
    return codes;
}

TEST_P(LabelReadBackTest, EveryPrintedLabelScansAsItsRowsCode)
{
    RowSet list(conn());
    printlists::OpenList(list, "YP_TMDY", "0001");
    const struct {
        const char* code;
        int copies;
    } rows[] = {{"123", 3}, {"456", 0}, {"78901", 2}};
    // The middle row wants 0 copies and must vanish without disturbing its neighbours.
    for (const auto& r : rows) {
        const int i = list.Append();
        list.setValue(i, "YPBM", r.code);
        list.setValue(i, "YPTM", InStoreBarcode(r.code));
        list.setValue(i, "YPMC", QStringLiteral("药品") + r.code);
        list.setValue(i, "LSJ", 12.5);
        list.setValue(i, "SL", r.copies);
    }
    RowSet buffer(conn());
    // Repeats each row SL times, so the print sees one row per label: 3 + 0 + 2 = 5.
    printlists::FillPrintBuffer(list, buffer);
    ASSERT_EQ(buffer.count(), 5);
    EXPECT_FALSE(buffer.HasPendingUpdates()) << "the buffer is never written";

    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath("labels.pdf");
    report::ReportEngine engine(PrintFormats::DefaultLabelTemplate());
    // The layout's fields refer to the rows by this dataset name.
    engine.SetDataset("SQL_MX", report::Dataset::FromRowSet(buffer));
    engine.SavePdf(pdf);
    // Built from the codes and copies, not from the buffer, so a mistake in filling the buffer
    // shows up here. For 78901 the barcode is 2078901000007.
    QStringList expected;
    for (int n = 0; n < 3; ++n)
        expected << InStoreBarcode("123");
    for (int n = 0; n < 2; ++n)
        expected << InStoreBarcode("78901");
    expected.sort();
    EXPECT_EQ(decoded(pdf, dir.path()), expected);
}

INSTANTIATE_BOTH_KINDS(LabelReadBackTest);

}  // namespace
