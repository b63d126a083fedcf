/*
 * Drives the stock ledger window against a seeded test database and checks what a user would see:
 * rows, totals, batch list, headers, PDF and xlsx. The fixture stores two medicines and two
 * approved documents, small enough to work out the expected figures by hand. A window is made
 * through WindowRegistry or directly, run with ShowForMedicine, and read back through its frame's
 * table and State(). Fake document windows registered under the real names record which documents
 * a double click opens. The registry outlives a test, so the fakes' names and the ledger's own are
 * taken out again.
 */
#include "CX_TZForm.h"
#include "ReportWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "PdfText.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"
#include "db/Db.h"
#include "print/PreviewForm.h"
#include "print/ReportEngine.h"
#include "print/TablePrint.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A document window as an inventory subsystem will register it: records what it was opened at.
struct FakeDocumentWindow {
    // The opener captures this, so a fake has to stay at one address while it is registered; a
    // collection of fakes therefore holds them by pointer. Factory and opener share one name, and
    // a call is noted as id/action, for example B1/0.
    explicit FakeDocumentWindow(const QString& className) : name(className)
    {
        WindowRegistry::Register(name, [](QWidget*, const QStringList&) -> QWidget* { return new QWidget; });
        WindowRegistry::RegisterBillOpener(name, [this](QWidget* w, const QString& id, int action) {
            opened << QString("%1/%2").arg(id).arg(action);
            // The factory above gives the widget no parent, so the fake becomes its owner.
            windows.emplace_back(w);
        });
    }
    // The body runs before the members are destroyed, so the registry is rid of the opener while
    // the lists it writes to still exist.
    ~FakeDocumentWindow()
    {
        WindowRegistry::Unregister(name);
        WindowRegistry::UnregisterBillOpener(name);
    }
    QString name;
    QStringList opened;
    std::vector<std::unique_ptr<QWidget>> windows;
};

class LedgerWindowTest : public testkit::DataModuleTest {
protected:
    // The base preparation comes first because dm and conn() are used straight after it. Both
    // documents stored here are approved and fall in May 2024, the month of the session date.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2024, 5, 20);
        dm->Settings.PriceDecimals = 2;
        // The code Y1 is contained in Y12, so a search for Y1 lists both medicines and the window
        // has to settle on the exact code.
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, GG, CB_FLAG, QY_FLAG) VALUES ('Y1', '阿莫西林', '0.25g', 'A', 'T'), "
                         "('Y12', '布洛芬', '0.1g', 'A', 'T')");
        db::exec(conn(), "INSERT INTO RKD_ZB (ID, RQ, BMBM, DWMC, ZY, JBRMC, SH) VALUES "
                         "('R1', '2024-05-02 09:00:00', '01', '甲公司', '购', '张三', 'T')");
        // 10 at 2.5 makes 25. With the 2 pieces worth 6 of the next document, the ledger closes at
        // 12 pieces and 31.
        db::exec(conn(), "INSERT INTO RKD_MX (ID, NB, YPBM, CKBM, RKPH, SCPH, SL, DJ, JE) VALUES "
                         "('R1', 1, 'Y1', 'K1', 'R1', 'P1', 10, 2.5, 25)");
        db::exec(conn(), "INSERT INTO BYD_ZB (ID, RQ, BMBM, BMMC, CKBM, ZY, SH) VALUES "
                         "('B1', '2024-05-03 09:00:00', '01', '门店', 'K1', '溢', 'T')");
        // Batch P2 differs from the receipt's P1, so asking for one batch drops exactly one
        // movement. This line carries no receipt batch.
        db::exec(conn(), "INSERT INTO BYD_MX (ID, NB, YPBM, SCPH, SL, DJ, JE) VALUES ('B1', 1, 'Y1', 'P2', 2, 3, 6)");
    }
    // The row's cell as the grid shows it.
    static QString cell(TFormCX_TZ& w, int row, const char* field)
    {
        return w.frame->table().value(row, field).toString();
    }
    // Scrolls first, because a cell out of sight has no position inside the viewport to click at.
    // The plain click comes before the double click since Qt's item view reports a double click
    // only on the index that was last pressed. Events go to the viewport, whose coordinates
    // visualRect uses.
    static void doubleClick(DataGrid* grid, int row, const char* field)
    {
        QTableView* view = grid->view();
        const QModelIndex at = view->model()->index(row, grid->columnOf(field));
        view->scrollTo(at);
        const QPoint p = view->visualRect(at).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    }
};

