/*
 * Opens the windows for purchase, sales, order, borrowing and lending records on a test database
 * and checks what they show, export and print. The fixture stores four purchases around the edges
 * of the default date range; the tests build windows from a list of text arguments, through
 * WindowRegistry or from the medicine picker. Results are read back from the window's table and
 * grid, from a saved workbook or from the text of a PDF. Row counts include the totals row, which
 * stands last in a fresh purchase window but first in the borrowing and lending ones.
 */
#include "CX_RKJLForm.h"
#include "ChoiceYPForm.h"
#include "Kc103Form.h"
#include "ReportWindows.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"
#include "db/Db.h"
#include "print/TablePrint.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "PdfText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The label has two spaces inside and is compared exactly. The purchase window carries it in ID,
// the lending window in LX.
const QString kTotals = QStringLiteral("合  计");

// Medicine Y1 in category 01, session date 2026-06-15; purchase documents of it in 2025 and 2026.
class RecordWindowsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The default date range ends on the session date and the print footer shows it, so fixing
        // it here keeps the expected rows and texts the same on whatever day the tests run.
        dm->SessionDate = QDate(2026, 6, 15);
        db::exec(conn(), "DELETE FROM BM_BM");
        db::exec(conn(), "INSERT INTO BM_BM (BM, MC, LX, QY_FLAG) VALUES ('01', '一店', '自营', 'T')");
        db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES ('01', '西药', '*', 0, 'T')");
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, LB, QY_FLAG, CB_FLAG) VALUES "
                         "('Y1', '阿莫西林', 'AMXL', '01', 'T', 'A')");
        // The times sit on the edges of the range 2026-01-01 to 2026-06-15: R1 is one second too
        // early, R2 is the first second inside, R3 is late on the last day and R4 is the first
        // second after it. The quantities rise with the ids, so sorting by quantity also gives R1
        // to R4.
        purchase("R1", "2025-12-31 23:59:59", "华东医药", 1);
        purchase("R2", "2026-01-01 00:00:00", "华东医药", 2);
        purchase("R3", "2026-06-15 23:30:00", "华北医药", 4);
        purchase("R4", "2026-06-16 00:00:00", "华北医药", 8);
    }
    // Stores a header and a single line under the same ID. The unit price is fixed at 1.5 and SE
    // at 0, so JE and HJ are equal: a quantity of 4 gives 6.0 in both.
    void purchase(const QString& id, const QString& rq, const QString& partner, double sl)
    {
        db::exec(conn(),
                 "INSERT INTO RKD_ZB (ID, RQ, BMBM, BMMC, DWMC, SH) VALUES (:id, :rq, '01', '一店', :dw, 'T')",
                 {{"id", id}, {"rq", rq}, {"dw", partner}});
        db::exec(conn(),
                 "INSERT INTO RKD_MX (ID, NB, XH, YPBM, SCPH, CKBM, SL, DJ, JE, SE, HJ) "
                 "VALUES (:id, 1, 1, 'Y1', 'P1', 'K1', :sl, 1.5, :je, 0, :je)",
                 {{"id", id}, {"sl", sl}, {"je", sl * 1.5}});
    }
    // Lists the ID column of the window's table from top to bottom. The table follows the filter
    // and the sort order, so one comparison checks which rows are shown and how they are ordered.
    static QStringList shown(TDocumentRecordsForm& w)
    {
        QStringList out;
        for (int r = 0; r < w.table().count(); ++r)
            out << w.table().value(r, "ID").toString();
        return out;
    }
    static QString title(QTableView* view, int column)
    {
        return view->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
};

