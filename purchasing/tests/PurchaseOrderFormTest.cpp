/*
 * Drives the purchase order window, and the document behind it, through entry, saving, approval
 * and unapproval against a real test database, checking what reaches the tables as well as what
 * the window shows. The fixture seeds the master data and offers helpers that open an order, fill
 * it and read stored values back. Tests often write to the database behind an open window, so that
 * stale window state and stored state can be told apart. Button handlers are called directly, and
 * message texts are read from the shared prompter, which is cleared before the step under test.
 */
#include "CG_DHDForm.h"
#include "PurchasingWindows.h"
#include "app/CheckCenterForm.h"
#include "BuyerLogin.h"
#include "PurchaseOrder.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "PdfText.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "print/CurrentPrinter.h"
#include "print/ReportEngine.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <latch>
#include <thread>

namespace {

using purchasing::TFormCG_DHD;

// An order window on a set with a purchasing department, a buyer, two suppliers, medicines with
// stock in two departments and the settlement methods.
class PurchaseOrderFormTest : public testkit::DataModuleTest {
protected:
    // The seed values are chosen so that wrong sources give different numbers; the expectations
    // below depend on them. Changing a price, balance or stock figure here means recalculating
    // those expectations.
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        // The workstation's settlement method goes into new orders, and with it their settlement
        // line. The test that needs a missing method empties this again.
        dm->Settings.JSFS = "01";
        dm->Settings.QtyDecimals = 0;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
                         "('PD1', '采购部', '*', 0, '自营', 'T', ''), ('PD2', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '采购岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DH, SJ, LXR, DWLX, QY_FLAG, LLBM, LLR, JYFW, YUFYE, YINFYE, "
                         "YINSYE, WLYE) values "
                         "('G1', '甲供货商', 'JGHS', '0451-1', '139', '李经理', 1, 'T', '', '', '', 100, 120.5, 0, 20.5), "
                         "('G2', '乙供货商', 'YGHS', '', '', '', 1, 'T', '', '', '', 0, 0, 0, 0)");
        // Y1 has GZJ 0 and Y2 has GZJ 8, both with JJ 10, so entering the two covers both price
        // sources: Y1 comes in at 10, Y2 at 8. Y1 names supplier G9, who has no row in BM_WLDW, so
        // a name taken from the medicine cannot be confused with the order's own supplier. Both
        // short codes begin with A, which makes a search for "A" ambiguous.
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB, MJSL, CB_FLAG, PFJ, LSJ, "
                         "HYJ, JYFL, PWXQ, GHSBM, GHSMC, SKBM) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', 'T', 10, 0, 0, 'F', '01', 10, 'A', 12, 15, 14, '', '', "
                         "'G9', '旧供货商', 'SK1'), "
                         "('Y2', '阿司匹林', '690002', 'ASPL', 'T', 10, 8, 13, 'F', '01', 0, 'M', 9, 11, 10, '', '', '', '', '')");
        // KCSL and KYSL differ on one row on purpose: PD1's available stock of Y1 is 5 + 7 = 12,
        // while summing KCSL would give 14 and including PD2 would give 112.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL) values "
                         "('PD1', 'K1', 'Y1', 'B1', 'R1', 5, 5), ('PD1', 'K2', 'Y1', 'B2', 'R2', 9, 7), "
                         "('PD2', 'K3', 'Y1', 'B3', 'R3', 100, 100)");
        // Method 09 has LX 9 and exists to be left out: the window's list takes kinds 0 and 1.
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                         "('01', '现金', 0, 'T', '1001', '库存现金', '1001'), ('02', '银行', 1, 'T', '1002', '银行存款', '1002'), "
                         "('09', '多帐户', 9, 'T', '', '', '')");
    }
    std::unique_ptr<TFormCG_DHD> window() { return std::make_unique<TFormCG_DHD>(nullptr, *dm, false); }
    // Setting the text does not count as leaving the field, so the exit handler is called by hand.
    // A stored number is loaded; an unknown one starts a new order.
    void open(TFormCG_DHD& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    QVariant head(TFormCG_DHD& w, const char* field) { return w.document().headerValue(field); }
    QVariant line(TFormCG_DHD& w, int row, const char* field) { return w.document().lines().value(row, field); }
    // The amount typed is only text until the handler takes it into the header and the settlement
    // line, hence the explicit call.
    void prepay(TFormCG_DHD& w, const QString& amount)
    {
        w.Edit_YJS->setText(amount);
        w.PrepaymentEntered();
    }
    // A new order of quantity x Y1 at 10 with the prepayment, stored.
    void storedOrder(TFormCG_DHD& w, const QString& id, double quantity, const QString& prepayment)
    {
        // A new order already has row 0 to enter into; further rows need AppendLine first.
        open(w, id);
        ASSERT_EQ(w.entry().EnterMedicine(0, "Y1", purchasing::PurchaseEntry::Mode::Exact),
                  purchasing::PurchaseEntry::Outcome::Entered);
        // Setting the quantity alone leaves the amounts behind; LineFieldChanged recalculates
        // them. This has to come before the prepayment is saved, because a prepayment above the
        // total is refused: 60 x 10 = 600 leaves room for 500, while the quantity of 1 from entry
        // would not.
        w.document().lines().setValue(0, "SL", quantity);
        w.document().LineFieldChanged(0, "SL");
        prepay(w, prepayment);
        // A successful save in Approve mode shows no message, so callers find the prompter as they
        // left it. A failed ASSERT here ends this helper only; the calling test carries on.
        ASSERT_TRUE(w.document().Save(GoodsDocument::SaveMode::Approve, &w).ok) << prompter.texts().join("|").toStdString();
    }
    QVariant stored(const QString& sql, const QString& id = QString())
    {
        return db::scalar(conn(), sql, {{"id", id}});
    }
    // G1's advance as stored, read past the window. It is seeded at 100.
    double advance() { return stored("select YUFYE from BM_WLDW where BM='G1'").toDouble(); }
};

}  // namespace

