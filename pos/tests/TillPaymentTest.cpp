/*
 * Takes payment on the till with a scripted checkout in place of the dialog, and checks what
 * reaches the customer display, the speaker and the checkout's arguments. prepare() stores two
 * approved sales, ties the display port to a pseudo-terminal and gives the speaker a recording
 * player, before a window is made. The total is spoken, the checkout runs its act, which may call
 * back with amounts and write SK and ZL into the header, and after an OK the till shows the
 * change. Display bytes and recorded clips accumulate until read or cleared. The last test sums
 * non-discount lines without a till.
 */
#include "CustomerDisplay.h"
#include "PtyPair.h"
#include "devices/SoundPlayer.h"
#include "SpokenAmount.h"
#include "TillPayment.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/CheckoutTotals.h"
#include "lists/CheckoutVouchers.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

using testkit::PtyPair;
using till::TTillSaleFrame;

// Builds the bytes expected for one amount: 3 + text + 1 + 2 + 1, so "50.00" takes 12 and "8.00"
// takes 11. In these tests mode '2' goes with the receivable, '3' with the received amount and '4'
// with the change.
QByteArray led8(const char* shown, char mode)
{
    return QByteArray("\x1BQA", 3) + shown + '\r' + QByteArray("\x1Bs", 2) + mode;
}

// An amount is spoken as one clip per character, so the expected text is cut the same way. A QChar
// is one UTF-16 unit, which is a whole character for the numerals used here.
QStringList split(const char* words)
{
    QStringList out;
    for (const QChar c : QString::fromUtf8(words))
        out << QString(c);
    return out;
}

// The till on a set with a store, its cashier, an ordinary customer and a member, cash, and two
// approved sales of 42 (30 that allows a discount, 12 that does not), one to each; the display
// (DIY PD-LED8) on COM3, a pseudo-terminal; the program's speaker recording.
class TillPaymentTest : public testkit::DataModuleTest {
protected:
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
        dm->BillRights = "'XSD1','XSD2','XSD5'";
        dm->OtherRights = "'POS_SEE_KCSL','HY_SG','CanLowPrice','POS_DeleteYP','POS_AllowArrears','SJTZ','YPTZ','JETJ'";
        dm->Settings.JSFS = "01";
        dm->Settings.DEFAULT_KH = "K1";
        dm->Settings.GXType = "DIY PD-LED8";
        dm->Settings.GXPort = "COM3";
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        // Accumulated and remaining points differ (120 and 80), so handing the wrong one to the
        // checkout would fail.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, SYZK, HYJB, LJJF, SYJF) values "
                         "('H1', '王会员', 3, 'T', '', '', 0, 'L1', 120, 80)");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                         "('01', '现金', 0, 'T', '1001', '库存现金', '1001')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG) values "
                         "('Y1', '阿莫西林', 'T', 15, 10, 0, 10, 'A'), ('Y2', '布洛芬', 'T', 12, 8, 0, 10, 'A')");
        storeSale("P1", "K1", "甲客户");
        storeSale("P2", "H1", "王会员");
        pty = std::make_unique<PtyPair>(folder.path(), "display");
        // Maps the configured COM3 to one end of the pseudo-terminal. It has to be written before
        // a till is made, because the window opens its display while being constructed.
        dm->IniDefault->WriteString("Ports", "COM3", pty->a);
        // The speaker belongs to the whole program, not to the fixture: the player set here stays
        // until TearDown() replaces it.
        speaker().setPlayer(player);
        speaker().setFolder(QString());
    }
    void TearDown() override
    {
        // Pending clips finish first, so that they still go to the recording player. The
        // pseudo-terminal is closed before the base's teardown because it was made in the base's
        // folder.
        speaker().WaitUntilQuiet(10000);
        speaker().setPlayer(std::make_shared<devices::AplaySoundPlayer>());
        pty.reset();
        DataModuleTest::TearDown();
    }
    static devices::Speaker& speaker() { return devices::Speaker::Program(); }
    // Stores an approved sale (SH 'T') dated today at midnight. The header's 42 is written
    // directly and has to stay the sum of the two lines, 2 x 15 + 12.
    void storeSale(const QString& id, const QString& customer, const QString& name)
    {
        db::exec(conn(), "insert into XSD_ZB (ID, ZDR, SH, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, ZHJ, YJS, TJE, FS, ZDZK, LX, BZ) "
                         "values (:id, '张三', 'T', :rq, 'S1', '一店', :dw, :mc, 'E0', '张三', 42, 42, 0, 1, 100, '零售', '')",
                 {{"id", id}, {"rq", QDateTime(QDate::currentDate(), QTime(0, 0))}, {"dw", customer}, {"mc", name}});
        // A lower-case flag still allows the discount.
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, XS, SL, DJ, JE, DZ, CKBM) values "
                         "(:id, 1, 1, 'Y1', '阿莫西林', 2, 2, 15, 30, 't', 'W1'), (:id, 2, 2, 'Y2', '布洛芬', 1, 1, 12, 12, 'F', 'W1')",
                 {{"id", id}});
    }
    // Without an id this makes a fresh window, with one it opens the stored sale. The caller owns
    // the window, and the frame from sale() must not be used after it is gone.
    std::unique_ptr<TFormXS_XSD_POS> till(const QString& id = {})
    {
        return std::unique_ptr<TFormXS_XSD_POS>(id.isEmpty() ? new TFormXS_XSD_POS(nullptr, *dm)
                                                             : TFormXS_XSD_POS::CreateWithID(nullptr, *dm, id));
    }
    // Waits for the speaker to fall quiet, then returns the clip names without folder and suffix.
    // The list runs from the last player->clear(), so a second call repeats the earlier clips
    // ahead of the new ones.
    QStringList spoken()
    {
        EXPECT_TRUE(speaker().WaitUntilQuiet(10000));
        QStringList out;
        for (const QString& f : player->played())
            out << QFileInfo(f).completeBaseName();
        return out;
    }
    static double header(TTillSaleFrame& f, const char* column) { return f.document().headerValue(column).toDouble(); }

    std::unique_ptr<PtyPair> pty;
    // Shared between the speaker, which plays into it, and the test, which reads it.
    std::shared_ptr<devices::RecordingSoundPlayer> player = std::make_shared<devices::RecordingSoundPlayer>();
};

}  // namespace

