// The 哈工大 module at the till against the stand-in library, on both kinds: the card key opens the
// card window and the sale takes what it read; F4 stores the pre-decomposition with its serial as
// settlement number, and an abandoned sale is refunded once by it; a return found by that receipt
// number is refunded once at its approval, and a refused refund posts nothing.
#include "CheckoutInsurance.h"
#include "CheckoutMethods.h"
#include "HgdStandIn.h"
#include "XS_THD_POSForm.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"
#include "ui/ShowMessageForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using hgdtest::ErrorAnswer;
using hgdtest::InPlace;
using hgdtest::RowAnswer;
using hgdtest::Script;

namespace {

// The act for the first modal window of kind T (others are waited out).
template <class T>
void whenShown(std::function<void(T*)> act)
{
    // A window of another type is left open and the wait armed again, so several waits for
    // different windows can be set up before the one action that opens them. The act is captured
    // by value and may outlive the caller's copy.
    testkit::onNextModal([act](QWidget* w) {
        if (auto* t = qobject_cast<T*>(w))
            act(t);
        else
            whenShown<T>(act);
    });
}

// The card window as the cashier works it: the password typed, F1, then F2.
void readTheCardByKeys()
{
    // Has to be called before the step that opens the card window: that step blocks in the modal
    // window until the keys sent here close it.
    whenShown<TFormYB_Hgd>([](TFormYB_Hgd* w) {
        // Key presses need an active window with the focus. If it can't be activated, no keys are
        // sent.
        if (!testkit::ActivateModal(w))
            return;
        w->EdtPassword->setFocus();
        QTest::keyClicks(w->EdtPassword, "123456");
        QTest::keyClick(w->EdtPassword, Qt::Key_F1);
        QTest::keyClick(w->EdtPassword, Qt::Key_F2);
        // F2 normally closes the window. If it is still open, rejecting it ends the modal loop, so
        // the test fails on its expectations instead of hanging.
        if (w->isVisible())
            w->reject();  // the reading failed: the test sees it
    });
}

QStringList cardValues()
{
    // The values the tests find again: index 2 is the person code, 4 the name, 9 the person number
    // and 16 the account balance, which the sale shows as 66.50.
    QStringList v(20, QStringLiteral("0"));
    v[2] = QStringLiteral("P001");
    v[4] = QStringLiteral("李四");
    v[9] = QStringLiteral("C-77");
    v[16] = QStringLiteral("66.5");
    return v;
}

// Fixture with a shop, one clerk, one customer and one medicine in stock. Unlike a module built by
// hand, this one is started by the data module through the registry, the way the till forms reach
// it.
class HgdTill : public testkit::DataModuleTest {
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
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        dm->Settings.JSFS = "01";
        // The customer a sale gets when no member holds the card; the card key test expects K1 in
        // the header.
        dm->Settings.DEFAULT_KH = "K1";
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XSD1','XSD2','XSD5','XTD1','XTD2','XTD5','XTD6'";
        dm->OtherRights = "'HY_SG','CanUsePFJ','POS_DeleteYP','SJTZ','JETJ','HY_SEE'";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, YINFYE, LJXF, LJJF, SYJF, DXJF) values "
            "('K1', '甲客户', 4, 'T', 'S1', 0, 0, 0, 0, 0)");
        InsertCheckoutMethods(conn());
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, LB, JLDW, YBBM, JXBM) "
            "values ('Y1', '阿莫西林', 'AMXL', 'T', 15, 4, 0, 10, 'A', 'T', 'T', 'F', '01', '盒', 'YB1', '01')");
        sql("insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB1', '阿莫西林胶囊')");
        // Five in stock at a cost of 4, together 20. A return of two that is posted must bring
        // KCSL to 7.
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ) values "
            "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 5, 5, 0, 20, 4)");
        script.answers["2001"] = RowAnswer(cardValues());
        // The factory has to be registered and the vendor set before StartInsuranceModule, which
        // looks the module up by that name.
        InsuranceModules::Register(QStringLiteral("哈工大"), [this] { return std::make_unique<TFormYB_Hgd>(*dm); });
        dm->Settings.InsuranceVendor = QStringLiteral("哈工大");
        dm->StartInsuranceModule();
        module = dynamic_cast<TFormYB_Hgd*>(dm->Insurance());
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        // Waits still armed may refer to locals of the finished test. The registry entry goes last
        // but must go: its factory captures this fixture and would be left with a dangling
        // pointer.
        testkit::cancelPendingModals();
        if (dm)
            dm->Settings.InsuranceVendor.clear();
        DataModuleTest::TearDown();
        InsuranceModules::Unregister(QStringLiteral("哈工大"));
    }
    db::Connection& conn() { return dm->MainConnection; }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    // Trimmed, so that a value padded by a fixed-width column still compares equal.
    QString value(const QString& statement) { return db::scalar(conn(), statement).toString().trimmed(); }

    Script script;
    InPlace inPlace{script};
    // Not owned here: it points at the module the data module holds and is invalid once that is
    // torn down.
    TFormYB_Hgd* module = nullptr;
};