// The prepayment: 0 leaves the supplier alone and clears WJS; 500 moves the advance on approval
// and back on unapproval, WJS staying at 500; the settlement line always carries YJS.
TEST_P(PurchaseOrderFormTest, ApprovalPostsThePrepaymentToTheSupplier)
{
    auto w = window();
    storedOrder(*w, "D0", 10, "0");
    // The 7 is set in the window's document only. Finding 0 stored after the approval shows that
    // approving resets WJS when there is no prepayment.
    w->document().setHeaderValue("WJS", 7);
    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "D0").toString(), "T");
    EXPECT_EQ(stored("select SHR from DHD_ZB where ID=:id", "D0").toString(), "张三");
    EXPECT_EQ(stored("select WJS from DHD_ZB where ID=:id", "D0").toDouble(), 0);
    EXPECT_EQ(advance(), 100) << "no prepayment, the supplier untouched";

    // The total is 60 x 10 = 600, so a prepayment of 500 is allowed, and the approval should lift
    // the advance from 100 to 600.
    storedOrder(*w, "D5", 60, "500");
    EXPECT_EQ(stored("select JSJE from DHD_JS where ID=:id and XH=1", "D5").toDouble(), 500);
    EXPECT_EQ(stored("select BM from DHD_JS where ID=:id", "D5").toString(), "01");
    EXPECT_EQ(stored("select KMQC from DHD_JS where ID=:id", "D5").toString(), "库存现金");
    EXPECT_EQ(stored("select count(*) from DHD_JS where ID=:id", "D5").toInt(), 1);
    w->btOKClick();
    EXPECT_EQ(advance(), 600);
    // The seeded WLYE is 20.5, and adding 500 to it would give 520.5. The expected 479.5 comes out
    // only if the total is worked out anew from the advance and the payable.
    EXPECT_EQ(stored("select WLYE from BM_WLDW where BM='G1'").toDouble(), 600 - 120.5) << "the total follows";
    EXPECT_EQ(stored("select WJS from DHD_ZB where ID=:id", "D5").toDouble(), 500);
    EXPECT_EQ(w->stYUFYE->text(), "600.00") << "the balances are shown again";
    EXPECT_TRUE(w->btNotOK->isEnabled());

    // The settlement history and the voucher open once approved, and only when registered.
    EXPECT_FALSE(w->btJSLC->isEnabled());
    EXPECT_FALSE(w->btPZ->isEnabled());
    {
        // The scripts stand in for the two windows within this block. After it the history button
        // is expected to be disabled again, although the order is still approved.
        testkit::PickerScript history("TFormCX_JSLC");
        testkit::PickerScript voucher("TFormCX_JZPZ");
        QString shownId;
        history.act = [&](Pickers::Request& r) { shownId = r.record->value("ID").toString(); };
        // The voucher number is written behind the window's back, so the order has to be opened
        // again before the buttons can know of it.
        db::exec(conn(), "update DHD_ZB set PZH='记-7' where ID='D5'");
        w->Edit_ID->clear();
        open(*w, "D5");
        ASSERT_TRUE(w->btJSLC->isEnabled());
        w->btJSLC->click();
        EXPECT_EQ(history.args.value("DocKind").toString(), "DHD");
        EXPECT_EQ(shownId, "D5");
        w->btPZ->click();
        EXPECT_EQ(voucher.args.value("VoucherNumber").toString(), "记-7");
        // Booking must be undone before the unapproval below, since an order with a voucher number
        // is refused.
        db::exec(conn(), "update DHD_ZB set PZH=null where ID='D5'");
    }
    w->Edit_ID->clear();
    open(*w, "D5");
    EXPECT_FALSE(w->btJSLC->isEnabled());

    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"取消审核成功！"}));
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "D5").toString(), "F");
    EXPECT_EQ(advance(), 100);
    // Unapproving takes the 500 back from the supplier but leaves WJS equal to the prepayment,
    // ready for the next approval.
    EXPECT_EQ(stored("select WJS from DHD_ZB where ID=:id", "D5").toDouble(), 500);
    EXPECT_EQ(w->stYUFYE->text(), "100.00");
}

