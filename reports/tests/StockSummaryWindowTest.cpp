/*
 * Exercises the stock summary window TFormKc001 against a small seeded database, from its empty
 * start to totals, search, drill-downs, stock pushes, export and print. A test builds the window
 * with open(), sets its boxes, runs a button or handler, then reads the outcome through rows(),
 * footer(), shown() and the prompter. Answers, fake windows and modal callbacks have to be set up
 * before the call that needs them, because that call runs to its end before the test goes on. The
 * expected figures all follow from the rows inserted by prepare(), except in the large summary,
 * which replaces the stock with its own.
 */
#include "Kc001Form.h"

#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/WindowRegistry.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "report/ResultTable.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"
#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakeWindows.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "print/TablePrint.h"
#include "print/TemplateStore.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

using testdata::FakeWindows;

// The national module with the stock synchronisation; records the departments sent.
struct StockSyncModule : InsuranceModule {
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    bool OffersStockSync() const override { return true; }
    bool SyncStock(QWidget*, const QString& dept) override
    {
        sent() << dept;
        return true;
    }
    // Static because the module object is made by a factory and owned elsewhere, so the test has
    // no instance to ask. The list outlives a test and has to be cleared before use.
    static QStringList& sent()
    {
        static QStringList s;
        return s;
    }
};

// Departments 01 (0101 below it) and 02 with warehouses; medicines Y1 (category 01) and Y2
// (category 02, supplied by G1), stocked in 01 and 0101.
class StockSummaryWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base goes first: the lines below already use dm and conn().
        DataModuleTest::prepare();
        // A fixed session date keeps the printed dates and the ledger's date range the same on
        // every run.
        dm->SessionDate = QDate(2024, 5, 15);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        // FL holds the parent's code, '*' at the top, so 0101 hangs below 01 while 02 stands
        // beside it.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '总店', '*', 0, '自营', 'T'), "
                         "('0101', '一店', '01', 1, '自营', 'T'), ('02', '分店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '一号库', '01', 'T'), "
                         "('K2', '二号库', '01', 'T')");
        // Two top-level categories, and one child under 01: the tree test counts both levels.
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 1, 'T'), "
                         "('0101', '抗生素', '01', 2, 'T'), ('02', '中药', '*', 1, 'T')");
        // Retail prices 3 and 2 feed the LSJE totals. Y1 sits in 0101, so it is found under
        // category 01 only if subcategories are included.
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, LSJ, GHSBM, JP, QY_FLAG) values "
                         "('Y1', '阿莫西林', '0101', 3, null, 'AMXL', 'T'), ('Y2', '板蓝根', '02', 2, 'G1', 'BLG', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX) values ('G1', '甲供货商', 'JGHS', 1), "
                         "('G2', '乙供货商', 'YGHS', 1)");
        // Y1 has 2 + 1 + 0 = 3 in stock and Y2 has 5; the amounts add up to 4 + 5 + 2 + 0 = 11.
        // The row of 02 is all zero, so the purge has exactly one row to remove.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE) values "
                         "('01', 'K1', 'Y1', 'A', '', 2, 2, 4), ('01', 'K2', 'Y2', 'A', '', 5, 5, 5), "
                         "('0101', 'K1', 'Y1', 'B', '', 1, 1, 2), ('02', 'K1', 'Y1', 'E', '', 0, 0, 0)");
    }
    void TearDown() override
    {
        // The window goes before the tabs it was opened with, and both before the base takes its
        // data down.
        window.reset();
        tabs.reset();
        DataModuleTest::TearDown();
    }
    // Replaces any earlier window, so a reference from a previous open() is dead after the next
    // one. Settings that the new window should see on opening are changed before the call.
    TFormKc001& open()
    {
        window.reset();
        tabs.reset();
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        window = std::make_unique<TFormKc001>(nullptr, *dm);
        return *window;
    }
    // The rights are lists of quoted codes joined by commas, such as "'01','02'". Leaving out
    // menus clears the menu rights rather than keeping the old ones.
    void asClerk(const QString& depts, const QString& others, const QString& menus = {})
    {
        dm->LoginName = "clerk";
        dm->OperatorCode = "clerk";
        dm->DeptRights = depts;
        dm->OtherRights = others;
        dm->MenuRights = menus;
    }
    // Picks by the code stored with the entry, not by its text; a code that is not in the box
    // gives index -1, which leaves the box with no selection.
    static void choose(QComboBox* box, const QString& code) { box->setCurrentIndex(box->findData(code)); }
    // Lists the rows the table holds now, as "code quantity" in table order. In a paged summary
    // that is only what has been read so far.
    QString rows() const
    {
        QStringList out;
        const ResultTable& t = window->frame->table();
        for (int r = 0; r < t.count(); ++r)
            out << t.value(r, "BM").toString() + " " + QString::number(t.value(r, "KCSL").toDouble());
        return out.join(", ");
    }
    QString footer(const QString& field) const
    {
        const DataGrid& g = *window->DBGridEh1;
        const int i = g.columnOf(field);
        // "?" tells a missing column apart from a footer that is empty.
        return i >= 0 ? g.footerText(i) : QString("?");
    }
    int stockRows() { return db::scalar(conn(), "select count(*) from KC_KCDTB").toInt(); }
    // 打印 to the preview, closed at once: its page count (-1: no preview).
    static int previewPages(TFormKc001& w)
    {
        int pages = -1;
        // Set before the click, since the preview is modal and the click returns only after it is
        // closed. The pages are counted while the dialog still exists, then reject() lets the
        // click finish.
        testkit::onNextModal([&pages](QWidget* m) {
            auto* preview = qobject_cast<report::TFormReportPreview*>(m);
            pages = preview ? preview->model().pageCount() : -1;
            static_cast<QDialog*>(m)->reject();
        });
        w.tbPrint->click();
        return pages;
    }
    bool shown(const QString& field) const
    {
        const int i = window->DBGridEh1->columnOf(field);
        // A field without a column counts as not shown, the same as a hidden column.
        return i >= 0 && window->DBGridEh1->columns()[i].visible;
    }

    std::unique_ptr<testkit::ChildTabs> tabs;
    std::unique_ptr<TFormKc001> window;
};

}  // namespace

