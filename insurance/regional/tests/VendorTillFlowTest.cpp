// The 浙大网新 and 中软 modules at the till, started from the configured vendor: a settled checkout
// abandoned gives the money back once and the journal says so, and a till return's approval
// refunds once through the vendor, a refused or repeated refund leaving the return unposted.
#include "ChinaSoftStandIn.h"
#include "InSoftStandIn.h"
#include "RegionalInsurance.h"

#include "AssignJE2Form.h"
#include "CheckoutInsurance.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "XS_THD_POSForm.h"
#include "ui/DataGrid.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/SystemSettings.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The answer to call 22. Item 0 comes back as the person's number C-77, item 17 is the balance,
// and item 15 at "0" means no special disease, so no disease dialog interrupts the checkout. The
// F4 test changes items 15 and 16 to bring that dialog up.
QString inSoftCard()
{
    QStringList items(32);
    items[0] = "C-77";
    items[1] = "P001";
    items[2] = "李四";
    items[9] = "330100";
    items[15] = "0";
    items[17] = "100";
    return QStringList{"0", "", "", "", "", items.join("%%"), "", "", "", ""}.join("~");
}

// The answer to call 29: the 33 items form the ninth ~ field, after the date. The three shares add
// up to the sale's total, 20 + 30 + 25 = 75. No settlement number is set here, and the journal is
// expected to hold the sale's own ID.
QString inSoftSettlement()
{
    QStringList items(33, "0");
    items[3] = "20";    // 医保费用
    items[8] = "30";    // 合计现金支付
    items[12] = "25";   // 统筹基金支付
    items[23] = "80";   // 结算后历年个帐余额
    return QStringList{"0", "", "", "", "", "", "", "20261230", items.join("%%"), "", ""}.join("~");
}

// The same split of 75 as the other vendor's answer, so one set of expectations serves both. Field
// 15 is the vendor's own settlement number, JS1, which the journal stores and the refund sends
// back.
QString chinaSoftSettlement()
{
    QStringList f(46, "0");
    f[13] = "80";
    f[14] = "MZ1";
    f[15] = "JS1";
    f[26] = "20";  // 本次帐户支付
    f[27] = "30";  // 本次现金支付
    f[28] = "25";  // 本次基金支付
    return f.join('|');
}

// Each test picks a vendor with choose(), drives the checkout or the return, and then compares
// three things: the calls the scripts recorded, the rows in the database and the messages shown.
// The answers set in prepare() are the plain successful ones; a test replaces those it needs
// different.
class VendorTillFlow : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // Registration has to come before choose(), where StartInsuranceModule builds the module
        // for the configured vendor name.
        RegisterRegionalInsurance();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->Settings.YB_UserId = "JG01";
        WriteSecretKey(*dm->IniDefault, "YB", "Password", "pw1");
        dm->InsuredPerson = {};
        insoft.answers[22] = inSoftCard();
        insoft.answers[29] = inSoftSettlement();
        // The sixth field is the refund's result: 0 is accepted here, while 1 in the return test
        // is reported as a repeated refund.
        insoft.answers[31] = "0~~~~~0~~~~";
        chinasoft.answers["YDSFSK"] = "P001|李四|C-77|330100|杭州|1|2|3|4|某厂|男|11|正常|100";
        chinasoft.answers["YDYSF"] = chinaSoftSettlement();
        // No call may reach a vendor while a transaction is open.
        insoft.during = [this](int) { inTransaction += conn().transactionDepth() > 0; };
        chinasoft.during = [this](const QString&) { inTransaction += conn().transactionDepth() > 0; };
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    db::Connection& conn() { return dm->MainConnection; }
    void choose(const QString& vendor)
    {
        // The vendor must be set before the module is started, since the start goes by this
        // setting. The cast afterwards proves that the running module is the vendor's own, so a
        // test cannot pass on the wrong one.
        dm->Settings.InsuranceVendor = vendor;
        dm->StartInsuranceModule();
        // Each vendor's own module, by its exact name.
        if (vendor == "浙大网新") {
            EXPECT_NE(dynamic_cast<TFormYB_InSoft*>(dm->Insurance()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<TFormYB_ChinaSoft*>(dm->Insurance()), nullptr);
        }
    }
    QStringList vendorCalls(const QString& vendor) const
    {
        // Any name other than 浙大网新 is taken as 中软. The list is a copy, so dropping the init
        // entries leaves the script's own record whole. They are dropped because an init depends
        // on when the module was started, and the tests compare only the business calls.
        QStringList calls = vendor == "浙大网新" ? insoft.calls : chinasoft.calls;
        calls.removeIf([](const QString& c) { return c.startsWith("init"); });
        return calls;
    }

    // Each InPlace is built on a reference to its script, so the script is declared before it;
    // members are destroyed in reverse order, which takes the InPlace away first.
    insofttest::Script insoft;
    insofttest::InPlace insoftInPlace{insoft};
    chinasofttest::Script chinasoft;
    chinasofttest::InPlace chinasoftInPlace{chinasoft};
    // Counts vendor calls made with a transaction open: each comparison adds 1 or 0, and each test
    // ends by expecting 0.
    int inTransaction = 0;
};