// The read-only maker and approver boxes follow the stored header.
TEST_P(PurchaseOrderFormTest, MakerAndApproverAreShown)
{
    auto w = window();
    // The boxes are looked up by object name, so renaming them in the form fails the ASSERT below.
    auto* maker = w->findChild<QLineEdit*>("Edit_ZDR");
    auto* approver = w->findChild<QLineEdit*>("Edit_SHR");
    ASSERT_TRUE(maker && approver);
    EXPECT_TRUE(maker->isReadOnly() && approver->isReadOnly());
    storedOrder(*w, "D1", 10, "0");
    EXPECT_EQ(maker->text(), "张三");
    EXPECT_EQ(approver->text(), "");
    w->btOKClick();
    EXPECT_EQ(approver->text(), "张三");
    // The session's user is 张三. A different name in the table shows that the box displays the
    // stored approver and is not filled from the login.
    db::exec(conn(), "update DHD_ZB set SHR='王五' where ID='D1'");
    w->Edit_ID->clear();
    open(*w, "D1");
    EXPECT_EQ(approver->text(), "王五");
}

// A negative prepayment moves nothing, and the order stays one that can be unapproved.
TEST_P(PurchaseOrderFormTest, ANegativePrepaymentCanBeUnapproved)
{
    auto w = window();
    // -5 passes the check against the total of 100. If the posting took it literally, the advance
    // would fall to 95; it has to stay at 100 both after approving and after unapproving.
    storedOrder(*w, "DN", 10, "-5");
    w->btOKClick();
    ASSERT_EQ(stored("select SH from DHD_ZB where ID=:id", "DN").toString(), "T");
    EXPECT_EQ(advance(), 100);
    prompter.clear();
    w->btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"取消审核成功！"}));
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "DN").toString(), "F");
    EXPECT_EQ(advance(), 100);
}