// The cashier's road: the insurance-card key (F12) in a new sale opens "医保读卡", the password is
// typed, F1 reads, F2 confirms; the sale shows the card's account.
TEST_P(HgdTill, TheCardKeyOpensTheWindow)
{
    auto w = std::make_unique<TFormXS_XSD_POS>(nullptr, *dm);
    till::TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    QString title;
    // Notes the title and leaves the window open; the keys armed on the next line are what close
    // it. Both waits must be set before F12 is pressed.
    whenShown<TFormYB_Hgd>([&title](TFormYB_Hgd* d) { title = d->windowTitle(); });
    readTheCardByKeys();
    f.grid().view()->setFocus();
    QTest::keyClick(f.grid().view(), Qt::Key_F12);
    EXPECT_EQ(title, "医保读卡");
    EXPECT_EQ(script.codes(), QStringList{"2001"});
    // The reading sends the bare password, without the parm tags the other transactions use.
    EXPECT_EQ(script.builtInputOf("2001"), "123456");
    EXPECT_EQ(dm->InsuredPerson.PersonNumber, "C-77");
    EXPECT_EQ(f.stGRZHYE->text(), "66.50");
    EXPECT_EQ(f.document().headerValue("DWBM").toString().trimmed(), "K1") << "no member holds the card";
}