// 结算 on an approved sale: the total spoken first, the checkout over the sale's sets with the
// till's options, the received amount on the display from the dialog's callback, then the change;
// the personal account shown, received and change spoken after the total.
TEST_P(TillPaymentTest, SettlingShowsAndSpeaksTheAmounts)
{
    ASSERT_TRUE(pty->started) << "socat";
    const struct {
        const char* sale;
        bool member;
        double points;
        bool mainWindow;  // the checkout's owner is the till's window, with a main window or without
    } cases[] = {{"P1", false, 0, false}, {"P2", true, 80, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sale);
        QWidget mainWindow;
        dm->MainForm = c.mainWindow ? &mainWindow : nullptr;
        player->clear();
        testkit::PickerScript checkout("TFormAssignJE2");
        QList<RowSet*> sets;
        int optionRows = -1;
        QStringList spokenBefore;
        // Runs inside the click, while the till waits for its checkout. What it captures shows the
        // state before payment; what it writes is what the till finds on return.
        checkout.act = [&](Pickers::Request& r) {
            sets = r.sets;
            // value(6) gives null for a shorter list, leaving -1 instead of reading past the end.
            // The rows are counted here, during the call; the later checks on the sets compare
            // addresses only.
            optionRows = r.sets.value(6) ? r.sets[6]->count() : -1;
            dm->InsuredPerson.AccountBalance = 88.5;  // as the insurance payment leaves it
            // Waiting for quiet here, ahead of the callback, proves that the total is spoken
            // without the dialog having finished.
            spokenBefore = spoken();
            r.args.value("OnTotals").value<CheckoutTotalsCallback>()(3, 50);
            // Received 50 against 42 due leaves 8. The till takes both amounts from the header
            // once the dialog returns.
            r.sets[0]->setValue(0, "SK", 50);
            r.sets[0]->setValue(0, "ZL", 8);
        };
        auto w = till(c.sale);
        TTillSaleFrame& f = w->sale();
        ASSERT_TRUE(f.document().approved());
        ASSERT_TRUE(f.btJS->isEnabled());
        f.btJS->click();
        ASSERT_EQ(checkout.runs, 1);
        // The expected bytes number 12 + 11 = 23; asking for 26 leaves room for a stray byte to
        // show up.
        EXPECT_EQ(pty->read(26), led8("50.00", '3') + led8("8.00", '4'));
        EXPECT_EQ(spokenBefore, QStringList{"总计"} + split("肆拾贰元整")) << "the total before the dialog";
        EXPECT_EQ(spoken(), QStringList{"总计"} + split("肆拾贰元整") + QStringList{"收款"} + split("伍拾元整") +
                                QStringList{"找零"} + split("捌元整"));
        GoodsDocument& d = f.document();
        // The position is the contract with the checkout, and it does not follow the numbering of
        // the sides: side(2) comes fourth and side(1) fifth.
        ASSERT_EQ(sets.size(), 7);
        EXPECT_EQ(sets[0], &d.header());
        EXPECT_EQ(sets[1], &d.lines());
        EXPECT_EQ(sets[2], &d.side(0)) << "the settlement lines";
        EXPECT_EQ(sets[3], &d.side(2)) << "the trace codes";
        EXPECT_EQ(sets[4], &d.side(1)) << "the insurance record";
        EXPECT_EQ(optionRows, 1) << "the till's options";
        EXPECT_EQ(checkout.args.value("IsMember").toBool(), c.member);
        // Just the 12 of Y2 counts; the line of 30 is flagged with a lower-case 't' and still
        // allows the discount.
        EXPECT_DOUBLE_EQ(checkout.args.value("NonDiscountAmount").toDouble(), 12);
        EXPECT_DOUBLE_EQ(checkout.args.value("RemainingPoints").toDouble(), c.points);
        EXPECT_EQ(f.stGRZHYE->text(), "88.5");
        EXPECT_EQ(checkout.args.value("owner").value<QObject*>(), static_cast<QObject*>(w.get()))
            << "over the till, never the main window raised over it";
        // The window goes first, then the pointer to mainWindow, which dies at the end of this
        // pass. Bytes sent while closing are drained, so they do not land in the next case's read.
        w.reset();
        dm->MainForm = nullptr;
        pty->rest(100);
    }
}