TEST_P(RecordWindowsTest, TheRecordsFillAtOnceThePresetsSetDatesOnlyAndTheFilterHidesTheTotals)
{
    // The arguments are code and name of the department, code and name of the warehouse, code and
    // name of the medicine, and the batch. "%" selects everything; the title shows the names, but
    // the batch as it was passed.
    TFormCX_RKJL w(nullptr, *dm, {"%", "全部", "%", "全部", "Y1", "阿莫西林", "%"});
    EXPECT_EQ(w.windowTitle(), "药品采购入库记录[部门:全部][仓库:全部][品名:阿莫西林][批号:%]");
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2026, 6, 15));
    EXPECT_EQ(shown(w), (QStringList{"R3", "R2", kTotals})) << "the year up to the session date, its last day whole";
    EXPECT_EQ(w.Label_Filter->text(), "过滤[供货商]：");
    EXPECT_EQ(w.DBGridEh1->view()->currentIndex().row(), 0);

    // Choosing last year moves both date pickers to 2025 while the rows of 2026 stay. Only the
    // click on tbHZ reads again, and then R1 is the one purchase left in the range.
    w.ComboBox_sd->setCurrentText("去年");
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2025, 1, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2025, 12, 31));
    EXPECT_EQ(shown(w), (QStringList{"R3", "R2", kTotals})) << "a preset does not read again";
    QTest::mouseClick(w.tbHZ, Qt::LeftButton);
    EXPECT_EQ(shown(w), (QStringList{"R1", kTotals}));

    // The start is still 2025-01-01 from the preset, so the range now covers all four purchases;
    // with the totals row the grid model has 5 rows.
    w.DateTimePicker2->setDate(QDate(2026, 12, 31));
    QTest::mouseClick(w.tbHZ, Qt::LeftButton);
    EXPECT_EQ(shown(w), (QStringList{"R4", "R3", "R2", "R1", kTotals}));
    EXPECT_EQ(w.DBGridEh1->view()->model()->rowCount(), 5);

    // The window must be on screen from here on: the title clicks below need a laid-out header,
    // and the check after Esc would pass without any closing if the window had never been visible.
    w.show();
    // The text matches part of the supplier name, 华北医药 of R3 and R4. The grid model is checked as
    // well as the table, so both must agree on the filtered rows.
    w.Edit1->setText("华北");
    EXPECT_EQ(shown(w), (QStringList{"R4", "R3"})) << "the totals row has no partner";
    EXPECT_EQ(w.DBGridEh1->view()->model()->rowCount(), 2);
    QTest::mouseClick(w.tbHZ, Qt::LeftButton);
    EXPECT_EQ(shown(w), (QStringList{"R4", "R3"})) << "the filter holds over a new read";
    w.Edit1->clear();
    EXPECT_EQ(shown(w), (QStringList{"R4", "R3", "R2", "R1", kTotals}));

    // A title click sorts by that column, ascending first.
    QHeaderView* header = w.DBGridEh1->view()->horizontalHeader();
    const int sl = w.DBGridEh1->columnOf("SL");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(sl) + 5, header->height() / 2));
    // The totals row takes part in the sort as an ordinary row. Its quantity is 1 + 2 + 4 + 8 =
    // 15, the largest value, so it comes last in ascending order and moves to the top when the
    // second click reverses it.
    EXPECT_EQ(shown(w), (QStringList{"R1", "R2", "R3", "R4", kTotals}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(sl) + 5, header->height() / 2));
    EXPECT_EQ(shown(w), (QStringList{kTotals, "R4", "R3", "R2", "R1"}));

    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible()) << "Esc closes";
}

TEST_P(RecordWindowsTest, TheMembersDifferInTitlesAndColumns)
{
    // The fixture stores no sales, so a totals row appears even when nothing is found.
    TFormCX_XSJL sales(nullptr, *dm, {"01", "一店", "K1", "库一", "Y1", "阿莫西林", "P1"});
    EXPECT_EQ(sales.windowTitle(), "药品销售出库记录[部门:一店][仓库:库一][品名:阿莫西林][批号:P1]");
    EXPECT_EQ(sales.Label_Filter->text(), "过滤[客户]：");
    EXPECT_EQ(title(sales.DBGridEh1->view(), sales.DBGridEh1->columnOf("DWMC")), "客户");
    EXPECT_EQ(sales.request().warehouse, "K1");
    EXPECT_EQ(sales.table().count(), 1) << "only the totals row";

    // The order window takes the same seven arguments but leaves the warehouse out of its title.
    TFormCX_YDJL orders(nullptr, *dm, {"01", "一店", "%", "", "Y1", "阿莫西林", "%"});
    EXPECT_EQ(orders.windowTitle(), "药品预订记录[部门:一店][品名:阿莫西林][批号:%]");
    QTableView* view = orders.DBGridEh1->view();
    EXPECT_EQ(title(view, orders.DBGridEh1->columnOf("ID")), "订单号码");
    EXPECT_EQ(title(view, orders.DBGridEh1->columnOf("WFSL")), "未发货数量");
    // columnOf gives a negative number for a column the grid lacks, so orders have no DJ column.
    // The lookups used as an index elsewhere rely on the column being there.
    EXPECT_LT(orders.DBGridEh1->columnOf("DJ"), 0);

    TFormCX_RKJL purchases(nullptr, *dm, {"%", "全部", "%", "全部", "Y1", "阿莫西林", "%"});
    EXPECT_EQ(title(purchases.DBGridEh1->view(), purchases.DBGridEh1->columnOf("DWMC")), "供货商");
    EXPECT_EQ(purchases.DBGridEh1->columns()[purchases.DBGridEh1->columnOf("DJ")].decimals, 3);
    EXPECT_EQ(purchases.DBGridEh1->columns()[purchases.DBGridEh1->columnOf("JE")].decimals, 2);
}