// Unapproval is refused once the order is booked, partly settled or named by a stock-in; the
// posting checks the same again inside its transaction, so a change made after the window looked
// still refuses, and the window shows the stored order again.
TEST_P(PurchaseOrderFormTest, UnapprovalRefusalsAreCheckedAgainInsideThePosting)
{
    auto w = window();
    storedOrder(*w, "D5", 60, "500");
    w->btOKClick();
    ASSERT_EQ(advance(), 600);
    // Each case makes one stored state that forbids unapproval and then undoes it, so that the
    // next case meets its own reason only.
    struct Case {
        const char* change;
        const char* undo;
        const char* message;
    };
    const Case cases[] = {
        {"update DHD_ZB set PZH='记-1' where ID='D5'", "update DHD_ZB set PZH=null where ID='D5'",
         "该单已记帐，取消审核前，请先反记帐(编制)！"},
        {"update DHD_ZB set WJS=300 where ID='D5'", "update DHD_ZB set WJS=500 where ID='D5'",
         "该单已有其它相关结算记录，不能取消审核！"},
        {"insert into RKD_ZB (ID, ID_DHD, SH) values ('RK9', 'D5', 'F')", "delete from RKD_ZB where ID='RK9'",
         "该单已被采购入库单(RK9)引用，不能取消审核！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        db::exec(conn(), c.change);
        prompter.clear();
        w->btNotOKClick();
        EXPECT_EQ(prompter.texts(), QStringList({c.message})) << "read from the stored order, not the window's";
        EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "D5").toString(), "T");

        // Past the window's look: the posting refuses, rolls the claim back and the order is read again.
        prompter.clear();
        // Calling the document directly skips the look that btNotOKClick takes first, so the
        // refusal comes from inside the posting and carries the failure prefix. SH still 'T' and
        // the advance still 600 show that neither the claim nor the balance change survived.
        EXPECT_FALSE(w->document().Unapprove(w.get()).ok);
        EXPECT_EQ(prompter.texts(), QStringList({QString("取消审核失败！原因：") + c.message}));
        EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "D5").toString(), "T");
        EXPECT_EQ(advance(), 600);
        db::exec(conn(), c.undo);
    }

    // A failed posting in the window reloads the order: here the supplier went away meanwhile.
    w->Edit_ID->clear();
    // The prepayment of 200 gives the approval something to post to the supplier, so the deleted
    // supplier row makes it fail.
    storedOrder(*w, "D6", 60, "200");
    db::exec(conn(), "delete from BM_WLDW where BM='G1'");
    // This line exists in the database only. Seeing it in the window afterwards proves a reload:
    // two lines, and a quantity of 60 + 1 = 61.
    db::exec(conn(), "insert into DHD_MX (ID, XH, NB, YPBM, SL) values ('D6', 99, 2, 'Y2', 1)");
    prompter.clear();
    w->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过失败！原因：供货商(G1)不存在！"}));
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "D6").toString(), "F");
    EXPECT_EQ(w->document().lines().count(), 2) << "the stored order, read again";
    EXPECT_FALSE(w->document().approved());
    EXPECT_EQ(head(*w, "ZSL").toDouble(), 61) << "and summed again";
}

// Before saving: the settlement method is required and the prepayment may not exceed the total.
TEST_P(PurchaseOrderFormTest, ChecksOfTheMethodAndThePrepayment)
{
    // Emptied before the order is opened, because a new order takes the workstation's method and
    // its settlement line from here.
    dm->Settings.JSFS = "";
    auto w = window();
    open(*w, "C1");
    ASSERT_EQ(w->entry().EnterMedicine(0, "Y1", purchasing::PurchaseEntry::Mode::Exact),
              purchasing::PurchaseEntry::Outcome::Entered);
    EXPECT_EQ(w->settlementLines().count(), 0) << "no method, no settlement line";
    prompter.clear();
    EXPECT_FALSE(w->document().Save(GoodsDocument::SaveMode::Button, w.get()).ok);
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[结算方式]！"}));

    // Choosing the entry in code is followed by the handler itself, which puts the method's name
    // into the header and creates the one settlement line.
    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("02"));
    w->SettlementMethodChosen();
    EXPECT_EQ(head(*w, "JSFSMC").toString(), "银行");
    ASSERT_EQ(w->settlementLines().count(), 1);
    EXPECT_EQ(w->cbJSFS->findData("09"), -1) << "only the methods of kinds 0 and 1";

    struct Case {
        const char* prepayment;
        bool saves;
    };
    // One Y1 at 10 makes the total 10. 10.01 is just above and refused, 10 is the limit and still
    // saves, and 3 comes last, so it is the amount expected in the table after the loop.
    const Case cases[] = {{"10.01", false}, {"10", true}, {"3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prepayment);
        prepay(*w, c.prepayment);
        // The settlement line follows the entry at once, even for the amount that the save then
        // refuses.
        EXPECT_EQ(w->settlementLines().value(0, "JSJE").toDouble(), QString(c.prepayment).toDouble());
        prompter.clear();
        EXPECT_EQ(w->document().Save(GoodsDocument::SaveMode::Approve, w.get()).ok, c.saves);
        EXPECT_EQ(prompter.texts(), c.saves ? QStringList() : QStringList({"[预付]不能大于[总合计]！"}));
    }
    EXPECT_EQ(stored("select JSJE from DHD_JS where ID=:id", "C1").toDouble(), 3);
    EXPECT_EQ(stored("select BM from DHD_JS where ID=:id", "C1").toString(), "02");
    EXPECT_EQ(stored("select ZY from DHD_ZB where ID=:id", "C1").toString(), "采购订货[阿莫西林]");
}