TEST_P(LedgerWindowTest, ShownForAMedicineItRunsAndOpensTheDocumentsOfItsRows)
{
    testkit::ChildTabs tabs(*dm);
    FakeDocumentWindow overflow("TFormKC_BYD");
    RegisterReportWindows();
    QWidget* made = WindowRegistry::Create("TFormCX_TZ", nullptr);
    ASSERT_NE(made, nullptr);
    // The window was made without a parent, so the test owns it from here.
    std::unique_ptr<TFormCX_TZ> w(qobject_cast<TFormCX_TZ*>(made));
    ASSERT_NE(w, nullptr);
    WindowRegistry::Unregister("TFormCX_TZ");
    EXPECT_EQ(w->windowTitle(), "药品进销存台帐");
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2024, 5, 1)) << "the month of the session date";
    EXPECT_FALSE(w->DBLookupComboboxEh_CK->isEnabled()) << "no warehouse before a department";
    w->show();

    // The code's own medicine, though the search also lists Y12.
    w->ShowForMedicine("%", "%", QDate(2024, 5, 1), QDate(2024, 5, 31), "Y12", "");
    w->ShowForMedicine("%", "%", QDate(2024, 5, 1), QDate(2024, 5, 31), "Y1", "");
    EXPECT_EQ(w->State().medicine, "Y1");
    // Five rows: the opening total, the movements R1 and B1, the period total and the closing
    // total.
    ASSERT_EQ(w->frame->table().count(), 5);
    EXPECT_EQ(cell(*w, 0, "LX"), "【期初合计】");
    EXPECT_EQ(cell(*w, 1, "ID"), "R1");
    EXPECT_EQ(cell(*w, 2, "LX"), "报溢单");
    // The document is stored with the time 09:00:00; the grid shows the day alone.
    EXPECT_EQ(cell(*w, 2, "RQ"), "2024-05-03");
    EXPECT_EQ(cell(*w, 4, "JCSL"), "12");
    EXPECT_EQ(cell(*w, 4, "JCJE"), "31");
    EXPECT_EQ(w->frame->printOptions.PageHeader, "药品编码：Y1  药品名称：阿莫西林");
    EXPECT_EQ(w->frame->printOptions.FooterText, "日期:2024-05-01至2024-05-31");
    EXPECT_EQ(w->frame->printOptions.PaperSize, 8);

    // The batch list: the medicine's pairs and "全部" last, the current one.
    QAbstractItemModel* batches = w->DBGridEh3->view()->model();
    // One row for the pair with batch P1, one for the pair with P2, and 全部.
    ASSERT_EQ(batches->rowCount(), 3);
    EXPECT_EQ(batches->index(2, 0).data().toString(), "全部");
    EXPECT_EQ(w->DBGridEh3->view()->currentIndex().row(), 2);

    // A movement opens its document; a total row opens nothing.
    doubleClick(w->DBGridEh2, 2, "ID");
    doubleClick(w->DBGridEh2, 0, "LX");
    doubleClick(w->DBGridEh2, 4, "LX");
    // Three double clicks leave a single entry, so rows 0 and 4 opened nothing; the empty prompter
    // shows that they raised no message either.
    EXPECT_EQ(overflow.opened, QStringList{"B1/0"});
    EXPECT_TRUE(prompter.texts().isEmpty());

    // One batch: only its movements.
    w->ShowForMedicine("%", "%", QDate(2024, 5, 1), QDate(2024, 5, 31), "Y1", "P1");
    EXPECT_EQ(w->frame->table().count(), 4);
    // The caller names only the batch P1; the receipt batch R1 comes from the pair found in the
    // batch list.
    EXPECT_EQ(w->State().receiptBatch, "R1");
    EXPECT_EQ(w->State().batch, "P1");

    // The batch is found whatever its letter case.
    w->ShowForMedicine("%", "%", QDate(2024, 5, 1), QDate(2024, 5, 31), "Y1", "");
    // Going back to all batches first makes the 4 rows below the work of the search for p1, not a
    // leftover of the run before. State then holds the batch as stored, P1, not as asked for.
    ASSERT_EQ(w->frame->table().count(), 5);
    w->ShowForMedicine("%", "%", QDate(2024, 5, 1), QDate(2024, 5, 31), "Y1", "p1");
    EXPECT_EQ(w->frame->table().count(), 4);
    EXPECT_EQ(w->State().batch, "P1");
}