// F4 without a card read: the card is read, the sale settled and its record journaled pending; the
// sale abandoned gives the money back once, and the journal's row says reversed.
TEST_P(VendorTillFlow, AnAbandonedCheckoutIsGivenBackOnce)
{
    // Method 04 is the insurance line: the F4 test expects the fund's and the account's shares on
    // it and the cash share on 01.
    sql("insert into BM_JSFS (BM, MC, LX, KMBM, QY_FLAG) values ('01', '现金', 0, '1001', 'T'), "
        "('04', '医保卡', 3, '1122', 'T')");
    sql("insert into BM_YP (BM, MC) values ('P1', '甲药')");
    // The settlement number is where the vendors differ. 浙大网新 is refunded by the sale's ID, S1,
    // and 中软 by the number its settlement answered, JS1; the expected give-back text carries the
    // matching one.
    struct Case {
        QString vendor;
        QStringList calls;
        QString settlementNumber;
        QString given;  // what the give-back sent
    };
    const Case cases[] = {
        {"浙大网新", {"apply:22", "apply:29", "apply:31"}, "S1", "$$1~C-77~1~1~S1~张三$$"},
        {"中软", {"apply:YDSFSK", "apply:YDYSF", "apply:YDSFCX"}, "JS1", "P001|李四|C-77|330100|JS1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor.toStdString());
        // Both vendors settle the same sale S1, so the rows of the previous turn have to go. A
        // journal row left behind would belong to a sale already given back.
        sql("delete from XSD_ZB");
        sql("delete from XSD_MX");
        sql("delete from YB_JSXX");
        // With no insured person known, Pay() has to read the card first, which accounts for the
        // first call in each expected list.
        dm->InsuredPerson = {};
        sql("insert into XSD_ZB (ID, YJS, SH, BMBM, BMMC, JBRMC, RQ) values ('S1', 75, 'F', 'D01', '一店', '张三', :rq)",
            {{"rq", QDateTime(QDate(2026, 12, 30), QTime(9, 0))}});
        sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, DJ_HS, HJ) values ('S1', 1, 1, 'P1', '甲药', 3, 25, 25, 75)");
        choose(c.vendor);
        QWidget owner;
        RowSet header(conn()), lines(conn()), methods(conn()), saleLines(conn()), record(conn());
        header.Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
        lines.Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
        methods.Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
        saleLines.Open("select * from XSD_MX where ID = :id", {{"id", "S1"}}, db::Name("XSD_MX"));
        record.Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}}, db::Name("YB_JSXX"));
        settlement::CheckoutPayment payment(&owner, header, lines, methods, &record, settlement::CheckoutSettings{true, "01", 100});
        payment.Open();
        // The context holds plain pointers and lambdas that capture locals by reference, so it and
        // the insurance object built from it are good only within this turn of the loop. The
        // person pointed to is the one ReadCard fills in dm.
        settlement::CheckoutInsuranceContext context;
        context.vendor = c.vendor;
        context.module = dm->Insurance();
        context.person = &dm->InsuredPerson;
        context.configured = [] { return true; };
        context.readCard = [&] {
            QString member, card;
            return dm->Insurance()->ReadCard(&owner, member, card, 2);
        };
        settlement::CheckoutInsurance insurance(&owner, payment, &saleLines, nullptr, context);
        // Cleared after the module is started and before paying, so the lists hold only what this
        // checkout sends.
        insoft.calls.clear();
        chinasoft.calls.clear();
        ASSERT_TRUE(insurance.Pay());
        EXPECT_EQ(prompter.texts(), QStringList{});
        // Reads the table itself rather than the open record set, so the checks show what was
        // really written.
        const auto stored = [&](const char* column) {
            return db::scalar(conn(), QString("select %1 from YB_JSXX where DJLX='XSD' and DJID='S1'").arg(column));
        };
        // Status goes from 0 once settled to 2 once given back. The shares come from the vendor's
        // answer: fund 25, account 20, cash 30.
        EXPECT_EQ(stored("Status").toString().trimmed(), "0");
        EXPECT_EQ(stored("SettlementNumber").toString().trimmed(), c.settlementNumber);
        EXPECT_DOUBLE_EQ(stored("TCZF").toDouble(), 25);
        EXPECT_DOUBLE_EQ(stored("GRZF").toDouble(), 20);
        EXPECT_DOUBLE_EQ(stored("ZFZF").toDouble(), 30);
        EXPECT_EQ(stored("PersonNumber").toString().trimmed(), "C-77");
        insurance.Abandon();
        // The second call must send nothing: the expected list ends with a single refund, and
        // another one would lengthen it.
        insurance.Abandon();
        EXPECT_EQ(vendorCalls(c.vendor), c.calls);
        EXPECT_EQ(stored("Status").toString().trimmed(), "2");
        EXPECT_EQ(c.vendor == "浙大网新" ? insoft.inputOf(31) : chinasoft.inputOf("YDSFCX"), c.given);
    }
    EXPECT_EQ(inTransaction, 0);
}

