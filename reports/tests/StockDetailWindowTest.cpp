/*
 * Drives the stock detail window as an operator would: choose conditions, run, then read the rows,
 * footers, title and colours back from its frame and grid. The drill-downs, the ledger, the purge,
 * the replenishment order and printing then work on the result of such a run. Fake windows record
 * what would have been opened and with which arguments, the prompter collects messages and gives
 * the answers, and handlers armed beforehand close modal dialogs. Rights, settings and the session
 * date are set on dm, which the window is built on.
 */
#include "Kc008Form.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "report/ResultTable.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"
#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakeWindows.h"
#include "Modal.h"
#include "print/PreviewForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using testdata::FakeWindows;

// Departments 01 (0101 below it) and 02 with warehouses; Y1 stocked in two batches of 01 and one
// of 0101, Y2 in 02; an empty row in 02.
class StockDetailWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // Expiry colours, the print date and the ledger's range are reckoned from this date: batch
        // A expired one day before it, B has 59 days left and D 179.
        dm->SessionDate = QDate(2024, 5, 15);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '总店', '*', 0, '自营', 'T'), "
                         "('0101', '一店', '01', 1, '自营', 'T'), ('02', '分店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '一号库', '01', 'T'), "
                         "('K2', '二号库', '01', 'T')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 1, 'T'), "
                         "('02', '中药', '*', 1, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, PFJ, LSJ, HYJ, JP, QY_FLAG) values "
                         "('Y1', '阿莫西林', '01', 2, 3, 2.5, 'AMXL', 'T'), ('Y2', '板蓝根', '02', 1, 2, 1.5, 'BLG', 'T')");
        // At the LSJ of 3 and 2 the batches A to D come to 6+15+3+8 = 32, their quantities to
        // 2+5+1+4 = 12 and their KCJE to 4+10+2+4 = 20. E holds nothing, so the default display
        // type leaves it out.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQX, YXQZ, "
                         "DWBM, DWMC) values "
                         "('01', 'K1', '一号库', 'Y1', 'A', '', 2, 2, 4, 2, 24, '2024-05-14 00:00:00', 'G1', '甲供'), "
                         "('01', 'K2', '二号库', 'Y1', 'B', '', 5, 5, 10, 2, 24, '2024-07-13 00:00:00', 'G1', '甲供'), "
                         "('0101', 'K1', '一号库', 'Y1', 'C', '', 1, 1, 2, 2, 0, '2024-05-01 00:00:00', null, null), "
                         "('02', 'K1', '一号库', 'Y2', 'D', '', 4, 4, 4, 1, 24, '2024-11-10 00:00:00', null, null), "
                         "('02', 'K1', '一号库', 'Y2', 'E', '', 0, 0, 0, 0, 0, null, null, null)");
    }
    // The window was built last, on the tabs' and dm's ground, so it goes first, then the tabs,
    // and the base class's part after both.
    void TearDown() override
    {
        window.reset();
        tabs.reset();
        DataModuleTest::TearDown();
    }
    // Replaces the window of an earlier call, whose reference is dead from then on. What should
    // hold from the opening, such as rights and settings, has to be set on dm before.
    TFormKc008& open()
    {
        window.reset();
        tabs.reset();
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        window = std::make_unique<TFormKc008>(nullptr, *dm);
        return *window;
    }
    // Without the third argument the clerk has no menu rights at all. A window already open works
    // with the new rights at its next action.
    void asClerk(const QString& depts, const QString& others, const QString& menus = {})
    {
        dm->LoginName = "clerk";
        dm->OperatorCode = "clerk";
        dm->DeptRights = depts;
        dm->OtherRights = others;
        dm->MenuRights = menus;
    }
    // Chooses by the stored code and not by the text shown; "%" is the entry for all. A code not
    // in the box gives index -1, which clears the choice.
    static void choose(QComboBox* box, const QString& code) { box->setCurrentIndex(box->findData(code)); }
    // Reads the table behind the grid. Each batch letter occurs once in the stock rows, so
    // department and batch name a row exactly.
    QString rows() const
    {
        QStringList out;
        const ResultTable& t = window->frame->table();
        for (int r = 0; r < t.count(); ++r)
            out << t.value(r, "BMBM").toString() + "/" + t.value(r, "SCPH").toString();
        return out.join(" ");
    }
    QString footer(const QString& field) const
    {
        // A missing column gives "?", so it cannot pass for a footer that is merely empty.
        const DataGrid& g = *window->DBGridEh1;
        const int i = g.columnOf(field);
        return i >= 0 ? g.footerText(i).trimmed() : QString("?");
    }
    bool shown(const QString& field) const
    {
        // A column missing from the grid counts as not shown, the same as a hidden one.
        const int i = window->DBGridEh1->columnOf(field);
        return i >= 0 && window->DBGridEh1->columns()[i].visible;
    }
    void selectRow(int row)
    {
        // The drill-downs act on the grid's current row; row counts from 0 in the order that
        // rows() gives.
        window->DBGridEh1->view()->setCurrentIndex(window->frame->model()->index(row, 0));
    }
    // Asks the database itself, because the grid keeps its old rows after a purge.
    int stockRows() { return db::scalar(conn(), "select count(*) from KC_KCDTB").toInt(); }

    // Declared before the window and so destroyed after it, the same order as in TearDown.
    std::unique_ptr<testkit::ChildTabs> tabs;
    std::unique_ptr<TFormKc008> window;
};

}  // namespace