// F4 after a reading: "2051", the record with the serial as settlement number (journaled); the
// sale abandoned: one "2052" by that number and the record reversed.
TEST_P(HgdTill, CheckoutAndAnAbandonedSale)
{
    // A sale of 30 from one line, 15 x 2. The header, the lines and the checkout below are all
    // tied to the ID S1.
    sql("insert into XSD_ZB (ID, YJS, SH, BMBM) values ('S1', 30, 'F', 'S1')");
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, DJ, SL, HJ) values ('S1', 1, 1, 'Y1', '阿莫西林', 15, 2, 30)");
    RowSet header(conn()), lines(conn()), methods(conn()), saleLines(conn()), record(conn());
    header.Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
    lines.Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
    methods.Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
    saleLines.Open("select * from XSD_MX where ID = :id", {{"id", "S1"}}, db::Name("XSD_MX"));
    // Matches no row yet. Paying fills this set and stores it, and the queries on YB_JSXX further
    // down read it back from the database.
    record.Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}}, db::Name("YB_JSXX"));
    QWidget owner;
    settlement::CheckoutPayment payment(&owner, header, lines, methods, &record, settlement::CheckoutSettings{true, "01", 100});
    payment.Open();
    settlement::CheckoutInsuranceContext context;
    context.vendor = dm->Settings.InsuranceVendor;
    context.module = module;
    // The same person object that a card reading fills in, so a card read in the middle of the
    // payment is seen by the settlement that follows.
    context.person = &dm->InsuredPerson;
    context.configured = [] { return true; };
    context.readCard = [this, &owner] {
        QString member, card;
        return dm->ReadInsuranceCard(&owner, member, card, 2);
    };
    settlement::CheckoutInsurance insurance(&owner, payment, &saleLines, nullptr, context);

    // 1 + 10 + 2 = 13 is the TCZF expected in the record, and 13 + 8.5 + 8.5 makes up the 30 of
    // the sale. The balance of 91.5 takes the place of the 66.5 read from the card.
    script.answers["2051"] = RowAnswer({"LS-1", "30", "30", "0", "1", "10", "2", "8.5", "8.5", "100", "91.5", "0", "0",
                                        "0", "0", "0"});
    // Armed before Pay, which opens the card window itself. The codes show the order: "2001"
    // first, then "2051" with the card's data.
    readTheCardByKeys();  // no card read yet for this customer
    whenShown<TFormShowMessage>([](TFormShowMessage* d) { d->btOK->click(); });
    ASSERT_TRUE(insurance.Pay());
    EXPECT_EQ(script.codes(), (QStringList{"2001", "2051"}));
    EXPECT_TRUE(script.builtInputOf("2051").contains(
        "<row><d>1</d><d>Y1</d><d>阿莫西林</d><d>YB1</d><d>阿莫西林胶囊</d><d>15</d><d>2</d><d>30</d><d>01</d>"));
    EXPECT_EQ(value("select SettlementNumber from YB_JSXX where DJLX='XSD' and DJID='S1'"), "LS-1");
    EXPECT_EQ(value("select VisitNumber from YB_JSXX where DJLX='XSD' and DJID='S1'"), "LS-1");
    EXPECT_EQ(value("select Status from YB_JSXX where DJLX='XSD' and DJID='S1'"), "0");
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select TCZF from YB_JSXX where DJID='S1'").toDouble(), 13);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select GRZF from YB_JSXX where DJID='S1'").toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select GRZHYE from YB_JSXX where DJID='S1'").toDouble(), 91.5);
    EXPECT_DOUBLE_EQ(dm->InsuredPerson.AccountBalance, 91.5);

    // Called twice on purpose: the second call must find the settlement already reversed and send
    // no further "2052".
    insurance.Abandon();
    insurance.Abandon();
    EXPECT_EQ(script.codes(), (QStringList{"2001", "2051", "2052"}));
    EXPECT_EQ(script.builtInputOf("2052"),
              "<parm>C-77</parm><parm>123456</parm><parm>LS-1</parm><parm>E0</parm><parm>E0</parm><parm>V1.0</parm>");
    EXPECT_EQ(value("select Status from YB_JSXX where DJLX='XSD' and DJID='S1'"), "2");
}