// The cashier's walk on a new set: F4 in the payment dialog reads the card, the card's special
// disease brings the disease dialog, walked by keys; the insurance line takes the insured share and
// F1 confirms. The sale's record keeps the sale's ID as the settlement's key.
TEST_P(VendorTillFlow, F4AsksTheDiseaseAndPaysTheInsuredShare)
{
    sql("insert into BM_JSFS (BM, MC, LX, KMBM, QY_FLAG) values ('01', '现金', 0, '1001', 'T'), "
        "('04', '医保卡', 3, '1122', 'T')");
    sql("insert into XSD_ZB (ID, YJS, SH, BMBM, BMMC, JBRMC, RQ) values ('S1', 75, 'F', 'D01', '一店', '张三', :rq)",
        {{"rq", QDateTime(QDate(2026, 12, 30), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, DJ_HS, HJ) values ('S1', 1, 1, 'P1', '甲药', 3, 25, 25, 75)");
    // Takes the plain card apart and rebuilds it. The sixth ~ field splits at %% into 32 items,
    // empty ones kept, so the indexes match those in inSoftCard(). Item 15 at "1" marks the
    // special disease and item 16 gives its code, I10.
    QStringList items = QString(inSoftCard()).split('~')[5].split("%%");
    items[15] = "1";
    items[16] = "I10";
    insoft.answers[22] = QStringList{"0", "", "", "", "", items.join("%%"), "", "", "", ""}.join("~");
    choose("浙大网新");
    RowSet header(conn()), lines(conn()), saleLines(conn()), methods(conn()), options(conn()), record(conn());
    header.Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
    lines.Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
    saleLines.Open("select * from XSD_MX where ID = :id", {{"id", "S1"}}, db::Name("XSD_MX"));
    methods.Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
    options.Open("select * from GG_XTBL", {}, db::Name("GG_XTBL"));
    record.Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}}, db::Name("YB_JSXX"));
    // The dialog works on the row sets above by reference and pointer, so it must go before they
    // do.
    auto w = std::make_unique<TFormAssignJE2>(nullptr, header, &saleLines, lines, nullptr, &record, methods, &options,
                                              settlement::CheckoutSettings{false, "01", 100});
    w->show();
    QCoreApplication::processEvents();
    QString caption;
    // Set before F4 is pressed, because the disease dialog is modal and opens inside that key
    // click. The caption is captured by reference and checked once the click has returned.
    testkit::onNextModal([&caption](QWidget* d) {
        caption = d->windowTitle();
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);  // the card's code kept
        // Return moves the focus on, so the focused widget is asked for again after each one
        // instead of being kept.
        QWidget* name = d->focusWidget();
        // Chinese characters have no key code of their own, so each is sent as an unknown key that
        // carries its text.
        for (const QChar ch : QStringLiteral("高血压"))
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    QTableView* grid = w->DBGridEh1->view();
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(caption, "请输入疾病信息");
    // The settlement carries both the code kept from the card and the name typed in the dialog.
    EXPECT_TRUE(insoft.inputOf(29).contains("~I10~~高血压~~张三~"));
    EXPECT_EQ(prompter.texts(), QStringList{});
    // Only lines with an amount are listed. The insurance line holds fund and account together, 25
    // + 20 = 45, and cash the remaining 30 of 75.
    QStringList paid;
    for (int r = 0; r < lines.count(); ++r)
        if (!lines.value(r, "SK").isNull())
            paid << lines.value(r, "BM").toString() + "=" + QString::number(lines.value(r, "SK").toDouble());
    EXPECT_EQ(paid.join(", "), "01=30, 04=45");
    QTest::keyClick(grid, Qt::Key_F1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The dialog is destroyed before the calls are compared, so a refund sent while closing would
    // show up in the list.
    w.reset();
    EXPECT_EQ(db::scalar(conn(), "select SettlementNumber from YB_JSXX where DJID='S1'").toString().trimmed(), "S1");
    EXPECT_EQ(vendorCalls("浙大网新"), (QStringList{"apply:22", "apply:29"})) << "confirmed: nothing given back";
    EXPECT_EQ(inTransaction, 0);
}

// The return's approval refunds through the vendor once; refused or repeated, nothing is posted.
TEST_P(VendorTillFlow, TheReturnRefundsOnceAndARefusalPostsNothing)
{
    dm->DeptRights = "'S1'";
    dm->BillRights = "'XTD1','XTD2','XTD5','XTD6'";
    dm->OtherRights = "'HY_SG','CanUsePFJ','POS_DeleteYP','SJTZ','JETJ','HY_SEE'";
    sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
    sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
    sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
    sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, YINFYE, LJXF, LJJF, SYJF, DXJF) values "
        "('K1', '甲客户', 4, 'T', 'S1', 0, 0, 0, 0, 0)");
    sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
    sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, LB, JLDW) values "
        "('Y1', '阿莫西林', 'AMXL', 'T', 15, 4, 0, 10, 'A', 'T', 'T', 'F', '01', '盒')");
    // The stock starts at 5 and the sale was for 2. A posted return therefore makes it 7, and a
    // refused one leaves it at 5.
    sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ) values "
        "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 5, 5, 0, 20, 4)");
    sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, JBRBM, SH) values ('S-9', :rq, 'K1', '甲客户', 'S1', 'E0', 'T')",
        {{"rq", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, XS, SL, DJ, JE, HJ, CBJJ, CB, DZ, JF, ZP, CKBM, CKMC, UID) values "
        "('S-9', 1, 1, 'Y1', '阿莫西林', 'B1', 'R1', 2, 2, 15, 30, 30, 4, 'A', 'T', 'T', 'F', 'S101', '一号库', '')");
    // Answers the search for the original sale with S-9, so tbCKClick() loads that sale without a
    // dialog.
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "S-9"}};
    testkit::PickerScript allocation("TFormAssignJE1");
    // The allocation dialog's copy of the sale's record onto the return's.
    allocation.act = [](Pickers::Request& r) {
        // The script gets the dialog's row sets by position: 0 is the return's header and 2 its
        // insurance record.
        r.sets[0]->setValue(0, "XJS", r.sets[0]->value(0, "YJS"));
        RowSet& insured = *r.sets[2];
        // A row is added only when there is none, so the values below always land in row 0 and
        // never make a second record.
        if (insured.count() == 0)
            insured.Insert(0);
        // The record is keyed by the return's own type and ID, with OS at -1 against the sale's 1,
        // while SettlementNumber still names the sale's settlement. That number is what the vendor
        // is asked to refund.
        const QList<QPair<const char*, QVariant>> values{
            {"DJLX", "XTD"},          {"DJID", r.sets[0]->value(0, "ID")}, {"OS", -1},
            {"Status", "0"},          {"PersonCode", "P001"},              {"PersonName", "李四"},
            {"PersonNumber", "C-77"}, {"AreaCode", "330100"},              {"SettlementNumber", "S-9"},
            {"TCZF", 10},             {"GRZF", 5}};
        for (const auto& [column, value] : values)
            insured.setValue(0, column, value);
    };
    struct Case {
        QString vendor;
        QString answer;  // 浙大网新's refund answer, or 中软's refusal
        bool posted;
        QStringList told;
        QStringList calls;
        QString sent;
    };
    // For 浙大网新 the sixth field decides: 0 posts the return, 1 means it was refunded before. 中软
    // succeeds unless a refusal text is given. The text sent is the same in the good and the bad
    // case, so only the answer makes the difference.
    const Case cases[] = {
        {"浙大网新", "0~~~~~0~T1~~~", true, {"审核成功！"}, {"apply:31"}, "$$1~C-77~1~1~S-9~张三$$"},
        {"浙大网新", "0~~~~~1~T1~~~", false, {"不能重复退费!"}, {"apply:31"}, "$$1~C-77~1~1~S-9~张三$$"},
        {"中软", "", true, {"审核成功！"}, {"apply:YDSFCX"}, "P001|李四|C-77|330100|S-9"},
        {"中软", "已冲销", false, {"医保收费冲销出错：已冲销!"}, {"apply:YDSFCX"}, "P001|李四|C-77|330100|S-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.vendor + " " + c.answer).toStdString());
        sql("delete from XTD_ZB");
        sql("delete from XTD_MX");
        sql("delete from XTD_JS");
        sql("delete from YB_JSXX");
        sql("delete from XSD_WBJL");
        // A posted case raises the stock to 7, so it is put back to 5 before each turn; otherwise
        // the next case would start from the wrong figure.
        sql("update KC_KCDTB set KCSL=5, KYSL=5, KCJE=20");
        sql("insert into YB_JSXX (DJLX, DJID, OS, PersonCode, PersonName, PersonNumber, AreaCode, SettlementNumber, TCZF, "
            "GRZF, Status) values ('XSD', 'S-9', 1, 'P001', '李四', 'C-77', '330100', 'S-9', 10, 5, '0')");
        insoft.answers[31] = c.answer;
        // Cleared first, so a refusal cannot carry over from one case to the next.
        chinasoft.refused.clear();
        if (c.vendor == "中软" && !c.answer.isEmpty())
            chinasoft.refused["YDSFCX"] = c.answer;
        choose(c.vendor);
        insoft.calls.clear();
        chinasoft.calls.clear();
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        till::TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        f.tbCKClick();
        // Without the source sale the approval would have nothing to refund, so the test stops
        // here rather than fail further on.
        ASSERT_EQ(f.SourceSaleID, "S-9");
        // The return's ID is taken before approval and used afterwards to find its rows, and the
        // messages are cleared so that only those of the approval are compared.
        const QString id = f.document().currentId();
        prompter.clear();
        f.btOKClick();
        // One call in every case: a refusal is not followed by another try.
        EXPECT_EQ(vendorCalls(c.vendor), c.calls);
        EXPECT_EQ(c.vendor == "浙大网新" ? insoft.inputOf(31) : chinasoft.inputOf("YDSFCX"), c.sent);
        EXPECT_EQ(prompter.texts(), c.told);
        EXPECT_EQ(db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString(), c.posted ? "T" : "F");
        EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y1' and SCPH='B1' and RKPH='R1'").toDouble(),
                  c.posted ? 7 : 5);
        // A refused return is expected to have no stored status, so the empty text stands for no
        // record saved under the return's ID.
        EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX where DJLX='XTD' and DJID=:id", {{"id", id}})
                      .toString()
                      .trimmed(),
                  c.posted ? "0" : "");
    }
    EXPECT_EQ(inTransaction, 0);
}

INSTANTIATE_BOTH_KINDS(VendorTillFlow);

}  // namespace