// A new window: empty grid, categories, department "全部" with the warehouse box off; neither the
// tree's filling nor the boxes run a summary; a node chosen afterwards does.
TEST_P(StockSummaryWindowTest, OpensEmptyAndANodeRunsTheSummary)
{
    TFormKc001& w = open();
    EXPECT_EQ(w.frame->table().count(), 0);
    EXPECT_EQ(footer("MC"), "共[0]个品种");
    EXPECT_EQ(w.tv_lb->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w.tv_lb->topLevelItem(0);
    EXPECT_EQ(root->text(0), "药品类别");
    EXPECT_EQ(w.tv_lb->currentItem(), root);
    ASSERT_EQ(root->childCount(), 2) << "the top-level categories";
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentText(), "全部");
    EXPECT_FALSE(w.DBLookupComboboxEh_CK->isEnabled());
    EXPECT_EQ(w.DBLookupComboboxEh_CK->currentText(), "全部");
    EXPECT_EQ(w.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(w.ComboBox_CCTJ->currentText(), "全部");
    EXPECT_TRUE(shown("KCSL"));
    EXPECT_FALSE(shown("KYSL")) << "hidden until the operator's layout shows it";
    EXPECT_FALSE(shown("JP")) << "carried without a column";

    choose(w.DBLookupComboboxEh_BM, "01");
    EXPECT_TRUE(w.DBLookupComboboxEh_CK->isEnabled());
    EXPECT_EQ(w.DBLookupComboboxEh_CK->currentText(), "全部");
    EXPECT_EQ(w.DBLookupComboboxEh_CK->count(), 3) << "the department's warehouses and 全部";
    EXPECT_EQ(w.frame->table().count(), 0) << "a box runs nothing";

    // Changing the current item is enough to run the summary; no click is involved.
    w.tv_lb->setCurrentItem(root->child(0));
    EXPECT_EQ(w.CategoryCode, "01");
    // 2 from department 01 and 1 from 0101. Y2 is also stocked in 01 but belongs to category 02.
    EXPECT_EQ(rows(), "Y1 3") << "category 01 with 0101, department 01 with 0101";
    EXPECT_EQ(w.ReportTitle, "【总店】药品库存汇总表");
    // setCurrentItem does not emit itemClicked, so the click is raised by hand.
    Q_EMIT w.tv_lb->itemClicked(root->child(0), 0);
    EXPECT_EQ(root->child(0)->childCount(), 1) << "the click loads the node's children";
}

// The scope of the summary, its state and footers; the search over the result keeps the footers.
TEST_P(StockSummaryWindowTest, SummaryStateFootersAndSearch)
{
    TFormKc001& w = open();
    choose(w.DBLookupComboboxEh_BM, "01");
    // The warehouse box depends on the department, so the department is chosen first.
    choose(w.DBLookupComboboxEh_CK, "K1");
    w.tbHZ->click();
    // K1 holds 2 of Y1 in 01 and 1 in 0101; Y2 lies in K2 and drops out.
    EXPECT_EQ(rows(), "Y1 3");
    EXPECT_EQ(w.ReportTitle, "【总店】药品库存汇总表(一号库)");
    EXPECT_EQ(QStringList({w.DeptCode, w.DeptName, w.WarehouseCode, w.WarehouseName}),
              QStringList({"01", "总店", "K1", "一号库"}));

    // "%" is the code behind 全部. Going back to it also takes the warehouse back to "%", as the
    // state after the next summary shows.
    choose(w.DBLookupComboboxEh_BM, "%");
    w.tbHZ->click();
    EXPECT_EQ(rows(), "Y1 3, Y2 5");
    EXPECT_EQ(QStringList({w.DeptCode, w.WarehouseCode, w.WarehouseName}), QStringList({"%", "%", "全部"}));
    EXPECT_EQ(footer("BM"), "合  计");
    EXPECT_EQ(footer("MC"), "共[2]个品种");
    EXPECT_EQ(footer("KCSL"), "8.00");
    // Quantity times retail price: 3 * 3 + 5 * 2 = 19.
    EXPECT_EQ(footer("LSJE"), "19.00");
    EXPECT_DOUBLE_EQ(w.TotalKCJE, 11);
    EXPECT_DOUBLE_EQ(w.TotalLSJE, 19);
    EXPECT_EQ(w.PrintValue("零售合计"), QVariant(19.0));
    EXPECT_EQ(w.PrintValue("部门"), QVariant("全部"));
    EXPECT_EQ(w.PrintValue("截止日期"), QVariant("2024-05-15"));
    // An unknown name gives no value at all, which differs from a known name with an empty value.
    EXPECT_EQ(w.PrintValue("其他"), std::nullopt);

    w.ComboBox_FilterItems->setCurrentIndex(w.ComboBox_FilterItems->findText("简拼"));
    // Lower case finds the stored BLG, and the search works on JP although the grid has no column
    // for it.
    w.Edit_FilterContent->setText("blg");
    EXPECT_EQ(w.frame->model()->rowCount(), 1);
    EXPECT_EQ(footer("MC"), "共[2]个品种") << "the footers stay as summed";
    w.ComboBox_FilterItems->setCurrentIndex(0);
    EXPECT_EQ(w.Edit_FilterContent->text(), "") << "a new field clears the text";
    EXPECT_EQ(w.frame->model()->rowCount(), 2);
}

// The supplier box: a code or initials, the notice when none matches, the picker.
TEST_P(StockSummaryWindowTest, SupplierBox)
{
    TFormKc001& w = open();
    w.Edit_GHSBM->setText("nobody");
    // The handler for leaving the box is called directly, so the test needs no keyboard focus.
    w.Edit_GHSBMExit();
    EXPECT_EQ(prompter.last().text, "无符合条件的供货商！");
    EXPECT_EQ(w.Edit_GHSBM->text(), "");

    // Initials work in either case and are replaced by the supplier's code, here G1 for JGHS.
    w.Edit_GHSBM->setText("jghs");
    w.Edit_GHSBMExit();
    EXPECT_EQ(w.Edit_GHSBM->text(), "G1");
    EXPECT_EQ(w.stGHSMC->text(), "甲供货商");
    w.tbHZ->click();
    // The supplier is the one on the medicine's own record, and only Y2 names G1.
    EXPECT_EQ(rows(), "Y2 5");

    testkit::PickerScript picker("TFormChoiceWldw");
    // The scripted choice is in place before the button's handler runs; it then overwrites the G1
    // left from the step above.
    picker.result = {{"BM", "G2"}, {"MC", "乙供货商"}};
    w.btChoiceGHSClick();
    EXPECT_EQ(picker.args.value("Kind"), "GHS");
    EXPECT_EQ(w.Edit_GHSBM->text(), "G2");
    EXPECT_EQ(w.stGHSMC->text(), "乙供货商");
}

// The purge: the right, the question, every department the operator may see; the grid stays.
TEST_P(StockSummaryWindowTest, PurgeAsksAndLeavesTheGrid)
{
    TFormKc001& w = open();
    w.tbHZ->click();
    const QString before = rows();

    // The clerk may see both departments but lacks 'KCTZ', the entry in the other rights that the
    // purge asks for.
    asClerk("'01','02'", "");
    w.tbDeleteClick();
    EXPECT_EQ(prompter.count(), 1) << "the missing right is told";
    EXPECT_EQ(stockRows(), 4);

    // With the right in place the purge gets as far as its question, and No leaves all four rows.
    asClerk("'01','02'", "'KCTZ'");
    prompter.answerNo();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.last().text, "您确信要删除库存数量为零的药品吗?");
    EXPECT_EQ(stockRows(), 4);

    prompter.answerYes();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.last().text, "删除成功！");
    EXPECT_EQ(stockRows(), 3) << "02's empty row";
    EXPECT_EQ(rows(), before) << "the grid is not read again";
}