// Two workstations approve the same order at once: the advance grows by the prepayment once.
TEST_P(PurchaseOrderFormTest, TwoWorkstationsApprovingAddThePrepaymentOnce)
{
    {
        auto w = window();
        storedOrder(*w, "T1", 60, "500");
    }
    std::atomic<int> succeeded{0};
    // Both threads load the order before either approves it. Without the latch one could finish
    // first, the other would load an approved order, and the race would not be tested.
    std::latch ready(2);
    auto work = [&] {
        // Each thread has its own connection, as two workstations would; the fixture's connection
        // stays with the main thread.
        auto c = database().connect();
        DocumentContext ctx{*c, "张三", "E0", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
        // The callbacks answer without any window, since widgets may be used from the main thread
        // only.
        ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return true; };
        ctx.showPostMessages = [] { return false; };
        GoodsDocument d(ctx, purchasing::OrderDocumentKind());
        d.Load("T1");
        ready.arrive_and_wait();
        if (d.Approve(nullptr).ok)
            ++succeeded;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // One approval wins and the other gets a failed result, with the advance at 100 + 500 = 600.
    // At 1100 both would have posted.
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(advance(), 600);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

// The supplier's contact and balances; with the last-price box, lines take the supplier's last
// stock-in price, a medicine never bought from it its GZJ (or JJ) at discount 100.
TEST_P(PurchaseOrderFormTest, SupplierExtrasAndPricingByTheLastPurchase)
{
    // G2's approved stock-in sells Y1 at 12 with discount 80, that is 9.6, which differs from
    // every price in the medicine table.
    db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWBM, SH) values ('RK1', '2024-05-01 00:00:00', 'G2', 'T')");
    db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, SL, YJ, ZK, DJ, RT) values ('RK1', 1, 1, 'Y1', 1, 12, 80, 9.6, 0)");
    auto w = window();
    open(*w, "P1");
    // A new order already carries supplier G1 with its contact; the phone is DH and SJ joined by a
    // space.
    EXPECT_EQ(head(*w, "LXR").toString(), "李经理");
    EXPECT_EQ(head(*w, "LXDH").toString(), "0451-1 139");
    EXPECT_EQ(w->Edit_LXR->text(), "李经理");
    EXPECT_EQ(w->stYINFYE->text(), "120.50");
    EXPECT_EQ(w->stYINSYE->text(), "") << "zero shows nothing";
    dm->Settings.DWMC = "康宁药店";
    EXPECT_EQ(w->exportTitle(), "康宁药店采购订货单-甲供货商");
    EXPECT_EQ(head(*w, "JSFSBM").toString(), "01");
    EXPECT_EQ(w->settlementLines().count(), 1) << "the workstation's method makes the line";

    ASSERT_EQ(w->entry().EnterMedicine(0, "Y1", purchasing::PurchaseEntry::Mode::Exact),
              purchasing::PurchaseEntry::Outcome::Entered);
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 10) << "JJ, as GZJ is 0";
    // The line names the medicine's own supplier from its master row, whereas the order itself is
    // with G1.
    EXPECT_EQ(line(*w, 0, "DWMC").toString(), "旧供货商");
    EXPECT_EQ(line(*w, 0, "WDSL").toDouble(), 1);
    EXPECT_TRUE(line(*w, 0, "YDSL").isNull());
    const int second = w->document().AppendLine();
    ASSERT_EQ(w->entry().EnterMedicine(second, "Y2", purchasing::PurchaseEntry::Mode::Exact),
              purchasing::PurchaseEntry::Outcome::Entered);
    EXPECT_EQ(line(*w, 1, "DJ").toDouble(), 8) << "GZJ";
    EXPECT_EQ(line(*w, 1, "ZK").toDouble(), 100);

    // The box on: the supplier is entered again and the lines repriced from G2's stock-in.
    w->Edit_DWBM->setText("YGHS");
    w->Edit_DWBMExit();
    ASSERT_EQ(head(*w, "DWBM").toString(), "G2");
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 10) << "the box is off";
    w->CheckBox_DJ->setChecked(true);
    w->CheckBoxDJClick();
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 9.6);
    EXPECT_EQ(line(*w, 0, "ZK").toDouble(), 80);
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 9.6);
    // Y2 came in at 8 and moves to 10, so a medicine without a purchase from G2 is repriced as
    // well.
    EXPECT_EQ(line(*w, 1, "DJ").toDouble(), 10) << "never bought from G2: its JJ";
    EXPECT_EQ(head(*w, "ZHJ").toDouble(), line(*w, 0, "HJ").toDouble() + line(*w, 1, "HJ").toDouble());
    EXPECT_EQ(w->Edit_ZHJ->text(), QString::number(head(*w, "ZHJ").toDouble(), 'f', 2));

    // A new line with the box on takes the last price at once.
    const int third = w->document().AppendLine();
    ASSERT_EQ(w->entry().EnterMedicine(third, "Y1", purchasing::PurchaseEntry::Mode::Exact),
              purchasing::PurchaseEntry::Outcome::Entered);
    EXPECT_EQ(line(*w, 2, "DJ").toDouble(), 9.6);
    EXPECT_EQ(line(*w, 2, "SL").toDouble(), 1);
}