// Opens empty with 全部 and the warehouse box off; a run of a department lists its rows and those
// below it, titles them and fills the five quantities' and four amounts' footers.
TEST_P(StockDetailWindowTest, RunTitleAndFooters)
{
    TFormKc008& w = open();
    EXPECT_EQ(w.windowTitle(), "药品库存明细表");
    EXPECT_EQ(w.frame->table().count(), 0);
    EXPECT_FALSE(w.DBLookupComboboxEh_CK->isEnabled());
    // Index 1 leaves out rows with nothing available, which is why E is absent until index 0 is
    // chosen further down.
    EXPECT_EQ(w.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(w.ComboBox1->currentText(), "不显示可用数量为零药品");
    EXPECT_EQ(w.ComboBox_CCTJ->currentText(), "全部");
    EXPECT_FALSE(w.CheckBox_Price->isChecked());

    w.tbHZ->click();
    EXPECT_EQ(rows(), "01/A 01/B 0101/C 02/D");
    EXPECT_EQ(w.ReportTitle, "药品库存明细表");
    EXPECT_EQ(footer("BM"), "合  计");
    EXPECT_EQ(footer("KCSL"), "12.00");
    EXPECT_EQ(footer("LSJE"), "32.00");
    EXPECT_EQ(footer("KCJE"), "20.00");
    EXPECT_EQ(footer("JCSL"), "") << "a total of 0 is empty";

    choose(w.DBLookupComboboxEh_BM, "01");
    // The warehouse box depends on a department being chosen; it was off while the department
    // stood on all.
    EXPECT_TRUE(w.DBLookupComboboxEh_CK->isEnabled());
    w.tbHZ->click();
    EXPECT_EQ(rows(), "01/A 01/B 0101/C");
    EXPECT_EQ(w.ReportTitle, "【总店】药品库存明细表");
    choose(w.DBLookupComboboxEh_CK, "K2");
    w.tbHZ->click();
    EXPECT_EQ(rows(), "01/B");
    EXPECT_EQ(w.ReportTitle, "【总店】药品库存明细表(二号库)");
    EXPECT_EQ(w.frame->printOptions.Title, w.ReportTitle);
    EXPECT_EQ(w.frame->printOptions.FooterText, "制表日期:2024-05-15");
    // B is the only row left: 5 * 3 = 15.
    EXPECT_DOUBLE_EQ(w.TotalLSJE, 15);
    EXPECT_EQ(w.PrintValue("仓库")->toString(), "二号库");
    EXPECT_EQ(w.PrintValue("截止日期")->toString(), "2024-05-15");

    // The search narrows the rows, the footers stay; the display type 0 brings the empty row.
    choose(w.DBLookupComboboxEh_BM, "%");
    // With the department back on all, the K2 chosen before no longer narrows anything and the
    // rows of K1 return.
    w.ComboBox1->setCurrentIndex(0);
    w.tbHZ->click();
    EXPECT_EQ(rows(), "01/A 01/B 0101/C 02/D 02/E");
    w.ComboBox_FilterItems->setCurrentIndex(w.ComboBox_FilterItems->findText("编码"));
    w.Edit_FilterContent->setText("Y2");
    // Entering the text filters at once, without a new run. The footer keeps the 12.00 of the run,
    // although the two rows of Y2 hold 4 together.
    EXPECT_EQ(rows(), "02/D 02/E");
    EXPECT_EQ(footer("KCSL"), "12.00");
}

// The department prices are kept for the next opening.
TEST_P(StockDetailWindowTest, DepartmentPricesAreKept)
{
    // Prices Y2 in 02 at 5 instead of the medicine's own 2, so batch D is worth 4 * 5 = 20. Y1 has
    // no such row in any department and drops out.
    db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, PFJ, LSJ, HYJ) values ('02', 'Y2', 1, 5, 4)");
    TFormKc008& w = open();
    w.CheckBox_Price->setChecked(true);
    w.tbHZ->click();
    EXPECT_EQ(rows(), "02/D") << "only rows whose department prices the medicine";
    EXPECT_EQ(footer("LSJE"), "20.00");
    w.close();
    // Keeping the pointer would delete the window a second time.
    window.release();  // the closed window frees itself
    // No event loop is running here, so the posted deletion has to be delivered by hand before the
    // setting is read back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dm->IniDefault->ReadBool("FormKc008", "DJ", false));
    TFormKc008& again = open();
    EXPECT_TRUE(again.CheckBox_Price->isChecked());
}