// A report opening the ledger on one medicine (the stock summary's 台帐) reuses the open ledger and
// runs it for that medicine; the menu's bare opening makes one only when none is open.
TEST_P(LedgerWindowTest, AReportOpensTheOpenLedgerOnItsMedicine)
{
    testkit::ChildTabs tabs(*dm);
    RegisterReportWindows();
    // This pointer stays the one owner: the second Create below returns the same window, so its
    // result must not be wrapped or deleted.
    std::unique_ptr<QWidget> first(WindowRegistry::Create("TFormCX_TZ", nullptr));
    ASSERT_NE(first, nullptr);
    first->show();
    auto* w = qobject_cast<TFormCX_TZ*>(first.get());
    // Left on one batch by an earlier run.
    w->ShowForMedicine("%", "%", QDate(2024, 5, 1), QDate(2024, 5, 31), "Y1", "P1");
    ASSERT_EQ(w->frame->table().count(), 4);
    // The strings stand in the order of ShowForMedicine's arguments. The last one, %, asks for all
    // batches, as the empty string does in a direct call, and has to lift the P1 left from before.
    QWidget* again = WindowRegistry::Create("TFormCX_TZ", nullptr, {"%", "%", "2024-05-01", "2024-05-31", "Y1", "%"});
    ASSERT_EQ(again, first.get()) << "one ledger at a time";
    EXPECT_EQ(w->State().medicine, "Y1");
    EXPECT_EQ(w->State().receiptBatch, "") << "every batch again";
    EXPECT_EQ(w->frame->table().count(), 5) << "opening total, two movements, period and closing totals";

    // A code no medicine has runs nothing, rather than the ledger of a medicine whose code contains it.
    WindowRegistry::Create("TFormCX_TZ", nullptr, {"%", "%", "2024-05-01", "2024-05-31", "2", "%"});
    WindowRegistry::Unregister("TFormCX_TZ");
    EXPECT_EQ(w->State().medicine, "Y1");
}

// Every kind's name opens its own document window (the name is the key OpenBillForm searches).
TEST_P(LedgerWindowTest, EveryKindsNameOpensItsDocumentWindow)
{
    testkit::ChildTabs tabs(*dm);
    // Keyed by the kind's sort number. Some kinds share a window: 3 and 12, 4 and 13, 6 and 14, so
    // 15 kinds lead to 12 names.
    const QMap<int, QString> windows = {
        {1, "TFormQC_KCD"},  {2, "TFormCG_RKD"},  {3, "TFormKC_CLD"},  {4, "TFormKC_ZZD"},  {5, "TFormXS_THD"},
        {6, "TFormKC_DBD"},  {7, "TFormKC_BYD"},  {8, "TFormXS_XSD"},  {9, "TFormCG_THD"},  {10, "TFormKC_PDD"},
        {11, "TFormKC_BSD"}, {12, "TFormKC_CLD"}, {13, "TFormKC_ZZD"}, {14, "TFormKC_DBD"}, {15, "TFormKC_TZD"},
    };
    // One fake per name. A second one under a shared name would register over the first, and the
    // calls would be split between the two.
    std::map<QString, std::unique_ptr<FakeDocumentWindow>> fakes;
    for (const QString& w : windows)
        if (!fakes.count(w))
            fakes[w] = std::make_unique<FakeDocumentWindow>(w);
    // A kind added to the ledger without an entry in the map above stops the test here.
    ASSERT_EQ(report::LedgerKinds().size(), windows.size());
    // The document id carries the sort number, so kinds sharing a window can be told apart: the
    // TFormKC_CLD fake ends up with both N3/0 and N12/0. That is why the check below looks for an
    // entry instead of comparing whole lists.
    for (const report::MovementKind& k : report::LedgerKinds())
        WindowRegistry::OpenBillForm(k.name(), QString("N%1").arg(k.sort), 0);
    for (auto it = windows.begin(); it != windows.end(); ++it)
        EXPECT_TRUE(fakes[it.value()]->opened.contains(QString("N%1/0").arg(it.key())))
            << it.key() << " " << it.value().toStdString() << ": " << fakes[it.value()]->opened.join(',').toStdString();
}