// The pop-up drill-downs with the last summary's scope and the current row; 台帐 with its right.
TEST_P(StockSummaryWindowTest, DrillDownsAndLedgerOpenWithTheirArguments)
{
    FakeWindows fakes({"TFormCX_RKJL", "TFormCX_YDJL", "TFormCX_XSJL", "TFormKc104", "TFormKc103", "TFormKc006",
                       "TFormKc004", "TFormKc009", "TFormCX_TZ"});
    TFormKc001& w = open();
    // No summary has run yet, so there is no current row to take a medicine from.
    w.DrillDown("RKJL");
    w.tbTZClick();
    EXPECT_TRUE(fakes.opened.isEmpty()) << "no row, nothing opens";

    choose(w.DBLookupComboboxEh_BM, "01");
    choose(w.DBLookupComboboxEh_CK, "K1");
    w.tbHZ->click();
    choose(w.DBLookupComboboxEh_BM, "02");  // after the summary: not used until the next one
    for (const char* item : {"RKJL", "YDJL", "XSJL", "JCJL", "JRJL", "KCFB", "PHMX", "ZSMMX"})
        w.popupItem(item)->trigger();
    // All eight carry 01 and K1 from the last summary, although the box already stands on 02.
    EXPECT_EQ(fakes.opened, QStringList({
                                "TFormCX_RKJL(01,总店,K1,一号库,Y1,阿莫西林,%)",
                                "TFormCX_YDJL(01,总店,Y1,阿莫西林,%)",
                                "TFormCX_XSJL(01,总店,K1,一号库,Y1,阿莫西林,%)",
                                "TFormKc104(01,总店,K1,一号库,Y1,阿莫西林,%)",
                                "TFormKc103(01,总店,K1,一号库,Y1,阿莫西林,%)",
                                "TFormKc006(01,Y1)",
                                "TFormKc004(01,K1,Y1,阿莫西林)",
                                "TFormKc009(01,K1,Y1,阿莫西林)",
                            }));
    EXPECT_EQ(w.CurrentYPBM, "Y1");

    fakes.opened.clear();
    // Takes effect on the open window: the setting is read when the drill-down is asked for.
    dm->Settings.HideCost = true;
    w.DrillDown("RKJL");
    w.DrillDown("XSJL");
    EXPECT_EQ(fakes.opened, QStringList({"TFormCX_XSJL(01,总店,K1,一号库,Y1,阿莫西林,%)"})) << "no purchases under HideCost";

    fakes.opened.clear();
    // The clerk holds the menu right of the summary itself, but not KC_TZ.
    asClerk("'01'", "", "'KC_KCHZ'");
    w.tbTZClick();
    EXPECT_TRUE(fakes.opened.isEmpty()) << "台帐 needs the ledger's menu right";
    // The prompter has not been cleared in this test, so the zero also covers the silent refusals
    // above.
    EXPECT_EQ(prompter.count(), 0) << "and says nothing";
    asClerk("'01'", "", "'KC_KCHZ','KC_TZ'");
    w.tbTZClick();
    // With the session on 2024-05-15 the ledger is given 2024-05-01 to 2024-05-15, again for the
    // department of the last summary.
    EXPECT_EQ(fakes.opened, QStringList({"TFormCX_TZ(01,K1,2024-05-01,2024-05-15,Y1,%)"}));
}

