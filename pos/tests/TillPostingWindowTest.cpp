/*
 * Drives the till window through the posting of one stored sale, X1, and checks the database, the
 * fake platform, the coupon peer and the devices afterwards. The fixture seeds the tables and
 * settings, storeSale() writes X1, and payWith() scripts the checkout dialog that opens inside
 * PostSale(). A scenario therefore has to store the sale, open the window, and queue its dialogs
 * and answers before it calls PostSale(). One scenario posts straight through, one walks a table
 * of refusals, and two post again in the same window after a failure to see what was kept.
 */
#include "TillPosting.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "PtyPair.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/MemberCardCheck.h"
#include "Modal.h"
#include "PdfText.h"
#include "print/CurrentPrinter.h"
#include "ui/InputQueryForm.h"

#include <QFile>
#include <QTest>
#include <QLineEdit>

namespace {

using till::TTillSaleFrame;

// The till of 张三 (E0) of S1 on the national platform (the fake module), the coupon service and
// cloud on the fake peer, the drawer on LPT1 (a file); the member H1 with the card K0001 (password
// "123", 50 stored), the walk-in K1; Y1 a prescription medicine in two batches, the default
// prescription D0 and the voucher V1. A sale is stored unapproved, then posted from the window.
class TillPostingWindowTest : public testkit::DataModuleTest {
protected:
    // The settings and ini values are in place before StartInsuranceModule() is called, and the
    // tables are filled before a test opens the window. A test that needs another setting changes
    // it before till().
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XSD1','XSD2','XSD5','XSD6'";
        dm->OtherRights = "'POS_SEE_KCSL','HY_SG','CanLowPrice','POS_DeleteYP','POS_AllowArrears','SJTZ','SEE_ALL_DJ','SEE_ALL_HY'";
        dm->Settings.JSFS = "01";
        dm->Settings.DEFAULT_KH = "K1";
        dm->Settings.AmountDecimals = 2;
        dm->Settings.PriceDecimals = 2;
        dm->Settings.JF = 10;
        dm->Settings.InsuranceVendor = insurance::kNational;
        dm->Settings.YB_TradeType = "N";
        dm->Settings.SMS_msgXf = true;
        dm->Settings.SMS_msgCodeId = "acc";
        dm->Settings.QXFS = "LPT1";
        // The file is created empty, so bytes found in it after a posting can only have come from
        // opening the drawer.
        drawer = folder.path() + "/drawer.bin";
        QFile f(drawer);
        f.open(QIODevice::WriteOnly);
        f.close();
        dm->IniDefault->WriteString("Ports", "LPT1", drawer);
        dm->IniDefault->WriteString("Install", "WxCardAddress", "http://coupons.wx.test/");
        dm->IniDefault->WriteBool("POS", "QX", true);
        dm->IniDefault->WriteBool("POS", "DY", true);
        dm->IniDefault->WriteBool("POS", "DH", true);
        dm->IniDefault->WriteBool("GSP", "GenerateCFD_QT", true);
        dm->IniDefault->WriteString("CFD", "DefaultID", "D0");
        peer.route(".test");
        // Retcode 1 stands as the default answer, so a coupon is accepted unless a case replaces
        // the answer, as "coupon refused" does with 0 and a message.
        peer.answerJson("/api/WxCard/Consume", R"({"retcode":"1"})");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        // H1 starts with CARD_CZ 50, CARD_XF 0 and CARD_YE 50. A sale that takes 20 from the card
        // must leave CARD_YE at 30.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, SB_FLAG, YINSYE, YUSYE, WLYE, LJXF, LJJF, "
                         "DXJF, SYJF, CARD_CZ, CARD_XF, CARD_YE) values ('K1', '甲客户', 4, 'T', 'S1', '', 'F', 0, 0, 0, 0, 0, 0, "
                         "0, 0, 0, 0), ('H1', '王会员', 3, 'T', 'S1', '', 'F', 0, 50, -50, 0, 100, 0, 100, 50, 0, 50)");
        // The expiry is counted from today, so the card stays valid whenever the tests run; the
        // expired case overwrites it with a fixed past date.
        db::exec(conn(), "insert into HY_CARD (CARD, KHBM, KHMC, YXQZ, STATE) values ('K0001', 'H1', '王会员', :d, '在用')",
                 {{"d", QDateTime(QDate::currentDate().addYears(1), QTime(0, 0))}});
        // The password goes through MemberCards::SetPassword() and not into the insert above, so
        // the test does not depend on how it is stored.
        MemberCards::SetPassword(conn(), "K0001", "123");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                         "('01', '现金', 0, 'T', '1001', '库存现金', '1001')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX) values "
                         "('Y1', '阿莫西林', 'T', 10, 5, 0, 10, 'A', '单轨制处方药')");
        // The batches hold 10 and 4, valued at cost 5 as 50 and 20. X1 takes 6 and 2, so both
        // suffice until a test lowers KYSL.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) values "
                         "('S1', 'W1', '药库', 'Y1', 'B1', 'R1', 10, 10, 0, 50, 5, 0), "
                         "('S1', 'W1', '药库', 'Y1', 'B2', 'R2', 4, 4, 0, 20, 5, 0)");
        // GJBM G001 is the mark to follow: after a posting it must turn up on the prescription
        // made for X1, which shows that D0 served as the pattern.
        db::exec(conn(), "insert into CFD_ZB (ID, SH, YY, CFLY, CFLX, CFYS, TPRY, SFYS, GJBM) values "
                         "('D0', 'T', 'F', '外配', '普通', '李医生', '王调配', '赵药师', 'G001')");
        db::exec(conn(), "insert into DJQ_ZB (PH, MC, MZ) values ('P', '十元券', 10)");
        db::exec(conn(), "insert into DJQ_MX (PH, HM, ZT) values ('P', 'V1', 0)");
        dm->StartInsuranceModule();
        // The fake watches the main connection so that it can count the calls made while a
        // transaction is open; PostingASale expects that count to be 0.
        insurance.script.watched = &dm->MainConnection;
        // ST1 is the value PostingASale reads back from YB_JSXX.SettlementNumber.
        insurance.script.outcome = SettlementOutcome{"MD1", "ST1", "2024-05-06 10:00:00", "{}", "BS9", "", 77, "2102", false, {}};
        // The observer appends the name of each step reported after a posting, so steps holds both
        // which ones ran and their order.
        till::SetAfterPostingObserverForTests([this](const QString& step) { steps << step; });
    }
    void TearDown() override
    {
        // The observer is set through a free function and captures this. It is removed before the
        // fixture goes away, or a later posting would write into a destroyed steps list.
        till::SetAfterPostingObserverForTests({});
        DataModuleTest::TearDown();
    }
    // The sale X1 of 8 of Y1 (6 of B1, 2 of B2) for 80, stored unapproved, with a pre-settled
    // insurance record and a trace code.
    void storeSale(const QString& customer, double wjs = 0)
    {
        const QDateTime now = QDateTime::currentDateTime().addSecs(-60);
        // The totals agree with the two lines below: 60 + 20 = 80. SH 'F' marks the sale as
        // unapproved, and wjs is stored as the amount still owed.
        db::exec(conn(), "insert into XSD_ZB (ID, ZDR, SH, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, ZHJ, YJS, TJE, FS, ZDZK, "
                         "LX, BZ, ZJE, XJS, EJS, WJS, SK, ZL) values ('X1', '张三', 'F', :rq, 'S1', '一店', :dw, '王会员', 'E0', "
                         "'张三', 80, 80, 0, 1, 100, '零售', '', 80, 0, 0, :wjs, 0, 0)",
                 {{"rq", now}, {"dw", customer}, {"wjs", wjs}});
        const QDateTime expiry(QDate::currentDate().addYears(2), QTime(0, 0));
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, XS, SL, DJ, JE, DZ, CB, CKBM, CKMC, SCPH, RKPH, CBJJ, XSCB, "
                         "YPLX, JLDW, YXQX, YXQZ, ZP, UID, HJ, SE, RT) values "
                         "('X1', 1, 1, 'Y1', '阿莫西林', 6, 6, 10, 60, 'T', 'A', 'W1', '药库', 'B1', 'R1', 5, 30, '单轨制处方药', "
                         "'盒', 24, :x, 'F', 'U1', 60, 0, 0), "
                         "('X1', 2, 2, 'Y1', '阿莫西林', 2, 2, 10, 20, 'T', 'A', 'W1', '药库', 'B2', 'R2', 5, 10, '单轨制处方药', "
                         "'盒', 24, :x, 'F', '', 20, 0, 0)",
                 {{"x", expiry}});
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, YPBM, SH) values "
                         "('XSD', 'X1', 'U1', '81234560000000000001', 1, 'Y1', 'F')");
        // Status '0' is the state before settlement. A successful posting turns it into '1', and a
        // failed one must leave or bring it back to '0'.
        db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS, BMBM, PersonCode, MedicalType, Status) values "
                         "('XSD', 'X1', 1, 'S1', 'P007', '41', '0')");
    }
    // The checkout pays: 20 from the card, the voucher V1 with the coupon, the rest in cash.
    void payWith(testkit::PickerScript& checkout, double card, const QString& voucher, const QString& coupon,
                 double owing = 0)
    {
        // The script runs later, when PostSale() opens the checkout, so the arguments are captured
        // by copy. It runs again on a retry and must give the same payment each time.
        checkout.act = [=](Pickers::Request& r) {
            RowSet& s = *r.sets[2];
            // Rows already present are dropped first; without this a second checkout would add its
            // payment lines to those of the first.
            while (s.count() > 0)
                s.Remove(0);
            auto line = [&](int lx, const char* bm, double amount, const QString& ph, const QString& hm) {
                const int row = s.Append();
                s.setValue(row, "ID", "X1");
                s.setValue(row, "XH", row + 1);
                s.setValue(row, "BM", bm);
                s.setValue(row, "LX", lx);
                s.setValue(row, "JSJE", amount);
                s.setValue(row, "PH", ph);
                s.setValue(row, "HM", hm);
            };
            if (card > 0)
                line(2, "02", card, {}, {});
            // Voucher and coupon share one line of 10: the voucher goes into PH and the coupon
            // code into HM. Either one alone is enough to create the line.
            if (!voucher.isEmpty() || !coupon.isEmpty())
                line(4, "04", 10, voucher, coupon);
            line(0, "01", 80 - card - 10, {}, {});
            RowSet& h = *r.sets[0];
            // The header splits the 80 into paid and owed: with owing 5, SK becomes 75 and WJS 5.
            h.setValue(0, "SK", 80 - owing);
            h.setValue(0, "ZL", 0);
            h.setValue(0, "WJS", owing);
        };
    }
    // The form has no parent, so the returned pointer is its sole owner and closes it at the end
    // of the scope. The method shares its name with the namespace, but till:: still resolves,
    // because lookup before :: ignores functions.
    std::unique_ptr<TFormXS_XSD_POS> till() { return std::unique_ptr<TFormXS_XSD_POS>(TFormXS_XSD_POS::CreateWithID(nullptr, *dm, "X1")); }
    QString sh() { return db::scalar(conn(), "select SH from XSD_ZB where ID='X1'").toString(); }
    QVariant stored(const char* sql) { return db::scalar(conn(), sql); }

    testkit::FakeWebPeer peer;
    testkit::FakeInsurance insurance{insurance::kNational};
    QString drawer;
    QStringList steps;
};