// The checkout gets the till's voucher rules: the spend thresholds of the set and the voucher test
// of today, each number bound.
TEST_P(TillPaymentTest, TheCheckoutGetsTheVoucherRules)
{
    // A spend of 250 reaches the 200 step and allows 25, not 10 + 25. The third step is 0 and
    // unused, so the next offer is a multiple of the highest step: 2 x 200 = 400, which is 150
    // more, for 2 x 25 = 50.
    db::exec(conn(), "update GG_XTBL set DJQ_MZJE1=100, DJQ_DKJE1=10, DJQ_MZJE2=200, DJQ_DKJE2=25, DJQ_MZJE3=0");
    // The voucher ends today at midnight and is still accepted, so the last day counts in full.
    db::exec(conn(), "insert into DJQ_ZB (PH, MC, MZ, QQ, ZQ) values ('B1', '十元券', 10, :from, :to)",
             {{"from", QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))}, {"to", QDateTime(QDate::currentDate(), QTime(0, 0))}});
    // The doubled quote stores the number V'2. Looking it up works only if the number is bound and
    // not pasted into the statement.
    db::exec(conn(), "insert into DJQ_MX (PH, HM, ZT) values ('B1', 'V1', 0), ('B1', 'V''2', 1)");
    testkit::PickerScript checkout("TFormAssignJE2");
    CheckoutVoucherServices services;
    // The services are copied out and called after TakePayment() has returned, while the till
    // window is still open.
    checkout.act = [&](Pickers::Request& r) { services = r.args.value("VoucherServices").value<CheckoutVoucherServices>(); };
    auto w = till("P1");
    w->sale().TakePayment();
    ASSERT_TRUE(services.isSet());
    const CheckoutVoucherAllowance a = services.allowance(250);
    EXPECT_DOUBLE_EQ(a.allowed, 25);
    EXPECT_EQ(a.reached, QStringLiteral(" 消费已满250元，可抵扣代金券25元。"));
    EXPECT_EQ(a.next, QStringLiteral("若再消费150元，即可抵扣代金券50元。"));
    const CheckoutVoucherCheck free = services.checkVoucher("V1");
    EXPECT_TRUE(free.accepted);
    EXPECT_DOUBLE_EQ(free.value, 10);
    EXPECT_EQ(services.checkVoucher("V'2").message, QStringLiteral("代金券编号(V'2)已使用！"));
    EXPECT_TRUE(services.couponValue);
}