// The medicine list follows the typed text, or under ForcePage only Enter, which then moves on.
TEST_P(LedgerWindowTest, TheMedicineSearchRunsAsTypedOrOnEnter)
{
    testkit::ChildTabs tabs(*dm);
    for (const bool forcePage : {false, true}) {
        SCOPED_TRACE(forcePage ? "ForcePage" : "as typed");
        // Set before the window is made, and a fresh window is used for each mode, so no search
        // text carries over.
        dm->Settings.ForcePage = forcePage;
        auto w = std::make_unique<TFormCX_TZ>(nullptr, *dm);
        w->show();
        QAbstractItemModel* drugs = w->DBGridEh1->view()->model();
        EXPECT_EQ(drugs->rowCount(), 2) << "an empty search lists them all";
        w->ComboBox_FilterItems->setCurrentIndex(w->ComboBox_FilterItems->findText("编码"));
        w->Edit_FilterContent->setFocus();
        QTest::keyClicks(w->Edit_FilterContent, "Y12");
        // Y and Y1 still match both medicines; the final 2 narrows the list to Y12. Under
        // ForcePage the typed text has no effect yet, so both remain until Enter.
        EXPECT_EQ(drugs->rowCount(), forcePage ? 2 : 1);
        QTest::keyClick(w->Edit_FilterContent, Qt::Key_Return);
        EXPECT_EQ(drugs->rowCount(), 1);
        EXPECT_FALSE(w->Edit_FilterContent->hasFocus()) << "Enter moves on";
        w->ComboBox_FilterItems->setCurrentIndex(w->ComboBox_FilterItems->findText("名称"));
        EXPECT_TRUE(w->Edit_FilterContent->text().isEmpty()) << "another field clears the text";
    }
}

// The approved opening stock of 2024-01-01 marks the start of a year, and the range from
// 2023-12-01 to 2024-05-31 reaches over it. The run ends with one message and an empty table.
TEST_P(LedgerWindowTest, ARangeAcrossYearsIsRefusedWithAnApprovedOpeningStock)
{
    testkit::ChildTabs tabs(*dm);
    db::exec(conn(), "INSERT INTO QCKCD_ZB (ID, RQ, BMBM, SH) VALUES ('Q1', '2024-01-01 00:00:00', '01', 'T')");
    auto w = std::make_unique<TFormCX_TZ>(nullptr, *dm);
    w->ShowForMedicine("%", "%", QDate(2023, 12, 1), QDate(2024, 5, 31), "Y1", "");
    EXPECT_EQ(prompter.texts(), QStringList{"日期范围不能跨年度！"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(w->frame->table().count(), 0);
}

// Without the cost right the six money columns stay out of the grid, the print and the export.
TEST_P(LedgerWindowTest, HideCostKeepsTheMoneyColumnsOut)
{
    testkit::ChildTabs tabs(*dm);
    QTemporaryDir dir;
    const QStringList money{"RKDJ", "RKJE", "CKDJ", "CKJE", "CBJJ", "JCJE"};
    // The run with costs seen is the control: it proves that the texts looked for do appear when
    // allowed, so their absence in the other run means something.
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "HideCost" : "costs seen");
        dm->Settings.HideCost = hide;
        auto w = std::make_unique<TFormCX_TZ>(nullptr, *dm);
        w->ShowForMedicine("%", "%", QDate(2024, 5, 1), QDate(2024, 5, 31), "Y1", "");
        for (const QString& f : money)
            EXPECT_EQ(w->DBGridEh2->columns()[w->DBGridEh2->columnOf(f)].visible, !hide) << f.toStdString();
        EXPECT_TRUE(w->DBGridEh2->columns()[w->DBGridEh2->columnOf("JCSL")].visible);

        // A copy, so setting the title leaves the window's own options alone. The PDF is then
        // built directly, without the preview dialog.
        TablePrintOptions options = w->frame->printOptions;
        options.Title = w->frame->printTitle();
        const QList<TablePrintColumn> columns = w->frame->printColumns();
        // Template and dataset take the same column list; a column hidden in the grid has to be
        // missing from that list already.
        report::ReportEngine engine(TablePrintTemplate(options, columns));
        engine.SetDataset("DATA", TablePrintDataset(*w->frame->model(), columns));
        const QString pdf = dir.filePath(hide ? "hidden.pdf" : "shown.pdf");
        engine.SavePdf(pdf);
        const QString text = testkit::PdfPageTexts(pdf).join("\n");
        EXPECT_TRUE(text.contains("药品进销存台帐")) << text.toStdString();
        EXPECT_TRUE(text.contains("药品名称：阿莫西林"));
        EXPECT_EQ(text.contains("25.00"), !hide) << "the stock-in's amount";
        EXPECT_EQ(text.contains("均价"), !hide);

        const QString xlsx = dir.filePath(hide ? "hidden.xlsx" : "shown.xlsx");
        QString error;
        ASSERT_TRUE(w->frame->WriteExport(xlsx, error)) << error.toStdString();
        XlsxWorkbook book;
        ASSERT_TRUE(book.Open(xlsx, error)) << error.toStdString();
        XlsxTable sheet;
        ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
        EXPECT_EQ(sheet.Titles.value(0), "药品进销存台帐");
        ASSERT_FALSE(sheet.Rows.isEmpty());
        // Row 0 holds the column titles, which keep their line break in the export. The quantity
        // title below proves that the row was read and that only the money went.
        EXPECT_EQ(sheet.Rows[0].contains(QVariant("结存\n均价")), !hide);
        EXPECT_TRUE(sheet.Rows[0].contains(QVariant("结存\n数量")));
    }
}