// Approving and unapproving show the supplier's balances again but keep the order's prices, even
// with the last-purchase box ticked; a later note save stores the prices as approved.
TEST_P(PurchaseOrderFormTest, ApprovalKeepsThePricesWithTheLastPurchaseBoxTicked)
{
    // The last price of 7 lies away from the order's 10, so a repricing set off by approving or
    // unapproving would show in the lines.
    db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWBM, SH) values ('RK1', '2024-05-01 00:00:00', 'G1', 'T')");
    db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, SL, YJ, ZK, DJ, RT) values ('RK1', 1, 1, 'Y1', 1, 7, 100, 7, 0)");
    auto w = window();
    storedOrder(*w, "A1", 10, "0");
    ASSERT_EQ(line(*w, 0, "DJ").toDouble(), 10);
    // Only the tick is set. The box's handler is not called, as that would reprice the lines
    // before the approval under test.
    w->CheckBox_DJ->setChecked(true);
    w->btOKClick();
    ASSERT_TRUE(w->document().approved());
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 10);
    w->Edit_BZ->setText("备注");
    w->tbSaveClick();
    EXPECT_EQ(stored("select DJ from DHD_MX where ID=:id", "A1").toDouble(), 10);
    EXPECT_EQ(stored("select HJ from DHD_MX where ID=:id", "A1").toDouble(), 100);
    w->btNotOKClick();
    ASSERT_FALSE(w->document().approved());
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 10);
    // A repricing that was later put back could still leave changed lines behind; no pending
    // updates rules that out too.
    EXPECT_FALSE(w->document().HasPendingUpdates()) << "unapproving changes no line";
    EXPECT_EQ(w->stYUFYE->text(), "100.00");
}

// The medicine search brings the stock department's available stock; the wholesaler's code shows
// only with its service, the purchase price not for a franchise store.
TEST_P(PurchaseOrderFormTest, MedicineSearchShowsTheDepartmentsAvailableStock)
{
    struct Case {
        bool address;
        bool franchise;
    };
    // The two switches turn opposite columns: without address and franchise SKBM is hidden and JJ
    // shown, with both it is the other way round.
    const Case cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Both settings are in place before the window is built, because its service buttons are
        // checked right after construction.
        dm->IniDefault->WriteString("SK", "ServerAddr", c.address ? "10.0.0.9" : "");
        dm->Settings.IsFranchiseDept = c.franchise;
        testkit::PickerScript matches("TFormShowYP");
        QMap<QString, double> stock;
        QMap<QString, bool> visible;
        // The script runs while the picker has its rows, so stock and column visibility are copied
        // out here and checked afterwards.
        matches.act = [&](Pickers::Request& r) {
            for (int i = 0; i < r.rows->count(); ++i)
                stock[r.rows->value(i, "BM").toString()] = r.rows->value(i, "SL").toDouble();
            for (const char* column : {"SL", "JJ", "SKBM", "MC"})
                visible[column] = r.rows->columns()[r.rows->columnIndex(column)].display.visible;
        };
        matches.result = {{"Row", 0}};
        auto w = window();
        EXPECT_EQ(w->btSkStock->isEnabled(), c.address);
        EXPECT_EQ(w->btSkSubmit->isEnabled(), c.address);
        open(*w, "S1");
        // "A" matches AMXL and ASPL, so the picker has to open; the scripted answer, row 0, brings
        // Y1 into the line.
        ASSERT_EQ(w->entry().EnterMedicine(0, "A", purchasing::PurchaseEntry::Mode::Search),
                  purchasing::PurchaseEntry::Outcome::Entered);
        EXPECT_EQ(matches.runs, 1);
        EXPECT_EQ(stock.value("Y1"), 12) << "PD1's two rows, not PD2's";
        EXPECT_EQ(stock.value("Y2"), 0);
        EXPECT_TRUE(visible["SL"]);
        EXPECT_TRUE(visible["MC"]);
        EXPECT_EQ(visible["SKBM"], c.address);
        EXPECT_EQ(visible["JJ"], !c.franchise);
        EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    }
}