INSTANTIATE_BOTH_KINDS(TillPostingWindowTest);

}  // namespace

// A member's sale of two batches with a trace code, card, voucher, coupon, a prescription
// medicine and the platform's settlement: posted whole; the outside calls outside any
// transaction; after the commit the steps in their order, the drawer opened, the previous sale's
// boxes and the next sale's number.
TEST_P(TillPostingWindowTest, PostingASale)
{
    storeSale("H1");
    // The cost is 30 + 10 = 40 against 80 taken, so the margin is (80 - 40) / 80 = 50 %, below the
    // 60 set here. The warning must appear without stopping the sale.
    dm->Settings.profit_rate = 60;  // the sale makes 50 %: told, and posted all the same
    // The customer display on COM3, a pseudo-terminal.
    testkit::PtyPair pty(folder.path(), "display");
    ASSERT_TRUE(pty.started) << "socat";
    dm->Settings.GXType = "DIY PD-LED8";
    dm->Settings.GXPort = "COM3";
    // COM3 is mapped to the pseudo-terminal through the Ports section, the same way LPT1 is mapped
    // to the drawer file. The test reads what was sent with pty.rest().
    dm->IniDefault->WriteString("Ports", "COM3", pty.a);
    auto w = till();
    TTillSaleFrame& f = w->sale();
    ASSERT_EQ(f.document().currentId(), "X1");
    testkit::PickerScript checkout("TFormAssignJE2");
    // The 80 is paid as 20 from the card, 10 by voucher and coupon, and 80 - 20 - 10 = 50 in cash.
    payWith(checkout, 20, "V1", "WX1234567890AB");
    prompter.clear();
    // What the display received while the window opened is read and dropped here, so the form feed
    // looked for later must come from the posting.
    pty.rest(100);
    // The handler has to be queued before PostSale(), which does not return while the password box
    // is open. An assertion failing inside it leaves only the handler, not the test.
    testkit::onNextModal([](QWidget* box) {
        auto* q = qobject_cast<TFormInputQuery*>(box);
        ASSERT_NE(q, nullptr);
        QTest::keyClicks(q->Edit1, "123");
        q->btOK->click();
    });
    // [POS] DY: the receipt, as it ships (nobody chose a format), goes to the printer unpreviewed.
    const QString receipt = folder.path() + "/receipt.pdf";
    report::CurrentPrinter().outputFile = receipt;
    f.PostSale();
    // CurrentPrinter() hands out shared state, so it is reset right after the posting and before
    // the first ASSERT, which could leave the test with the output file still set.
    report::CurrentPrinter() = report::PrinterChoice();
    ASSERT_TRUE(QFile::exists(receipt));
    const QString printed = testkit::PdfPageTexts(receipt).join('\n');
    EXPECT_TRUE(printed.contains(QStringLiteral("单据编号：X1"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("阿莫西林")));
    EXPECT_EQ(checkout.runs, 1);
    // The texts of the boxes are added to the failure message because they tell why a posting was
    // refused.
    ASSERT_EQ(sh(), "T") << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(prompter.texts().contains("此单低于系统设置的最低利润率！")) << prompter.texts().join('|').toStdString();
    // B1 goes from 10 to 10 - 6 = 4 and B2 from 4 to 4 - 2 = 2: each line draws on its own batch.
    EXPECT_EQ(stored("select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 4);
    EXPECT_EQ(stored("select KCSL from KC_KCDTB where SCPH='B2'").toDouble(), 2);
    EXPECT_EQ(stored("select SH from JG_JGDTB").toString(), "T");
    EXPECT_EQ(stored("select CARD_YE from BM_WLDW where BM='H1'").toDouble(), 30);
    EXPECT_EQ(stored("select ZT from DJQ_MX where HM='V1'").toInt(), 1);
    EXPECT_EQ(stored("select Status from YB_JSXX").toString(), "1");
    EXPECT_EQ(stored("select SettlementNumber from YB_JSXX").toString(), "ST1");
    EXPECT_EQ(stored("select GJBM from CFD_ZB where ID_XSD='X1'").toString(), "G001");
    // The prescription made for the sale carries the sale's own ID, not that of the default
    // prescription D0.
    EXPECT_EQ(stored("select ID_CFD from XSD_ZB where ID='X1'").toString(), "X1");
    // ZT 3 is the coupon record's state after a completed posting; a posting that fails after the
    // coupon was consumed leaves it at 1, as the retry test shows.
    EXPECT_EQ(stored("select ZT from XSD_WBJL where LX='WX'").toString(), "3");
    EXPECT_EQ(stored("select HM from XSD_WBJL where LX='WX'").toString(), "WX1234567890AB");
    EXPECT_EQ(insurance.script.callsInTransaction, 0);
    EXPECT_TRUE(insurance.script.calls.contains("Settle"));
    EXPECT_FALSE(insurance.script.calls.contains("ReverseSettlement"));
    EXPECT_EQ(peer.requests().first().path, "/api/WxCard/Consume");
    // The whole list is compared, so a step that is added, dropped or moved fails here.
    // StartNewSale comes last because it replaces the document the earlier steps work on.
    EXPECT_EQ(steps, QStringList({"SendPurchaseWxMessage", "SendConsumeSMS", "NotifyEcSettle", "OpenCashDrawer", "PrintSale",
                                  "PreviousSale", "ShowOnDisplay", "SyncStoreProducts", "StartNewSale"}));
    // The display was cleared after the posting (a form feed), before the next sale showed its total.
    EXPECT_TRUE(pty.rest().contains('\x0C'));
    QFile d(drawer);
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    EXPECT_FALSE(d.readAll().isEmpty());
    // These boxes describe X1 although the window has already moved on. Change of 0 is shown as
    // empty text, not as "0.00".
    EXPECT_EQ(f.Edit_QDYS->text(), "80.00");
    EXPECT_EQ(f.Edit_QDSK->text(), "80.00");
    EXPECT_EQ(f.Edit_QDZL->text(), "");
    // The frame now holds a fresh, unsaved sale, which is why the checks on X1 above read the
    // database and not the document.
    EXPECT_NE(f.document().currentId(), "X1");
    EXPECT_TRUE(f.document().isNew());
}

// What stops the posting before or in its transaction: the sale stays unapproved, a settlement
// made is reversed, and the cashier hears why.
TEST_P(TillPostingWindowTest, StopsLeaveTheSaleUnapproved)
{
    // The flags show how far a posting gets. Arrears and card checks stop it before the platform
    // is asked; a refused coupon or short stock stops it after settling, so the settlement must be
    // undone. A refused settlement counts as asked but leaves nothing to reverse.
    const struct Case {
        // The name is more than a label: the loop compares it to pick the rights, the Settle
        // answer and the coupon answer. Renaming a case without changing those comparisons
        // silently alters its setup.
        const char* name;
        const char* customer;
        double wjs;
        double card;
        const char* before;       // a statement that sets the stop up
        QList<int> answers;       // of the boxes, in order
        QStringList typed;        // answers of the password box
        // An empty text skips the check of the box, as for the refused settlement.
        const char* told;         // the start of the last box
        bool settled;             // the platform was asked to settle
        bool reversed;            // and the settlement reversed
    } cases[] = {
        {"arrears without the right", "H1", 5, 0, "", {}, {}, "有欠款，不能销售！", false, false},
        {"arrears, No", "H1", 5, 0, "", {mb::IdNo}, {}, "有欠款，您确信要落单吗？", false, false},
        {"card expired", "H1", 0, 20, "update HY_CARD set YXQZ='2020-01-01 00:00:00'", {}, {}, "该会员卡号已过期！", false,
         false},
        {"every card lost", "H1", 0, 20, "update HY_CARD set STATE='挂失'", {}, {}, "该会员卡号已挂失！", false, false},
        {"wrong password", "H1", 0, 20, "", {}, {"124"}, "密码错!", false, false},
        {"coupon refused", "H1", 0, 0, "", {}, {}, "核销卡券失败，原因：已核销", true, true},
        {"settlement refused", "H1", 0, 0, "", {}, {}, "", true, false},
        {"not enough stock", "H1", 0, 0, "update KC_KCDTB set KYSL=1 where SCPH='B2'", {}, {},
         "落单失败！原因：落单后，当前行药品的可用库存数量(1)将为负数！", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the sale and its records are removed and X1 is stored
        // anew for each.
        for (const char* t : {"XSD_ZB", "XSD_MX", "XSD_JS", "JG_JGDTB", "YB_JSXX", "XSD_WBJL"})
            db::exec(conn(), QString("delete from ") + t);
        // Restoring KYSL from KCSL is enough here, because no case posts and KCSL therefore keeps
        // its starting value.
        db::exec(conn(), "update KC_KCDTB set KYSL=KCSL");
        db::exec(conn(), "update HY_CARD set STATE='在用', YXQZ=:d", {{"d", QDateTime(QDate::currentDate().addYears(1), QTime(0, 0))}});
        storeSale(c.customer, c.wjs);
        if (*c.before)
            db::exec(conn(), c.before);
        // POS_AllowArrears decides between the two arrears cases: without it a sale with 5 owed is
        // refused outright, with it the cashier is asked and answers No.
        dm->OtherRights = QString("'POS_SEE_KCSL','SEE_ALL_DJ','SEE_ALL_HY','CanLowPrice'") +
                          (QString(c.name) == "arrears, No" ? ",'POS_AllowArrears'" : "");
        insurance.script.calls.clear();
        insurance.script.answers = {{"Settle", QString(c.name) != "settlement refused"}};
        peer.answerJson("/api/WxCard/Consume", QString(c.name) == "coupon refused" ? R"({"retcode":"0","retmsg":"已核销"})"
                                                                                     : R"({"retcode":"1"})");
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.CardNumber.clear();
        testkit::PickerScript checkout("TFormAssignJE2");
        payWith(checkout, c.card, {}, QString(c.name) == "coupon refused" ? "WX1234567890AB" : "", c.wjs);
        prompter.clear();
        for (int a : c.answers)
            prompter.answer(a);
        // One handler is queued for each expected password box. The text is captured by value
        // since the handler runs later, inside PostSale().
        for (const QString& t : c.typed)
            testkit::onNextModal([t](QWidget* box) {
                auto* q = qobject_cast<TFormInputQuery*>(box);
                ASSERT_NE(q, nullptr);
                EXPECT_EQ(q->windowTitle(), QStringLiteral("密码验证"));
                QTest::keyClicks(q->Edit1, t);
                q->btOK->click();
            });
        steps.clear();
        f.PostSale();
        EXPECT_EQ(sh(), "F");
        // The steps after the commit must not start for a sale that was stopped: no message, no
        // open drawer, no receipt.
        EXPECT_TRUE(steps.isEmpty());
        if (*c.told) {
            ASSERT_GT(prompter.count(), 0);
            EXPECT_TRUE(prompter.last().text.startsWith(c.told)) << prompter.last().text.toStdString();
        }
        EXPECT_EQ(insurance.script.calls.contains("Settle"), c.settled);
        EXPECT_EQ(insurance.script.calls.contains("ReverseSettlement"), c.reversed);
        EXPECT_EQ(stored("select KCSL from KC_KCDTB where SCPH='B1'").toDouble(), 10);
        // This holds for the cases that did settle as well: the reversal takes the record back to
        // '0', so the sale can be settled again.
        EXPECT_EQ(stored("select Status from YB_JSXX").toString(), "0");
        // No external record may remain, neither for a refused coupon nor for a settlement that
        // was reversed.
        EXPECT_EQ(stored("select count(*) from XSD_WBJL").toInt(), 0);
    }
}

// A posting that fails after the coupon was consumed and the sale settled: the settlement is
// reversed, the coupon kept as consumed for the sale; the retry settles again but consumes nothing.
TEST_P(TillPostingWindowTest, ARetryAfterAFailureConsumesTheCouponOnce)
{
    storeSale("H1");
    db::exec(conn(), "update KC_KCDTB set KYSL=1 where SCPH='B2'");
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.CardNumber.clear();
    testkit::PickerScript checkout("TFormAssignJE2");
    payWith(checkout, 0, {}, "WX1234567890AB");
    prompter.clear();
    f.PostSale();
    EXPECT_EQ(sh(), "F");
    EXPECT_TRUE(prompter.last().text.startsWith("落单失败！")) << prompter.last().text.toStdString();
    // The coupon record outlives the failed posting. It is what lets the retry know that the
    // coupon is already used; if it were lost, the peer would be asked a second time.
    EXPECT_EQ(stored("select ZT from XSD_WBJL where LX='WX'").toString(), "1");
    // The settlement, unlike the coupon, was undone, so no record of it may remain to make the
    // retry skip settling.
    EXPECT_EQ(stored("select count(*) from XSD_WBJL where LX='YB'").toInt(), 0);
    EXPECT_EQ(insurance.script.calls.count("ReverseSettlement"), 1);
    EXPECT_EQ(stored("select Status from YB_JSXX").toString(), "0");

    db::exec(conn(), "update KC_KCDTB set KYSL=KCSL");
    prompter.clear();
    // The same window posts again, so the checkout script runs a second time and enters the same
    // coupon code.
    f.PostSale();
    ASSERT_EQ(sh(), "T") << prompter.texts().join('|').toStdString();
    // The peer's request list covers both postings, so the count must be 1 in total, from the
    // first attempt.
    int consumed = 0;
    for (const auto& r : peer.requests())
        consumed += r.path == "/api/WxCard/Consume";
    EXPECT_EQ(consumed, 1);
    // The fake's calls are not cleared between the attempts: two settlements against one reversal
    // leave exactly the second in force.
    EXPECT_EQ(insurance.script.calls.count("Settle"), 2);
    EXPECT_EQ(insurance.script.calls.count("ReverseSettlement"), 1);
    EXPECT_EQ(stored("select ZT from XSD_WBJL where LX='WX'").toString(), "3");
    EXPECT_EQ(stored("select Status from YB_JSXX").toString(), "1");
}

// An e-prescription taken with the sale stays with it when the posting fails and the sale is read
// again: the retry uploads it again (the Hubei rule refuses a sale without one).
TEST_P(TillPostingWindowTest, AFailedPostingKeepsTheElectronicPrescription)
{
    dm->Settings.YB_District = QStringLiteral("湖北");
    // The district and user type are set before the window opens and hold for both cases below.
    dm->Settings.YB_UserType = "0";
    const struct Case {
        const char* name;
        bool settles;       // the platform settles the first posting
        const char* before; // a statement that makes the first posting fail
    } cases[] = {
        {"settlement refused", false, ""},
        {"not enough stock", true, "update KC_KCDTB set KYSL=1 where SCPH='B2'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"XSD_ZB", "XSD_MX", "XSD_JS", "JG_JGDTB", "YB_JSXX", "XSD_WBJL", "CFD_MX"})
            db::exec(conn(), QString("delete from ") + t);
        // Each case ends with a successful posting, which creates a prescription for X1. It is
        // removed before the next round, while the default D0 must stay.
        db::exec(conn(), "delete from CFD_ZB where ID<>'D0'");
        // Quantities and values are written back in full because the preceding case really posted.
        // Copying KCSL into KYSL would keep the reduced stock of 4 and 2.
        db::exec(conn(), "update KC_KCDTB set KCSL=10, KYSL=10, KCJE=50 where SCPH='B1'");
        db::exec(conn(), "update KC_KCDTB set KCSL=4, KYSL=4, KCJE=20 where SCPH='B2'");
        storeSale("K1");
        // storeSale() writes MedicalType 41, so the change to 11 has to follow it and precede the
        // opening of the window.
        db::exec(conn(), "update YB_JSXX set MedicalType='11'");
        if (*c.before)
            db::exec(conn(), c.before);
        insurance.script.calls.clear();
        // The recorded arguments are emptied as well, so the upload lists compared below start
        // from nothing in each case.
        insurance.script.arguments.clear();
        insurance.script.answers = {{"Settle", c.settles}};
        auto w = till();
        TTillSaleFrame& f = w->sale();
        // The two numbers are put straight into the frame in place of choosing a prescription.
        // They exist only there, so reading the sale again from the database could not bring them
        // back.
        f.HiRxNo = "RX-1";
        f.RxCheckBizSn = "RV-1";
        testkit::PickerScript checkout("TFormAssignJE2");
        payWith(checkout, 0, {}, {});
        prompter.clear();
        f.PostSale();
        EXPECT_EQ(sh(), "F");
        // The upload has already happened when the posting fails, even if the settlement itself is
        // refused. The fake records it as both numbers joined by a bar.
        EXPECT_EQ(insurance.script.arguments.value("RxSaleUpload"), QStringList({"RX-1|RV-1"}));
        EXPECT_EQ(f.HiRxNo, "RX-1");
        EXPECT_EQ(f.RxCheckBizSn, "RV-1");

        db::exec(conn(), "update KC_KCDTB set KYSL=KCSL");
        // With no scripted answer left, the fake settles as it does by default, so the second
        // posting can go through in both cases.
        insurance.script.answers = {};
        prompter.clear();
        f.PostSale();
        ASSERT_EQ(sh(), "T") << prompter.texts().join('|').toStdString();
        EXPECT_FALSE(prompter.texts().contains(QStringLiteral("请先选择电子处方")));
        // The second entry must equal the first: the retry sends the same pair again, not empty
        // numbers.
        EXPECT_EQ(insurance.script.arguments.value("RxSaleUpload"), QStringList({"RX-1|RV-1", "RX-1|RV-1"}));
        // The next sale has none.
        EXPECT_TRUE(f.HiRxNo.isEmpty());
        // The numbers are dropped only once the sale is posted; kept any longer, they would be
        // uploaded with the next customer's sale.
        EXPECT_TRUE(f.RxCheckBizSn.isEmpty());
    }
}