// The dialog left without OK: no payment, no change shown or spoken; only what the dialog's
// callback showed meanwhile. Without "语音报价" nothing is spoken at all.
TEST_P(TillPaymentTest, CancelAndSilence)
{
    ASSERT_TRUE(pty->started) << "socat";
    testkit::PickerScript checkout("TFormAssignJE2");
    checkout.ok = false;
    checkout.act = [](Pickers::Request& r) { r.args.value("OnTotals").value<CheckoutTotalsCallback>()(3, 20); };
    auto w = till("P1");
    TTillSaleFrame& f = w->sale();
    // A marker text: a cancelled checkout must leave the account label as it was.
    f.stGRZHYE->setText("x");
    EXPECT_FALSE(f.TakePayment());
    EXPECT_EQ(pty->read(13), led8("20.00", '3'));
    EXPECT_TRUE(pty->rest().isEmpty()) << "no change shown";
    // The total stays in the list because it was spoken before the dialog was cancelled.
    EXPECT_EQ(spoken(), QStringList{"总计"} + split("肆拾贰元整"));
    EXPECT_EQ(f.stGRZHYE->text(), "x");

    player->clear();
    f.CheckBox_Sound->setChecked(false);
    checkout.ok = true;
    // No callback this time, so the change is the only amount sent to the display.
    checkout.act = [](Pickers::Request& r) {
        r.sets[0]->setValue(0, "SK", 42);
        r.sets[0]->setValue(0, "ZL", 0);
    };
    EXPECT_TRUE(f.TakePayment());
    EXPECT_EQ(pty->read(13), led8("0.00", '4')) << "a zero change is shown";
    EXPECT_TRUE(spoken().isEmpty());
}

// The window opens the display as it is made (at the model's rate), shows the receivable at
// every run of the totals, clears on request and resets the port when it closes; a port that
// cannot open is told once and the window goes on without a display.
TEST_P(TillPaymentTest, TheWindowDrivesItsDisplay)
{
    ASSERT_TRUE(pty->started) << "socat";
    {
        auto w = till();
        TTillSaleFrame& f = w->sale();
        ASSERT_NE(f.display(), nullptr);
        ASSERT_TRUE(f.display()->isOpen());
        EXPECT_EQ(pty->speed(), speed_t(B2400));
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        f.NewSaleNumber();
        ASSERT_TRUE(f.document().isOpen());
        // Drops what opening the window and the sale sent, so the next read starts at the totals.
        pty->rest();
        GoodsDocument& d = f.document();
        // Uses the first line if the new sale already has one, else appends it. The amounts are
        // set by hand, 3 x 12 = 36, since the totals only need finished lines.
        const int row = d.lines().count() > 0 ? 0 : d.AppendLine();
        d.lines().setValue(row, "YPBM", "Y2");
        d.lines().setValue(row, "SL", 3);
        d.lines().setValue(row, "JE", 36);
        d.lines().setValue(row, "HJ", 36);
        d.Totals(&f);
        EXPECT_DOUBLE_EQ(header(f, "YJS"), 36);
        EXPECT_EQ(pty->read(13), led8("36.00", '2'));
        f.ShowOnDisplay(devices::display_mode::Clear, 0);
        EXPECT_EQ(pty->read(1), QByteArray("\x0C", 1));
        w->show();
        // A refused close must leave the port open, as the sale goes on. After the accepted one w
        // still owns the window, so f can be asked about its display.
        prompter.answerNo();
        w->close();
        EXPECT_TRUE(f.display()->isOpen()) << "the cashier kept the window";
        prompter.answerYes();
        w->close();
        EXPECT_FALSE(f.display()->isOpen()) << "reset at close";
    }

    // Only COM3 was mapped to a terminal, so opening COM9 fails.
    dm->Settings.GXPort = "COM9";
    prompter.clear();
    auto w = till();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("打开COM9端口(顾显)失败！"));
    EXPECT_FALSE(w->sale().display()->isOpen());
    // With the port closed this call has to return quietly; there is nothing to read back.
    w->sale().ShowOnDisplay(2, 10);

    // An empty type means no display, so COM9, still configured, is not tried and no message
    // appears.
    dm->Settings.GXType.clear();
    prompter.clear();
    auto none = till();
    EXPECT_EQ(prompter.count(), 0) << "no display configured";
    EXPECT_FALSE(none->sale().display()->isOpen());
}

TEST(TillPayment, NonDiscountAmountSumsTheLinesThatAllowNone)
{
    db::Connection none;
    RowSet lines(none);
    lines.AddColumn({.name = "DZ", .LX = "varchar"});
    lines.AddColumn({.name = "JE", .LX = "numeric", .XSW = 2});
    const struct {
        // 12 (F), 5 (null) and 1.5 (empty) add up to 18.5. "T " with its trailing space, "t" and
        // "TRUE" allow the discount like "T", so their amounts stay out.
        QVariant dz;
        double je;
    } rows[] = {{"T", 30}, {"F", 12}, {QVariant(), 5}, {"T ", 7}, {"", 1.5}, {"t", 4}, {"TRUE", 6}};
    for (const auto& r : rows) {
        const int row = lines.Append();
        lines.setValue(row, "DZ", r.dz);
        lines.setValue(row, "JE", r.je);
    }
    EXPECT_DOUBLE_EQ(till::NonDiscountAmount(lines), 18.5);
}

INSTANTIATE_BOTH_KINDS(TillPaymentTest);