// Rows coloured by their expiry: expired red, within 60 days lime, none without shelf life.
TEST_P(StockDetailWindowTest, ExpiryColours)
{
    TFormKc008& w = open();
    w.tbHZ->click();
    ASSERT_EQ(rows(), "01/A 01/B 0101/C 02/D");
    // An invalid value means that the model gives the row no colour of its own, which is reported
    // as "none".
    const auto colour = [&](int row) {
        const QVariant v = w.frame->model()->data(w.frame->model()->index(row, 0), Qt::ForegroundRole);
        return v.isValid() ? v.value<QColor>().name() : QString("none");
    };
    EXPECT_EQ(colour(0), QColor(Qt::red).name()) << "expired yesterday";
    EXPECT_EQ(colour(1), QColor(Qt::green).name()) << "59 days";
    // Batch C ran out on 1 May, yet its YXQX of 0 keeps it uncoloured.
    EXPECT_EQ(colour(2), "none") << "no shelf life";
    EXPECT_EQ(colour(3), QColor(Qt::blue).name()) << "179 days";
}

// The cost columns under HideCost, the supplier column only with SEE_GHS (also after 表栏).
TEST_P(StockDetailWindowTest, HiddenColumns)
{
    for (const bool hideCost : {false, true}) {
        SCOPED_TRACE(hideCost ? "HideCost" : "sees costs");
        // Set before open(), so that each pass builds a window under its own setting.
        dm->Settings.HideCost = hideCost;
        TFormKc008& w = open();
        w.tbHZ->click();
        EXPECT_EQ(shown("CBJJ"), !hideCost);
        EXPECT_EQ(shown("KCJE"), !hideCost);
        EXPECT_TRUE(shown("LSJE"));
        EXPECT_TRUE(shown("DWMC")) << "the administrator sees suppliers";
        // StockDetailColumns marks KYSL as shown; it is the window that hides it.
        EXPECT_FALSE(shown("KYSL")) << "hidden as designed";
        EXPECT_TRUE(shown("PFJE"));
    }
    dm->Settings.HideCost = false;
    asClerk("'01','0101','02'", "'SEE_ALL_KC'");
    TFormKc008& w = open();
    w.tbHZ->click();
    EXPECT_FALSE(shown("DWMC")) << "no SEE_GHS";
    EXPECT_TRUE(shown("PFJE"));
    // 表栏 brings the rule again over whatever the dialog left shown.
    testkit::onNextModal([&w](QWidget* m) {
        // Runs while tbBLClick is waiting in its dialog, so the handler has to be armed before the
        // click. It makes DWMC visible as a layout choice could, and rejecting the dialog lets the
        // click go on to apply the right again.
        DataGrid& g = *w.DBGridEh1;
        g.columns()[g.columnOf("DWMC")].visible = true;
        g.applyColumns();
        static_cast<QDialog*>(m)->reject();
    });
    w.tbBLClick();
    EXPECT_FALSE(shown("DWMC")) << "no SEE_GHS, also after 表栏";
    // The same clerk with SEE_GHS added, so the supplier column in the new window depends on that
    // right alone.
    asClerk("'01','0101','02'", "'SEE_ALL_KC','SEE_GHS'");
    TFormKc008& seeing = open();
    seeing.tbHZ->click();
    EXPECT_TRUE(shown("DWMC"));
}