// A busy medicine's ledger is read as the grid scrolls: scrolled to its end the window holds the
// rows and balances of the ledger read whole; a jump to the last page shows the last rows with
// their balances, opens their documents, and a print then still takes every row.
TEST_P(LedgerWindowTest, ALongLedgerIsReadByPagesAsTheGridScrolls)
{
    testkit::ChildTabs tabs(*dm);
    FakeDocumentWindow purchases("TFormCG_RKD");
    FakeDocumentWindow sales("TFormXS_XSD");
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, GG, CB_FLAG, QY_FLAG) VALUES ('Y3', '头孢', '0.5g', 'A', 'T')");
    // One purchase before the range (the opening total), then 997 movements: 1,000 rows shown.
    double closing = 0;
    {
        db::Transaction t(conn());
        // Every third document is a sale, and quantities run 1 to 4. Twelve documents in a row add
        // 20 and take 10, so 83 rounds leave 830, and the last two purchases, of 1 and 2, bring
        // the closing to 833. Whole numbers are exact in a double, so the tests can compare them
        // for equality.
        for (int d = 0; d < 998; ++d) {
            const bool sale = d % 3 == 2;
            const QString id = QString(sale ? "X%1" : "R%1").arg(d, 4, 10, QChar('0'));
            // Document 0 falls on the day before the range. The others come up to three a day, the
            // last on 2023-11-30, well inside it.
            const QString day = (d == 0 ? QDate(2023, 1, 1) : QDate(2023, 1, 2).addDays(d / 3)).toString(Qt::ISODate);
            const double qty = 1 + d % 4;
            db::Query h(conn(), QString("INSERT INTO %1_ZB (ID, RQ, BMBM, SH) VALUES (:id, :rq, '01', 'T')")
                                    .arg(sale ? "XSD" : "RKD"));
            h.bind("id", id).bind("rq", day + " 10:00:00").exec();
            db::Query l(conn(), sale ? "INSERT INTO XSD_MX (ID, NB, YPBM, CKBM, RKPH, SCPH, SL, CBJJ, XSCB) "
                                       "VALUES (:id, 1, 'Y3', 'K1', 'R1', 'P1', :sl, 1.5, :je)"
                                     : "INSERT INTO RKD_MX (ID, NB, YPBM, CKBM, RKPH, SCPH, SL, DJ, JE) "
                                       "VALUES (:id, 1, 'Y3', 'K1', 'R1', 'P1', :sl, 1.7, :je)");
            l.bind("id", id).bind("sl", qty).bind("je", qty * (sale ? 1.5 : 1.7)).exec();
            closing += sale ? -qty : qty;
        }
        t.commit();
    }
    reports::StockLedgerRequest req;
    req.medicine = "Y3";
    req.from = QDate(2023, 1, 2);
    req.to = QDate(2023, 12, 31);
    // The yardstick: the same request run without the window and put into one table, against which
    // the paged grid is compared.
    ResultTable whole(conn());
    whole.AddColumns(reports::StockLedgerColumns());
    AppendPage(whole, reports::LedgerPage(reports::StockLedger(conn(), *dm, req, 2).run().rows));
    ASSERT_EQ(whole.count(), 1000);
    // The row's kind is part of the text, so a total shown as a movement is caught even when its
    // cells agree.
    const auto rowText = [](const ResultTable& t, int row) {
        QStringList cells{t.isTotalsRow(row) ? "total" : "movement"};
        for (const ResultColumn& c : t.columns())
            cells << t.value(row, c.field).toString();
        return cells.join('|');
    };
    const auto texts = [&](const ResultTable& t, int from) {
        QStringList out;
        for (int r = from; r < t.count(); ++r)
            out << rowText(t, r);
        return out;
    };
    const QStringList all = texts(whole, 0);
    EXPECT_EQ(whole.value(999, "JCSL").toDouble(), closing);

    auto w = std::make_unique<TFormCX_TZ>(nullptr, *dm);
    w->show();
    w->ShowForMedicine("%", "%", req.from, req.to, "Y3", "");
    EXPECT_EQ(w->frame->table().count(), 50) << "the first page alone";
    EXPECT_EQ(w->State().closingQuantity, closing) << "from the totals, not from the rows read";
    QTableView* view = w->DBGridEh2->view();
    // At 50 rows a page, 19 more reads complete the 1,000 rows. The limit of 100 ends the loop if
    // the model keeps announcing more.
    for (int scrolls = 0; view->model()->canFetchMore({}) && scrolls < 100; ++scrolls) {
        view->scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(texts(w->frame->table(), 0), all);

    w->frame->showLastPage();
    ASSERT_EQ(w->frame->table().count(), 50);
    // The last page holds rows 950 to 999 of the whole, so grid row 48 is the period total (998)
    // and row 47 the last movement (997).
    EXPECT_EQ(texts(w->frame->table(), 0), all.mid(950));
    doubleClick(w->DBGridEh2, 48, "LX");  // the period total
    doubleClick(w->DBGridEh2, 47, "ID");
    // The id is read from the whole ledger, and its first letter tells which fake should have been
    // called. The list has one entry, so the total row opened nothing there.
    const QString last = whole.value(997, "ID").toString();
    EXPECT_EQ((last.startsWith('X') ? sales : purchases).opened, QStringList{last + "/0"});

    // The print takes every row from the first, not the last page shown.
    int pages = 0;
    // Installed before the click, because a modal preview would hold the click until it is closed.
    // pages stays 0 if no dialog comes and becomes -1 for a different one; both fail the check.
    testkit::onNextModal([&pages](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        pages = preview ? preview->model().pageCount() : -1;
        static_cast<QDialog*>(m)->reject();
    });
    QTest::mouseClick(w->frame->btPrint, Qt::LeftButton);
    EXPECT_GT(pages, 1);
    EXPECT_EQ(texts(w->frame->table(), 0), all);

    // The export reads its own pages from the first, the grid staying where it was.
    QTemporaryDir dir;
    // Back to the last page, so that the export starts from a grid holding only 50 of the 1,000
    // rows.
    w->frame->showLastPage();
    QString error;
    ASSERT_TRUE(w->frame->WriteExport(dir.filePath("ledger.xlsx"), error)) << error.toStdString();
    EXPECT_EQ(w->frame->table().count(), 50);
    XlsxWorkbook book;
    ASSERT_TRUE(book.Open(dir.filePath("ledger.xlsx"), error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    ASSERT_EQ(sheet.Rows.size(), 1001) << "the titles and every row";
    EXPECT_EQ(sheet.Rows[1].value(1).toString(), "【期初合计】");
    EXPECT_EQ(sheet.Rows[1000].value(1).toString(), "【期未合计】");
}

INSTANTIATE_BOTH_KINDS(LedgerWindowTest);

}  // namespace