// 补货 hands the remembered number in and keeps the one the request window ends on.
TEST_P(StockSummaryWindowTest, ReplenishmentRequestKeepsItsNumber)
{
    QStringList given;
    WindowRegistry::Register("TFormXS_BHD", [&given](QWidget* owner, const QStringList& args) -> QWidget* {
        given = args;
        auto* d = new QDialog(owner);
        // The number is handed back through this property on the dialog, not through the
        // arguments.
        d->setProperty("CurrentID", "BH0002");
        // Accepts the dialog as soon as its event loop runs; without this the modal call would
        // wait for a user.
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    dm->IniDefault->WriteString("XSD", "ID_BHD", "BH0001");
    TFormKc001& w = open();
    w.tbBHClick();
    // The registered function refers to the local variable given, so it must not stay registered
    // after the test.
    WindowRegistry::Unregister("TFormXS_BHD");
    EXPECT_EQ(given, QStringList({"BH0001", ""}));
    EXPECT_EQ(dm->IniDefault->ReadString("XSD", "ID_BHD", ""), "BH0002");
}

// The pushes need a department; the store's asks first (No sends nothing); the insurance one is
// there only when the module offers it.
TEST_P(StockSummaryWindowTest, StockPushes)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    dm->Settings.EnterpriseId = "ent9";
    // The reply is prepared before any push, keyed by the path the push is expected to call.
    peer.answerJson("/api/store/SyncAll", R"({"retcode":200})");
    TFormKc001& w = open();
    EXPECT_FALSE(w.btnSyncInsure->isEnabled()) << "no module";
    w.btnSyncStoreClick();
    EXPECT_EQ(prompter.last().text, "请先选择部门！");
    // The mask keeps the icon bits of the message flags and drops the rest, such as the choice of
    // buttons.
    EXPECT_EQ(prompter.last().flags & 0xF0, mb::IconWarning);

    // The pushes take the department from the box as it stands; no summary is run in this test.
    choose(w.DBLookupComboboxEh_BM, "01");
    prompter.answerNo();
    w.btnSyncStoreClick();
    EXPECT_EQ(prompter.last().text, "您确信要同步药品库存至网店中吗?");
    EXPECT_TRUE(peer.requests().isEmpty()) << "answered No: nothing sent";
    prompter.answerYes();
    w.btnSyncStoreClick();
    // Counts all requests since the start, so it also proves that the two earlier attempts sent
    // nothing.
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.last().query, "department_id=01&company_id=ent9");
    EXPECT_EQ(prompter.last().text, "同步任务已提交成功！");

    InsuranceModules::Register("国家医保测试", [] { return std::make_unique<StockSyncModule>(); });
    dm->Settings.InsuranceVendor = "国家医保测试";
    dm->StartInsuranceModule();
    // The module has been started by now, so the registration can go without affecting it, and no
    // later test finds it.
    InsuranceModules::Unregister("国家医保测试");
    // The first window is destroyed here; from now on only the new reference may be used.
    TFormKc001& again = open();
    EXPECT_TRUE(again.btnSyncInsure->isEnabled());
    // The list is shared by every run of this test and may still hold the 0101 of an earlier one.
    StockSyncModule::sent().clear();
    prompter.clear();
    again.btnSyncInsureClick();
    EXPECT_EQ(prompter.last().text, "请先选择部门！");
    choose(again.DBLookupComboboxEh_BM, "0101");
    again.btnSyncInsureClick();
    EXPECT_EQ(StockSyncModule::sent(), QStringList({"0101"}));
}