// A layout the operator saves in 表栏 holds from the next run on: the designed hidden columns are
// no longer forced on it.
TEST_P(StockDetailWindowTest, ALayoutSavedInTheDialogHoldsAtTheNextRun)
{
    TFormKc008& w = open();
    w.tbHZ->click();
    ASSERT_FALSE(shown("KYSL"));
    testkit::onNextModal([&](QWidget* m) {
        DataGrid& g = *w.DBGridEh1;
        const int i = g.columnOf("KYSL");
        // Puts a layout row for the current operator into the table while the dialog is open, with
        // the column's grid index as XH and T to display it.
        db::exec(conn(), "insert into GG_TB_GS (CZYBM, BBName, XH, DisplayName_Old, DisplayWidth, AllowDisplay) "
                         "values (:c, 'FormKc008', :x, '可用数量', 60, 'T')",
                 {{"c", dm->OperatorCode}, {"x", i}});
        g.columns()[i].visible = true;
        g.applyColumns();
        static_cast<QDialog*>(m)->reject();
    });
    w.tbBLClick();
    // The first run had hidden KYSL; this one must leave it as the saved layout has it.
    w.tbHZ->click();
    EXPECT_TRUE(shown("KYSL"));
}

// A category picked in the tree reruns on it and the categories below it; the sales class and
// the storage condition are conditions unless on their first item "全部".
TEST_P(StockDetailWindowTest, CategoryTreeAndClassBoxes)
{
    // 0102 lies below 01 and Y2 is moved into it, so 01 covers both medicines and 02 is left
    // without one.
    db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('0102', '抗病毒', '01', 2, 'T')");
    db::exec(conn(), "insert into BM_YXFL (BM, MC, QY_FLAG) values ('01', '甲类', 'T'), ('02', '乙类', 'T')");
    db::exec(conn(), "update BM_YP set YXFL = '甲类', CCTJ = '常温' where BM = 'Y1'");
    db::exec(conn(), "update BM_YP set YXFL = '乙类', CCTJ = '阴凉', LB = '0102' where BM = 'Y2'");
    TFormKc008& w = open();
    // The mouse click below needs the position of a tree item, which is dependable only once the
    // window is shown and laid out.
    w.show();
    // Searches the items present at the moment and gives nullptr for a code not among them, so
    // 0102 is looked up only after the click that opens 01.
    const auto node = [&w](const QString& code) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(w.tv_lb); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    };
    QTreeWidgetItem* western = node("01");
    ASSERT_NE(western, nullptr);
    // Changing the current item runs the query by itself; tbHZ is not clicked for any step in the
    // tree.
    w.tv_lb->setCurrentItem(western);
    EXPECT_EQ(w.CategoryCode, "01");
    EXPECT_EQ(rows(), "01/A 01/B 0101/C 02/D") << "the category and those below it";
    // A click on the current category opens its children.
    QTest::mouseClick(w.tv_lb->viewport(), Qt::LeftButton, {}, w.tv_lb->visualItemRect(western).center());
    QTreeWidgetItem* antiviral = node("0102");
    ASSERT_NE(antiviral, nullptr);
    w.tv_lb->setCurrentItem(antiviral);
    EXPECT_EQ(w.CategoryCode, "0102");
    EXPECT_EQ(rows(), "02/D");
    w.tv_lb->setCurrentItem(node("02"));
    EXPECT_EQ(rows(), "");
    w.tv_lb->setCurrentItem(node("%"));
    EXPECT_EQ(rows(), "01/A 01/B 0101/C 02/D");

    ASSERT_EQ(w.ComboBox_YXFL->itemText(0), "全部");
    // The two boxes, unlike the tree, are followed by a click on tbHZ to bring their condition
    // into the rows.
    w.ComboBox_YXFL->setCurrentIndex(w.ComboBox_YXFL->findText("乙类"));
    w.tbHZ->click();
    EXPECT_EQ(rows(), "02/D");
    w.ComboBox_YXFL->setCurrentIndex(0);
    w.ComboBox_CCTJ->setCurrentIndex(w.ComboBox_CCTJ->findText("常温"));
    w.tbHZ->click();
    EXPECT_EQ(rows(), "01/A 01/B 0101/C");
    // 常温 is still chosen and belongs to Y1, while 乙类 belongs to Y2, so no medicine meets both.
    w.ComboBox_YXFL->setCurrentIndex(w.ComboBox_YXFL->findText("乙类"));
    w.tbHZ->click();
    EXPECT_EQ(rows(), "") << "both conditions";
    w.ComboBox_YXFL->setCurrentIndex(0);
    w.ComboBox_CCTJ->setCurrentIndex(0);
    w.tbHZ->click();
    EXPECT_EQ(rows(), "01/A 01/B 0101/C 02/D");
}