// The return: the card, the receipt number, the scheme's verification (its input shown), the sale
// found by that number; at the approval one "2052" by it. Refused: nothing posted.
TEST_P(HgdTill, TheReturnFoundByItsReceiptIsRefundedOnce)
{
    sql("insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, JBRBM, SH) values ('S-9', :rq, 'K1', '甲客户', 'S1', 'E0', 'T')",
        {{"rq", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, XS, SL, DJ, JE, HJ, CBJJ, CB, DZ, JF, ZP, CKBM, CKMC, UID) values "
        "('S-9', 1, 1, 'Y1', '阿莫西林', 'B1', 'R1', 2, 2, 15, 30, 30, 4, 'A', 'T', 'T', 'F', 'S101', '一号库', '')");
    // The sale's settlement record. Its SettlementNumber LS-1 is what the typed receipt number is
    // matched with to find S-9.
    sql("insert into YB_JSXX (DJLX, DJID, OS, PersonCode, PersonNumber, VisitNumber, SettlementNumber, Status, TCZF, GRZF) "
        "values ('XSD', 'S-9', 1, 'P001', 'C-77', 'LS-1', 'LS-1', '0', 13, 8.5)");
    testkit::PickerScript allocation("TFormAssignJE1");
    // The refund dialog copies the sale's record into the return's.
    allocation.act = [](Pickers::Request& r) {
        // Stands in for the dialog that divides the refund. It fills the return's insurance record
        // with OS -1 against the sale's 1, and with the settlement number the refund is sent by.
        r.sets[0]->setValue(0, "XJS", r.sets[0]->value(0, "YJS"));
        RowSet& insured = *r.sets[2];
        if (insured.count() == 0)
            insured.Insert(0);
        insured.setValue(0, "DJLX", "XTD");
        insured.setValue(0, "DJID", r.sets[0]->value(0, "ID"));
        insured.setValue(0, "OS", -1);
        insured.setValue(0, "Status", "0");
        insured.setValue(0, "PersonCode", "P001");
        insured.setValue(0, "SettlementNumber", "LS-1");
    };
    // The refused round comes first and must leave the stock at 5. The accepted round then adds
    // the two returned pieces, 5 + 2 = 7; in the other order the refused round would start from 7.
    for (const bool refunds : {false, true}) {
        SCOPED_TRACE(refunds);
        // Removes what the round before left behind, so that both rounds return the same untouched
        // sale S-9.
        sql("delete from XTD_ZB");
        sql("delete from XTD_MX");
        sql("delete from XTD_JS");
        sql("delete from YB_JSXX where DJLX='XTD'");
        sql("delete from XSD_WBJL");
        script.calls.clear();
        // An answer with nothing but the declaration counts as success, since it carries no error.
        script.answers["2052"] = refunds ? hgdtest::kDecl : ErrorAnswer("已超过退费期限");
        prompter.clear();
        auto w = std::make_unique<TFormXS_THD_POS>(nullptr, *dm);
        till::TTillReturnFrame& f = w->bill();
        f.StartNewBill();
        // Three waits for three windows, all opened by the one click below: the card window, the
        // question for the receipt number and the dialog with the verification's input.
        readTheCardByKeys();
        whenShown<TFormInputQuery>([](TFormInputQuery* q) {
            q->Edit1->setText("LS-1");
            q->btOK->click();
        });
        QString shown;
        whenShown<TFormShowMessage>([&shown](TFormShowMessage* d) {
            shown = d->RichEdit1->toPlainText();
            d->btOK->click();
        });
        f.tbCKClick();
        ASSERT_EQ(f.SourceSaleID, "S-9");
        EXPECT_EQ(shown, "<parm>P001</parm><parm>LS-1</parm><parm>V1.0</parm>");
        EXPECT_EQ(script.codes(), (QStringList{"2001", "2201"}));
        // Taken before the approval, so the checks that follow look at this bill whatever the
        // frame shows afterwards.
        const QString id = f.document().currentId();
        f.btOKClick();
        // The refund is sent once in both rounds. What the answer decides is the posting: SH
        // becomes T and the stock rises when it is accepted, and neither changes when it is
        // refused.
        EXPECT_EQ(script.codes(), (QStringList{"2001", "2201", "2052"}));
        EXPECT_EQ(script.builtInputOf("2052"),
                  "<parm>C-77</parm><parm>123456</parm><parm>LS-1</parm><parm>E0</parm><parm>E0</parm><parm>V1.0</parm>");
        EXPECT_EQ(db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString(), refunds ? "T" : "F");
        EXPECT_DOUBLE_EQ(db::scalar(conn(), "select sum(KCSL) from KC_KCDTB where YPBM='Y1'").toDouble(), refunds ? 7 : 5);
        if (refunds) {
            EXPECT_TRUE(prompter.texts().contains("审核成功！")) << prompter.texts().join('|').toStdString();
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{"药店退费分解失败，原因 : 已超过退费期限!"});
        }
        // The text dialog's wait refers to this round's shown, so nothing may stay armed into the
        // next round.
        testkit::cancelPendingModals();
    }
}

INSTANTIATE_BOTH_KINDS(HgdTill);

}  // namespace