// A large summary: the first page at once with the footers of the whole result, more rows as the
// grid asks; a search finds rows past the page read, the footers unchanged; the export writes
// every row with its values; a print takes every row.
TEST_P(StockSummaryWindowTest, ALargeSummaryIsReadAPageAtATime)
{
    const int many = 260;
    db::exec(conn(), "delete from KC_KCDTB");
    for (int n = 0; n < many; ++n) {
        // Padded to three digits, M000 to M259. Without the zeros M25 would exist too and match
        // the search for "m25" below.
        const QString bm = QString("M%1").arg(n, 3, 10, QChar('0'));
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, LSJ, JP, QY_FLAG) values (:bm, :mc, '02', 1.5, :jp, 'T')",
                 {{"bm", bm}, {"mc", "药" + bm}, {"jp", "J" + bm}});
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE) values "
                         "('01', 'K1', :bm, 'A', '', 2, 2, 1)",
                 {{"bm", bm}});
    }
    TFormKc001& w = open();
    w.tbHZ->click();
    // A paged source behind the table is what the rest of this test relies on; without one there
    // is nothing to check further.
    ASSERT_NE(w.frame->paged(), nullptr);
    EXPECT_EQ(w.frame->table().count(), 50) << "the first page";
    EXPECT_EQ(footer("MC"), "共[260]个品种");
    // 260 rows of 2 make 520, and at 1.5 each 780. The 50 rows read so far would give only 100 and
    // 150, so the footers cannot come from the page.
    EXPECT_EQ(footer("KCSL"), "520.00");
    EXPECT_EQ(footer("LSJE"), "780.00");
    EXPECT_DOUBLE_EQ(w.TotalKCJE, 260);
    EXPECT_EQ(w.frame->table().value(49, "LSJE").toDouble(), 3.0) << "a page's values";
    EXPECT_FALSE(shown("KYSL")) << "the default hidden columns stay hidden";
    // Does what a view does when it is scrolled to the end; each call adds one page of 50.
    w.frame->model()->fetchMore({});
    EXPECT_EQ(w.frame->table().count(), 100);

    w.ComboBox_FilterItems->setCurrentIndex(w.ComboBox_FilterItems->findText("编码"));
    w.Edit_FilterContent->setText("m25");
    // The matches start at row 250 while 100 rows have been read, so the search has to go to the
    // whole result.
    EXPECT_EQ(rows(), "M250 2, M251 2, M252 2, M253 2, M254 2, M255 2, M256 2, M257 2, M258 2, M259 2");
    EXPECT_EQ(footer("MC"), "共[260]个品种") << "the footers stay as summed";
    // Row 3 counts within the rows found: M250 is row 0, so this is M253.
    w.DBGridEh1->view()->setCurrentIndex(w.frame->model()->index(3, 0));
    FakeWindows windows({"TFormKc006"});
    w.DrillDown("KCFB");
    EXPECT_EQ(windows.opened, QStringList({"TFormKc006(%,M253)"})) << "the drill-down takes the row found";
    w.Edit_FilterContent->clear();
    // Back to the first page, not to the 100 rows read before the search.
    EXPECT_EQ(w.frame->table().count(), 50);

    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(w.frame->WriteExport(dir.filePath("kc.xlsx"), error)) << error.toStdString();
    XlsxWorkbook book;
    ASSERT_TRUE(book.Open(dir.filePath("kc.xlsx"), error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    ASSERT_EQ(sheet.Rows.size(), many + 1) << "the titles and every row";
    // The column is found by its title, so the check does not depend on the export's column order;
    // -1 means the title is absent.
    const int lsje = int(sheet.Rows[0].indexOf(QVariant("零售金额")));
    ASSERT_GE(lsje, 0);
    // Row 0 holds the titles, so index 260 is the 260th medicine, far beyond the page in the grid.
    EXPECT_EQ(sheet.Rows[many].value(lsje).toDouble(), 3.0) << "the last row's value";
    EXPECT_EQ(w.frame->table().count(), 50) << "the grid stays where it was";

    const int pages = previewPages(w);
    EXPECT_GT(pages, 1);
    // Unlike the export, the print loads the remaining rows into the grid's own table, and they
    // stay there.
    EXPECT_EQ(w.frame->table().count(), many) << "a print reads every row";

    w.Edit_FilterContent->setText("m25");
    // Here the search text is already set when the summary runs, the reverse of the order above.
    w.tbHZ->click();
    EXPECT_EQ(w.frame->table().count(), 10) << "the search narrows the rows";
    EXPECT_EQ(footer("MC"), "共[260]个品种") << "a summary taken with a search keeps the whole result's footers";
    EXPECT_EQ(footer("KCSL"), "520.00");
    EXPECT_DOUBLE_EQ(w.TotalKCJE, 260);
    w.Edit_FilterContent->clear();
    // Asks the paged source for its count, as the table holds only the rows read so far.
    EXPECT_EQ(w.frame->paged()->count(), many);
    EXPECT_EQ(footer("MC"), "共[260]个品种") << "the footers stay as summed";
}

// The cost columns, MLL among them, stay out for an operator without the cost right.
TEST_P(StockSummaryWindowTest, CostColumnsHiddenUnderHideCost)
{
    for (const bool hideCost : {false, true}) {
        SCOPED_TRACE(hideCost ? "HideCost" : "sees costs");
        dm->Settings.HideCost = hideCost;
        // A new window for each setting, opened after the setting is changed.
        TFormKc001& w = open();
        w.tbHZ->click();
        for (const char* field : {"CBJJ", "KCJE", "MLL"})
            EXPECT_EQ(shown(field), !hideCost) << field;
        EXPECT_TRUE(shown("LSJE"));
        // A business format's cost total prints for those who may see costs only.
        const QVariant atCost = w.PrintValue("库存合计").value_or(QVariant());
        EXPECT_EQ(atCost.toString().isEmpty(), hideCost) << atCost.toString().toStdString();
        EXPECT_FALSE(w.PrintValue("零售合计").value_or(QVariant()).toString().isEmpty());
    }
}

// Print: the plain A4 landscape table of the last summary, or the operator's format "KC001",
// which asks the window for its values and, printed at once, ends with the notice.
TEST_P(StockSummaryWindowTest, PrintPlainOrByTheFormat)
{
    TFormKc001& w = open();
    choose(w.DBLookupComboboxEh_BM, "01");
    w.tbHZ->click();
    EXPECT_EQ(w.frame->printOptions.Title, "【总店】药品库存汇总表");
    EXPECT_EQ(w.frame->printOptions.FooterText, "制表日期:2024-05-15");
    EXPECT_EQ(w.frame->printOptions.PaperSize, 9);
    EXPECT_NE(w.frame->printOptions.Orientation, 0);
    // The operator has no format yet, so this is the plain table; the two medicines of department
    // 01 fit on one page.
    const int pages = previewPages(w);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(prompter.count(), 0);

    dm->LoginName = "clerk";
    dm->OperatorCode = "clerk";
    // The employee record carries the same code as the operator set above, so the print can find
    // it.
    db::exec(conn(), "INSERT INTO BM_YG (BM, MC, QY_FLAG, PrintFormatBB) VALUES ('clerk', '张三', 'T', '1')");
    QTemporaryDir dir;
    TablePrintOptions own;
    // Names in brackets are variables that the print has to ask the window for; the list of asked
    // names below proves it did.
    own.Title = "[部门][零售合计]";
    const QString file = dir.filePath("kc001.frf");
    report::TemplateStore::SaveFile(file, TablePrintTemplate(own, w.frame->printColumns()));
    dm->IniPrintFormat->WriteString("KC001", "FileName", file);
    // Without a preview no dialog opens, so no modal callback is set for this click.
    dm->IniPrintFormat->WriteBool("KC001", "Preview", false);
    // A copy of the shared printer choice, put back after the print so that later tests do not
    // write to this test's file.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    QStringList asked;
    // The window's own function is copied first: the wrapper notes each name and passes the
    // request on, so the printed values stay real.
    const auto values = w.frame->printVariables;
    w.frame->printVariables = [&asked, values](const report::VariableRequest& r) {
        asked << r.name;
        return values(r);
    };
    w.tbPrint->click();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.last().text, "打印完成！");
    EXPECT_TRUE(QFile::exists(dir.filePath("out.pdf")));
    EXPECT_TRUE(asked.contains("部门") && asked.contains("零售合计")) << asked.join(",").toStdString();
    EXPECT_EQ(w.PrintFormatFile, file);
    EXPECT_FALSE(w.PrintPreview);
}

// TEST_P bodies run only once they are instantiated; this gives them their parameters, so every
// test above has to hold for both kinds.
INSTANTIATE_BOTH_KINDS(StockSummaryWindowTest);