// Approved: the note and the termination box still save; the arrival place of the last saved
// order and the boxes survive closing the window.
TEST_P(PurchaseOrderFormTest, ApprovedOrdersKeepNoteAndTerminationSavableAndOptionsSurviveClosing)
{
    auto w = window();
    storedOrder(*w, "Z1", 10, "0");
    w->Edit_DHDD->setText("北门仓库");
    w->DateJHRQ->setDate(QDate(2024, 6, 1));
    // Triggering the toolbar action tests its connection as well as the save.
    w->tbSave->trigger();
    EXPECT_EQ(stored("select DHDD from DHD_ZB where ID=:id", "Z1").toString(), "北门仓库");
    EXPECT_EQ(stored("select JHRQ from DHD_ZB where ID=:id", "Z1").toDate(), QDate(2024, 6, 1));
    EXPECT_EQ(w->DefaultArrivalPlace, "北门仓库");
    w->btOKClick();
    ASSERT_TRUE(w->document().approved());
    EXPECT_FALSE(w->Edit_DHDD->isEnabled());
    EXPECT_TRUE(w->CheckBox_ZZ->isEnabled());
    EXPECT_TRUE(w->Edit_BZ->isEnabled());
    w->CheckBox_ZZ->setChecked(true);
    w->Edit_BZ->setText("缺货终止");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(stored("select ZZ from DHD_ZB where ID=:id", "Z1").toString(), "T");
    EXPECT_EQ(stored("select BZ from DHD_ZB where ID=:id", "Z1").toString(), "缺货终止");
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "Z1").toString(), "T");

    // A stored order without termination flag or delivery date closes without a question.
    db::exec(conn(), "update DHD_ZB set ZZ=null, JHRQ=null where ID='Z1'");
    w->Edit_ID->clear();
    open(*w, "Z1");
    // The order is turned back to unapproved in the table and opened again, since the silent close
    // has to hold for an editable order.
    db::exec(conn(), "update DHD_ZB set SH='F' where ID='Z1'");
    w->Edit_ID->clear();
    open(*w, "Z1");
    ASSERT_FALSE(w->document().approved());
    w->CheckBox_DJ->setChecked(true);
    w->CheckBox_KCSL->setChecked(false);
    w->Edit_Days1->setText("45");
    prompter.clear();
    // Closing is what writes the options, which is why the second window is created only
    // afterwards.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(dm->IniDefault->ReadString("DHD", "KCSL", ""), "0") << "written as a boolean";
    auto again = window();
    EXPECT_TRUE(again->CheckBox_DJ->isChecked());
    EXPECT_FALSE(again->CheckBox_KCSL->isChecked());
    // This box was not touched, so it shows the default beside the two changed ones.
    EXPECT_TRUE(again->CheckBox_CGJL->isChecked());
    EXPECT_EQ(again->Edit_Days1->text(), "45");
    open(*again, "Z2");
    EXPECT_EQ(head(*again, "DHDD").toString(), "北门仓库");
    EXPECT_EQ(head(*again, "ZZ").toString(), "F");
    // The session date is 2024-05-06, and 30 days on is 2024-06-05.
    EXPECT_EQ(again->DateJHRQ->date(), QDate(2024, 6, 5)) << "the session date + 30";

    // Only the delivery date changed: closing still asks.
    again->Edit_ID->clear();
    // Z1 still has no stored delivery date. It is the same order that closed silently above, so
    // the date set next is the only reason left to ask.
    open(*again, "Z1");
    again->DateJHRQ->setDate(QDate(2024, 7, 1));
    prompter.clear();
    again->close();
    EXPECT_EQ(prompter.count(), 1) << "a changed delivery date is not lost without the question";
}