// The drill-downs take the current row's department, warehouse, medicine and batch; the
// purchases and the stock-row editor nothing under HideCost; the editor needs KCTZ and, missing,
// is named; 台帐 needs the ledger's menu right and opens it on the month so far and the row's batch.
TEST_P(StockDetailWindowTest, DrillDownsAndLedger)
{
    // Each fake notes its name and arguments in opened. TFormKC_KCTZ is not in the list, so the
    // first KCTZ request meets a window that is not registered.
    FakeWindows fakes({"TFormCX_RKJL", "TFormCX_YDJL", "TFormCX_XSJL", "TFormKc104", "TFormKc103", "TFormKc006",
                       "TFormCX_TZ"});
    TFormKc008& w = open();
    w.DrillDown("XSJL");
    w.tbTZClick();
    EXPECT_TRUE(fakes.opened.isEmpty()) << "no result, nothing opens";

    w.tbHZ->click();
    // Row 1 is batch B of department 01 in K2, the source of the arguments below.
    selectRow(1);
    for (const char* item : {"RKJL", "YDJL", "XSJL", "JCJL", "JRJL", "KCFB"})
        w.popupItem(item)->trigger();
    // The arguments differ by window: YDJL gets no warehouse, KCFB just the codes of department
    // and medicine, and the rest department, warehouse, medicine and batch.
    EXPECT_EQ(fakes.opened, QStringList({
                                "TFormCX_RKJL(01,总店,K2,二号库,Y1,阿莫西林,B)",
                                "TFormCX_YDJL(01,总店,Y1,阿莫西林,B)",
                                "TFormCX_XSJL(01,总店,K2,二号库,Y1,阿莫西林,B)",
                                "TFormKc104(01,总店,K2,二号库,Y1,阿莫西林,B)",
                                "TFormKc103(01,总店,K2,二号库,Y1,阿莫西林,B)",
                                "TFormKc006(01,Y1)",
                            }));
    EXPECT_EQ(w.SelBatch, "B");

    // Cleared before a step whose messages are checked, so that earlier ones are not counted.
    prompter.clear();
    w.DrillDown("KCTZ");
    EXPECT_EQ(prompter.texts(), QStringList{"[库存调整]窗口尚未提供！"});
    {
        FakeWindows editor({"TFormKC_KCTZ"});
        selectRow(2);
        w.DrillDown("KCTZ");
        EXPECT_EQ(editor.opened, QStringList{"TFormKC_KCTZ(0101,一店,K1,一号库,Y1,阿莫西林,C)"});
        editor.opened.clear();
        // The window stays open while its operator changes, and the next drill-down is already
        // judged by the new rights.
        asClerk("'01','0101','02'", "'SEE_ALL_KC'");
        prompter.clear();
        w.DrillDown("KCTZ");
        EXPECT_TRUE(editor.opened.isEmpty());
        EXPECT_EQ(prompter.count(), 1) << "the missing right is told";
        // Stays on to the end of the test. It stops the stock-row editor here and RKJL below, but
        // not 台帐, which opens under it in the last step.
        dm->Settings.HideCost = true;
        prompter.clear();
        // KCTZ is granted this time, so HideCost is the one thing left to stop the editor.
        asClerk("'01','0101','02'", "'SEE_ALL_KC','KCTZ'");
        w.DrillDown("KCTZ");
        EXPECT_TRUE(editor.opened.isEmpty());
        EXPECT_EQ(prompter.count(), 0) << "silently nothing under HideCost";
    }
    fakes.opened.clear();
    w.DrillDown("RKJL");
    EXPECT_TRUE(fakes.opened.isEmpty()) << "no purchases under HideCost";

    asClerk("'01','0101','02'", "'SEE_ALL_KC'", "'KC_KCMX'");
    w.tbTZClick();
    EXPECT_TRUE(fakes.opened.isEmpty()) << "台帐 needs the ledger's menu right";
    asClerk("'01','0101','02'", "'SEE_ALL_KC'", "'KC_KCMX','KC_TZ'");
    selectRow(0);
    w.tbTZClick();
    // The range starts on the first of the session date's month and ends on that date; row 0
    // supplies K1 and batch A.
    EXPECT_EQ(fakes.opened, QStringList({"TFormCX_TZ(01,K1,2024-05-01,2024-05-15,Y1,A)"}));
}