TEST_P(RecordWindowsTest, ExportsCarryTheTitleTheRowsAndTheTotalsRow)
{
    // Gives the borrowing window one document: 5 borrowed and 0 returned, so 5 are still
    // outstanding in its totals row.
    db::exec(conn(), "INSERT INTO QCKCD_ZB (ID, RQ, BMBM, BMMC, SH) VALUES ('Q1', '2026-01-01 00:00:00', '01', '一店', 'T')");
    db::exec(conn(), "INSERT INTO QCKCD_MX (ID, NB, XH, YPBM, SCPH, CKBM, JRSL, JCSL) VALUES ('Q1', 1, 1, 'Y1', 'P1', 'K1', 5, 0)");
    QTemporaryDir dir;
    struct Case {
        const char* name;
        // Each window is built inside the loop and not while the list is filled, so only one
        // exists at a time and its unique_ptr owns it.
        std::function<TReportDialog*()> make;
        QString title;
        QStringList titles;    // the first columns
        QVariantList first;    // the first row's first values
        int rows;              // without the title rows
    };
    // The purchase export holds R3, R2 and the totals row, 3 rows, under a short title. The
    // borrowing export holds the totals row and Q1, 2 rows, under the full window title. R3 was
    // stored at 23:30, but its cell shows the date alone.
    const QList<Case> cases = {
        {"purchases",
         [&] { return new TFormCX_RKJL(nullptr, *dm, {"%", "全部", "%", "全部", "Y1", "阿莫西林", "%"}); },
         "采购入库记录",
         {"单据日期", "单据号码", "部门", "供货商", "数量", "单价"},
         {"2026-06-15", "R3", "一店", "华北医药", 4.0, 1.5},
         3},
        {"borrowed",
         [&] { return new TFormKc103(nullptr, *dm, {"%", "全部", "%", "全部", "Y1", "阿莫西林", "%"}); },
         "药品借入记录[部门:全部][仓库:全部][品名:阿莫西林][批号:%]",
         {"单据日期", "单据类型", "单据编号", "往来单位", "借入数量", "归还数量", "尚未归还"},
         {QVariant(), kTotals, QVariant(), QVariant(), 5.0, 0.0, 5.0},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TReportDialog> w(c.make());
        const QString file = dir.filePath(QString(c.name) + ".xlsx");
        QString error;
        ASSERT_TRUE(w->frame->WriteExport(file, error)) << error.toStdString();
        XlsxWorkbook book;
        ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
        XlsxTable sheet;
        ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
        EXPECT_EQ(sheet.Titles.value(0), c.title);
        // The reader puts the sheet's title line in Titles and leaves the column titles as
        // Rows[0], hence one row more than c.rows and data from Rows[1] on.
        ASSERT_EQ(sheet.Rows.size(), c.rows + 1);
        QStringList titles;
        for (int i = 0; i < c.titles.size(); ++i)
            titles << sheet.Rows[0].value(i).toString();
        EXPECT_EQ(titles, c.titles);
        for (int i = 0; i < c.first.size(); ++i) {
            const QVariant got = sheet.Rows[1].value(i);
            // A cell without a value may come back from the workbook as null or as empty text, and
            // either is accepted. Numbers are compared as doubles, everything else as text.
            if (c.first[i].isNull())
                EXPECT_TRUE(got.isNull() || got.toString().isEmpty()) << i;
            else if (c.first[i].typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(got.toDouble(), c.first[i].toDouble()) << i;
            else
                EXPECT_EQ(got.toString(), c.first[i].toString()) << i;
        }
    }
}

TEST_P(RecordWindowsTest, APrintIsTheTitledA4TableWithTheDateFooter)
{
    TFormCX_RKJL w(nullptr, *dm, {"%", "全部", "%", "全部", "Y1", "阿莫西林", "%"});
    w.resize(900, 400);
    const TablePrintOptions& options = w.frame->printOptions;
    EXPECT_EQ(options.PaperSize, 9);
    EXPECT_EQ(options.Orientation, 0);
    EXPECT_TRUE(options.PageHeader.isEmpty());
    // The PDF is made from the frame's own options, columns and model, so the test follows the
    // window's print settings without opening a dialog.
    report::ReportEngine engine(TablePrintTemplate(options, w.frame->printColumns()));
    engine.SetDataset("DATA", TablePrintDataset(*w.frame->model(), w.frame->printColumns()));
    QTemporaryDir dir;
    const QString file = dir.filePath("records.pdf");
    engine.SavePdf(file);
    const QString text = testkit::PdfPageTexts(file).join("\n");
    EXPECT_TRUE(text.contains("采购入库记录")) << text.toStdString();
    // The printed title is shorter than the window title, so the longer wording must not appear.
    EXPECT_FALSE(text.contains("药品采购入库记录"));
    EXPECT_TRUE(text.contains("制表日期：2026-06-15"));
    EXPECT_TRUE(text.contains("R3"));
    // Text read back from a PDF need not keep the two spaces of the label, so two, one or none
    // will do.
    EXPECT_TRUE(text.contains("合  计") || text.contains("合 计") || text.contains("合计"));

    // Here the print title is the full window title with its selection, unlike the short one of
    // the purchase window.
    TFormKc104 lent(nullptr, *dm, {"01", "一店", "%", "全部", "Y1", "阿莫西林", "%"});
    EXPECT_EQ(lent.frame->printTitle(), "药品借出记录[部门:一店][仓库:全部][品名:阿莫西林][批号:%]");
    EXPECT_EQ(lent.frame->printOptions.FooterText, "制表日期：2026-06-15");
    EXPECT_EQ(lent.frame->printOptions.PaperSize, 9);
}

TEST_P(RecordWindowsTest, TheLendingWindowsShowTheTotalsRowFirstAndNoSourceColumn)
{
    TFormKc104 w(nullptr, *dm, {"%", "全部", "%", "全部", "Y1", "阿莫西林", "%"});
    // isVisible is false for any child of a window that is not shown, so without this the check on
    // btRun would prove nothing and the two after it would fail.
    w.show();
    EXPECT_EQ(w.windowTitle(), "药品借出记录[部门:全部][仓库:全部][品名:阿莫西林][批号:%]");
    EXPECT_FALSE(w.frame->btRun->isVisible());
    EXPECT_TRUE(w.tbDC->isVisible());
    EXPECT_TRUE(w.tbPrint->isVisible());
    ASSERT_EQ(w.table().count(), 1);
    EXPECT_EQ(w.table().value(0, "LX").toString(), kTotals);
    EXPECT_EQ(w.DBGridEh1->view()->currentIndex().row(), 0);
    // The SORT column is still among the grid's columns, only hidden.
    EXPECT_FALSE(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("SORT")].visible);
    EXPECT_EQ(title(w.DBGridEh1->view(), w.DBGridEh1->columnOf("WSSL")), "尚未收回");
    QTest::mouseClick(w.tbExit, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_P(RecordWindowsTest, TheWindowsAreRegisteredWithTheirArgumentsInOrder)
{
    RegisterReportWindows();
    const QStringList seven{"01", "一店", "K1", "库一", "Y1", "阿莫西林", "P1"};
    struct Case {
        const char* name;
        QStringList args;
        QString title;
    };
    // The order window is registered with five arguments, without the warehouse pair, so its
    // medicine comes third and its batch fifth. The others take all seven.
    const QList<Case> cases = {
        {"TFormCX_RKJL", seven, "药品采购入库记录[部门:一店][仓库:库一][品名:阿莫西林][批号:P1]"},
        {"TFormCX_XSJL", seven, "药品销售出库记录[部门:一店][仓库:库一][品名:阿莫西林][批号:P1]"},
        {"TFormCX_YDJL", {"01", "一店", "Y1", "阿莫西林", "D1"}, "药品预订记录[部门:一店][品名:阿莫西林][批号:D1]"},
        {"TFormKc103", seven, "药品借入记录[部门:一店][仓库:库一][品名:阿莫西林][批号:P1]"},
        {"TFormKc104", seven, "药品借出记录[部门:一店][仓库:库一][品名:阿莫西林][批号:P1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WindowRegistry::Has(c.name));
        std::unique_ptr<QWidget> w(WindowRegistry::Create(c.name, nullptr, c.args));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->metaObject()->className(), QString(c.name));
        EXPECT_EQ(w->windowTitle(), c.title);
    }
    // Index 2 is the order window in the list above. Its title shows names only, so the codes are
    // checked in the request; a shifted argument would show up here.
    std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormCX_YDJL", nullptr, cases[2].args));
    const RecordRequest& r = qobject_cast<TFormCX_YDJL*>(w.get())->request();
    EXPECT_EQ(r.department, "01");
    EXPECT_EQ(r.medicine, "Y1");
    EXPECT_EQ(r.batch, "D1");
    // The registry is reached through static calls and not through the fixture, so the names are
    // taken out again before other tests run.
    for (const Case& c : cases)
        WindowRegistry::Unregister(c.name);
}

TEST_P(RecordWindowsTest, ThePickersDrillDownOpensTheRecordsOfTheCurrentMedicine)
{
    RegisterReportWindows();
    struct Case {
        const char* item;
        const char* window;
        bool hideCost;
        bool opens;
    };
    // The purchase records appear twice: with HideCost set, the same menu item opens nothing.
    const QList<Case> cases = {
        {"采购记录(&J)", "TFormCX_RKJL", false, true},
        {"采购记录(&J)", "TFormCX_RKJL", true, false},
        {"销售记录(&X)", "TFormCX_XSJL", false, true},
        {"借出记录(&C)", "TFormKc104", false, true},
        {"借入记录(&R)", "TFormKc103", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + (c.hideCost ? " HideCost" : ""));
        dm->Settings.HideCost = c.hideCost;
        QStringList codes;
        TFormChoiceYP picker(nullptr, *dm, "", false, false, codes);
        ASSERT_GE(picker.table().rows().count(), 1);
        picker.setCurrentRow(0);
        QString opened, caption;
        // Stays -1 if the opened window is no TReportDialog, which makes the row check below fail.
        int rows = -1;
        // The handler has to be in place before DrillDown, which does not return while the modal
        // window is open. It notes class, title and row count and then rejects the dialog. Its
        // references to the loop's locals hold because it runs within the same pass.
        if (c.opens)
            testkit::onNextModal([&](QWidget* d) {
                opened = d->metaObject()->className();
                caption = d->windowTitle();
                if (auto* r = qobject_cast<TReportDialog*>(d))
                    rows = r->frame->table().count();
                qobject_cast<QDialog*>(d)->reject();
            });
        picker.DrillDown(c.item);
        if (c.opens) {
            EXPECT_EQ(opened, c.window);
            // The picker passes only the medicine on; department, warehouse and batch stay open.
            // The front of the title differs by window, so just its end is compared.
            EXPECT_TRUE(caption.endsWith("[部门:全部][仓库:全部][品名:阿莫西林][批号:%]")) << caption.toStdString();
            // Sales and lending have no documents here, so their totals row alone must satisfy
            // this.
            EXPECT_GE(rows, 1);
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
    }
    for (const char* name : {"TFormKc004", "TFormKc006", "TFormKc009", "TFormCX_RKJL", "TFormCX_XSJL", "TFormCX_YDJL",
                             "TFormKc103", "TFormKc104"})
        WindowRegistry::Unregister(name);
}

// The TEST_P bodies run only through this instantiation.
INSTANTIATE_BOTH_KINDS(RecordWindowsTest);

}  // namespace