// Under GSP the order window never approves; the review window does, as a view without tab, hot
// keys or close question, and its voucher button becomes the print button.
TEST_P(PurchaseOrderFormTest, GspCheckLeavesApprovalToTheReviewWindow)
{
    {
        auto w = window();
        // Stored before the GSP switch is on; the windows built after it read the new setting.
        storedOrder(*w, "G1", 10, "0");
    }
    dm->Settings.GspCheck = true;
    auto w = window();
    open(*w, "G1");
    EXPECT_FALSE(w->btOK->isEnabled());
    // The handler and the command are called although the button is disabled: the refusal must not
    // rest on the button's state alone.
    w->btOKClick();
    w->RunCommand(501);
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "G1").toString(), "F");
    EXPECT_TRUE(w->RunCommand(315)) << "the order's own hot keys work here";

    // The factory returns a plain pointer, and the test takes ownership of it here.
    std::unique_ptr<TFormCG_DHD> review(TFormCG_DHD::CreateForCheck(nullptr, *dm, "G1"));
    EXPECT_TRUE(review->windowTitle().endsWith("审核 ( 单号: G1 )")) << review->windowTitle().toStdString();
    EXPECT_EQ(review->document().currentId(), "G1");
    EXPECT_TRUE(review->btOK->isEnabled());
    EXPECT_FALSE(review->Edit_DHDD->isEnabled());
    EXPECT_FALSE(review->RunCommand(315));
    EXPECT_FALSE(review->RunCommand(101));
    EXPECT_EQ(review->btPZ->text(), "打印凭证(&D)");
    EXPECT_TRUE(review->toolbar->isHidden());
    EXPECT_TRUE(review->CheckBox_DJ->isHidden());
    EXPECT_TRUE(review->btSkStock->isHidden());
    prompter.clear();
    review->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "G1").toString(), "T");
    EXPECT_TRUE(review->btNotOK->isEnabled());
    EXPECT_FALSE(review->Edit_DHDD->isEnabled()) << "still a view after the approval";
    EXPECT_TRUE(review->btPZ->isEnabled());

    // Its voucher button prints the order.
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='DHD'");
    QTemporaryDir dir;
    // CurrentPrinter hands out shared state by reference. The copy is put back after printing so
    // that later tests do not write to this test's file.
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("review.pdf");
    prompter.clear();
    review->btPZ->click();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    EXPECT_EQ(testkit::PdfPageCount(dir.filePath("review.pdf")), 1);

    // In the ordinary window an unsaved change brings up the closing question; the review view has
    // to close without one.
    review->document().setHeaderValue("BZ", "unsaved");
    prompter.clear();
    EXPECT_TRUE(review->close());
    EXPECT_EQ(prompter.count(), 0);
}

// From the approval centre the order opens in its review view; approved there, it leaves the list.
TEST_P(PurchaseOrderFormTest, ApprovedFromTheCentreTheOrderLeavesItsList)
{
    for (const char* id : {"C1", "C2"}) {
        auto w = window();
        storedOrder(*w, id, 10, "0");
    }
    // The centre opens the review through the registered windows, so registration comes before the
    // check button is used.
    RegisterPurchasingWindows();
    TFormCheckCenter centre(nullptr, *dm, "DHD", QStringLiteral("采购订货审核"), QStringLiteral("审核[S]"));
    // The range is wide enough that the order dates cannot hide a row from the list.
    centre.DateTimePicker1->setDate(QDate(2000, 1, 1));
    centre.DateTimePicker2->setDate(QDate(2100, 12, 31));
    centre.btRetrieveClick();
    ASSERT_EQ(centre.rows().count(), 2);
    EXPECT_EQ(centre.rows().value(0, "ID").toString(), "C1");

    centre.btCheck->click();
    // The click returns with the review still open as the active modal window, which is how the
    // test gets hold of it.
    auto* review = qobject_cast<TFormCG_DHD*>(QApplication::activeModalWidget());
    ASSERT_NE(review, nullptr);
    EXPECT_TRUE(review->windowTitle().endsWith("审核 ( 单号: C1 )")) << review->windowTitle().toStdString();
    prompter.clear();
    review->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    review->close();
    // No event loop runs here, so the deletion queued by closing is carried out by hand. After
    // this the review pointer must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(centre.rows().count(), 1);
    EXPECT_EQ(centre.rows().value(0, "ID").toString(), "C2");
}

// The TEST_P bodies run only through this instantiation, once for each database kind, so the SQL
// written in them has to work on both.
INSTANTIATE_BOTH_KINDS(PurchaseOrderFormTest);