// The purge asks first, needs KCTZ, takes only rows without any quantity or value, and leaves
// the grid as it was; 补货 hands the remembered number in and keeps the one it ends on.
TEST_P(StockDetailWindowTest, PurgeAndReplenishment)
{
    TFormKc008& w = open();
    // Display type 0 puts the empty batch E into the grid, the row that the purge will take.
    w.ComboBox1->setCurrentIndex(0);
    w.tbHZ->click();
    const QString before = rows();
    asClerk("'01','0101','02'", "'SEE_ALL_KC'");
    w.tbDeleteClick();
    EXPECT_EQ(prompter.count(), 1) << "the missing right is told";
    asClerk("'01','0101','02'", "'SEE_ALL_KC','KCTZ'");
    // The answer has to be set before the click, since the question is asked and answered within
    // it.
    prompter.answerNo();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.last().text, "您确信要删除库存数量为零的药品吗?");
    EXPECT_EQ(stockRows(), 5);
    prompter.answerYes();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.last().text, "删除成功！");
    EXPECT_EQ(stockRows(), 4);
    // The purge does not run the query again: E is gone from KC_KCDTB but still listed here.
    EXPECT_EQ(rows(), before);

    QStringList given;
    // Plays the part of the order window: it keeps the arguments it is given and offers BH0002 in
    // CurrentID as the number it ends on.
    WindowRegistry::Register("TFormXS_BHD", [&given](QWidget* owner, const QStringList& args) -> QWidget* {
        given = args;
        auto* d = new QDialog(owner);
        d->setProperty("CurrentID", "BH0002");
        // Fires as soon as the dialog's event loop runs, so the dialog is accepted after the
        // window has opened it and not before.
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    dm->IniDefault->WriteString("XSD", "ID_BHD", "BH0001");
    w.tbBHClick();
    // The factory writes to the local variable given and must not outlive this test. Removing it
    // here also makes the second 补货 click below meet a missing window.
    WindowRegistry::Unregister("TFormXS_BHD");
    // The remembered BH0001 goes in as the first argument, and BH0002 replaces it once the dialog
    // is accepted.
    EXPECT_EQ(given, QStringList({"BH0001", ""}));
    EXPECT_EQ(dm->IniDefault->ReadString("XSD", "ID_BHD", ""), "BH0002");
    prompter.clear();
    w.tbBHClick();
    EXPECT_EQ(prompter.texts(), QStringList{"[销售补货单]窗口尚未提供！"});
}

// Print: nothing before a run; then the plain table with the title of the run.
TEST_P(StockDetailWindowTest, Print)
{
    TFormKc008& w = open();
    bool previewed = false;
    // Arms a handler for one dialog and is called before each print. The handler notes whether the
    // dialog is the print preview and rejects it, as the print call would otherwise wait for an
    // operator.
    const auto watch = [&previewed] {
        previewed = false;
        testkit::onNextModal([&previewed](QWidget* m) {
            previewed = qobject_cast<report::TFormReportPreview*>(m) != nullptr;
            static_cast<QDialog*>(m)->reject();
        });
    };
    watch();
    w.tbPrintClick();
    EXPECT_FALSE(previewed) << "no result, no print";
    // No dialog came, so the handler is still waiting; it is withdrawn before the next one is
    // armed.
    testkit::cancelPendingModals();
    w.tbHZ->click();
    watch();
    w.tbPrint->click();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(w.frame->printOptions.Title, "药品库存明细表");
    EXPECT_EQ(w.frame->printOptions.PaperSize, 9);
    // 32 is the LSJE total of the run, the same as in the footer, and 全部 is what the department
    // prints as when none is chosen.
    EXPECT_DOUBLE_EQ(w.PrintValue("零售合计")->toDouble(), 32);
    EXPECT_EQ(w.PrintValue("部门")->toString(), "全部");
}

// The cases above are TEST_P and run only through this instantiation.
INSTANTIATE_BOTH_KINDS(StockDetailWindowTest);
