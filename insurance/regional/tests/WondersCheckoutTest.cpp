// The 万达 module at the till on both kinds, over the fake peers and the driver stand-in: a
// checkout settles (the fund's share on the insurance line) and an abandoned sale is refunded once;
// a settlement whose answer is lost stays pending, refuses a second payment and is listed for
// reconciliation; a return's refund is posted only when the centre refunded.
#include "AssignJE2Form.h"
#include "CheckoutInsurance.h"
#include "CheckoutMethods.h"
#include "PendingInsurance.h"
#include "TillReturnRefund.h"
#include "WondersDriverStandIn.h"
#include "WondersPeers.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "ui/DataGrid.h"
#include "ui/ShowMessageForm.h"
#include "InsuranceJournal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "net/Http.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

using settlement::CheckoutInsurance;
using settlement::CheckoutPayment;
using wonderstest::vendorAnswer;

namespace {

// The objects depend on each other in layers: the insurance works on the payment, the payment on
// the row sets, and the insurance also on the module, which itself refers to dm. open() builds
// them in that order and TearDown() takes them apart from the top.
class WondersCheckout : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // Shorter than the 3000 ms given to the replies that are meant to be lost, so the client
        // stops waiting before they arrive.
        net::Transport().timeoutMs = 1500;
        dm->Settings.InsuranceVendor = QStringLiteral("万达");
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->Settings.YB_UserId = QStringLiteral("330100123456");
        dm->Settings.YB_Secret = QStringLiteral("token");
        dm->Settings.YB_Password = QStringLiteral("654321");
        dm->Settings.YB_ServiceAddress = QStringLiteral("http://yb.wonders.test/webService/yb");
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("SmartServiceAddress"),
                                    QStringLiteral("http://smart.wonders.test/smart"));
        dm->InsuredPerson = {};
        peers.smartWrapped = true;
        // The name 李四 given here is the one the pending list later shows for the sale, and the
        // balance starts at 50.
        peers.answers.insert("XX001", vendorAnswer({{"aac999", "C-77"}, {"aac002", "P001"}, {"aac003", "李四"}, {"aae240", 50}}));
        // The shares make up the sale's total: fund 20, account 8.5 and cash 3 are 31.5. The
        // balance fits too, 50 - 8.5 = 41.5.
        peers.answers.insert("YD001", vendorAnswer({{"akb068", 20}, {"akb066", 8.5}, {"akb067", 3}, {"aae240", 41.5}}));
        // baz700 decides how a refund ends: 1 is refunded, while the return test uses 2 for a
        // settlement the centre does not hold and 0 for a refusal.
        peers.answers.insert("JY002", vendorAnswer({{"baz700", "1"}}));
        module = std::make_unique<TFormYB_Wonders>(*dm);

        db::Connection& c = conn();
        InsertCheckoutMethods(c);
        // The total agrees with the one sale line below, 3 at 10.5 = 31.5, and ID_CFD ties the
        // sale to the prescription CF1.
        db::exec(c, "insert into XSD_ZB (ID, YJS, SH, BMBM, ID_CFD) values ('S1', 31.5, 'F', 'D01', 'CF1')");
        db::exec(c, "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, DJ, SL, HJ) values ('S1', 1, 1, 'P1', '甲药', 10.5, 3, 31.5)");
        db::exec(c, "insert into BM_YP (BM, MC, YBBM, YJBM) values ('P1', 'x', 'YB001', 'GJ001')");
        db::exec(c, "insert into CFD_ZB (ID, CFYS, SFYS) values ('CF1', '李医生', '王药师')");
        // The column's name is Chinese, so it is written in the form of the connected database's
        // dialect instead of being put into the statement as it stands.
        const QString staff = db::Name::column(c, db::Name("BM_YG"), QStringLiteral("医护人员编码")).sql(c.dialect());
        db::exec(c, "insert into BM_YG (BM, MC, " + staff + ") values ('Y77', '王药师', 'YS-77')");
    }
    void TearDown() override
    {
        // Users go before what they use: the insurance points to the payment, the sale lines and
        // the module, and the payment refers to the row sets. All of them must be gone before the
        // base class tears down the connection and dm they were built on.
        insurance.reset();
        payment.reset();
        header.reset();
        lines.reset();
        saleLines.reset();
        methods.reset();
        record.reset();
        module.reset();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    void open()
    {
        // A test may open the checkout a second time. Assigning a new row set destroys the old
        // one, so the objects that refer to the old sets are dropped first.
        insurance.reset();
        payment.reset();
        db::Connection& c = conn();
        header = std::make_unique<RowSet>(c);
        header->Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
        lines = std::make_unique<RowSet>(c);
        lines->Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
        methods = std::make_unique<RowSet>(c);
        methods->Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
        saleLines = std::make_unique<RowSet>(c);
        saleLines->Open("select * from XSD_MX where ID = :id", {{"id", "S1"}}, db::Name("XSD_MX"));
        record = std::make_unique<RowSet>(c);
        record->Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}},
                     db::Name("YB_JSXX"));
        // The payment gets the row sets by reference and the record as a plain pointer, so the
        // fixture has to keep them all alive for as long as the payment.
        payment = std::make_unique<CheckoutPayment>(&owner, *header, *lines, *methods, record.get(),
                                                    settlement::CheckoutSettings{true, "01", 100});
        payment->Open();
        settlement::CheckoutInsuranceContext context;
        context.vendor = QStringLiteral("万达");
        // A plain pointer: the fixture keeps the module, and the insurance only uses it.
        context.module = module.get();
        context.person = &dm->InsuredPerson;
        context.configured = [] { return true; };
        context.readCard = [this] {
            QString member, card;
            return module->ReadCard(&owner, member, card, 2);
        };
        insurance = std::make_unique<CheckoutInsurance>(&owner, *payment, saleLines.get(), nullptr, context);
    }
    QString insuredLine() const
    {
        for (int r = 0; r < lines->count(); ++r)
            if (lines->value(r, "BM").toString() == "04")
                return lines->value(r, "SK").isNull() ? "-" : QString::number(lines->value(r, "SK").toDouble());
        return "none";
    }
    QString stored(const char* column)
    {
        // Asks the database, not the open record, so it shows what would be left after the till is
        // closed. A row that does not exist reads as empty text.
        return db::scalar(conn(), QStringLiteral("select %1 from YB_JSXX where DJLX='XSD' and DJID='S1'").arg(column)).toString();
    }

    // The script is declared before the object that puts it in place, since that object is built
    // on a reference to it.
    wonderstest::DriverScript driver;
    wonderstest::DriverInPlace inPlace{driver};
    wonderstest::Peers peers;
    QWidget owner;
    std::unique_ptr<TFormYB_Wonders> module;
    std::unique_ptr<RowSet> header, lines, saleLines, methods, record;
    std::unique_ptr<CheckoutPayment> payment;
    std::unique_ptr<CheckoutInsurance> insurance;
};

TEST_P(WondersCheckout, ASettledSaleAbandonedIsRefundedOnce)
{
    open();
    ASSERT_TRUE(insurance->Pay()) << prompter.texts().join('|').toStdString();
    // No person is known at first, so the card is read before the reminder, the audit and the
    // settlement.
    EXPECT_EQ(peers.sequence(), (QStringList{"XX001", "remind", "audit", "YD001"}));
    EXPECT_EQ(insuredLine(), "28.5") << "the fund's 20 and the account's 8.5";
    EXPECT_DOUBLE_EQ(record->value(0, "TCZF").toDouble(), 20);
    EXPECT_DOUBLE_EQ(record->value(0, "JBTC").toDouble(), 20);
    EXPECT_DOUBLE_EQ(record->value(0, "HJ").toDouble(), 31.5) << "the total the day's reconciliation nets";
    EXPECT_EQ(stored("Status"), "0");
    EXPECT_TRUE(insurance->settledAtVendor());

    // Abandoned twice on purpose: the second call must find the sale already refunded and send
    // nothing.
    insurance->Abandon();
    insurance->Abandon();
    EXPECT_EQ(peers.of("JY002").size(), 1) << "refunded once";
    // The refund names the settlement by the configured user ID followed by the sale's ID:
    // 330100123456 + S1.
    EXPECT_EQ(peers.bodyOf(peers.of("JY002").value(0))["transBody"].toObject()["akc190"].toString(), "330100123456S1");
    EXPECT_EQ(stored("Status"), "2");
    EXPECT_FALSE(insurance->settledAtVendor());
}

TEST_P(WondersCheckout, ALostSettlementAnswerStaysPendingAndIsNeverSettledTwice)
{
    // The reply is due after 3000 ms, past the 1500 ms timeout, so the request reaches the peer
    // but its answer does not reach the module.
    peers.raw.insert("YD001", testkit::ScriptedReply(200, "{}", 3000));
    open();
    prompter.clear();
    EXPECT_FALSE(insurance->Pay());
    ASSERT_EQ(prompter.count(), 1) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(prompter.last().text.startsWith("医保结算结果未知，请核对后再结算！")) << prompter.last().text.toStdString();
    EXPECT_EQ(stored("Status"), "0") << "the journal row stays pending";
    EXPECT_EQ(insuredLine(), "-") << "nothing is paid";

    // The peer would now answer at once, so the refusal that follows can come only from the
    // checkout and not from another lost answer.
    peers.raw.clear();
    prompter.clear();
    EXPECT_FALSE(insurance->Pay());
    EXPECT_EQ(prompter.texts(), QStringList{"医保结算结果未知，请核对后再结算！"});
    // Counts requests received, the lost one included: 1 means the second Pay() stopped before
    // asking the centre.
    EXPECT_EQ(peers.of("YD001").size(), 1) << "no second settlement";
    insurance->Abandon();
    EXPECT_TRUE(peers.of("JY002").isEmpty()) << "an unknown settlement is undone by reconciliation, not blindly";

    // Any other unreconciled rows are passed over; it is enough that this sale is among them.
    bool listed = false;
    for (const QVariantMap& m : documents::InsuranceJournal::Unreconciled(conn()))
        listed = listed || (m.value("DJLX").toString() == "XSD" && m.value("DJID").toString() == "S1");
    EXPECT_TRUE(listed) << "listed for reconciliation";

    // The till's start lists it for the cashier to reconcile.
    InsuranceModules::Register(QStringLiteral("万达"), [this] { return std::make_unique<TFormYB_Wonders>(*dm); });
    // Starts a second module, owned by dm and built by the factory just registered. The fixture's
    // own module is not the one used for the pending list.
    dm->StartInsuranceModule();
    prompter.clear();
    prompter.answerNo();  // kept: only reconciliation can tell what happened
    EXPECT_TRUE(TellPendingInsurance(&owner, *dm));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains("销售单[S1]") && prompter.last().text.contains("参保人[李四]"))
        << prompter.last().text.toStdString();
    EXPECT_TRUE(peers.of("JY002").isEmpty());
    // The registration is not tied to the fixture, and its factory captures this test's object, so
    // it must be taken out before the object goes.
    InsuranceModules::Unregister(QStringLiteral("万达"));

    // The checkout opened again over the stored row refuses as well.
    open();
    prompter.clear();
    // The objects are new and remember nothing of the first try. The refusal therefore rests on
    // the stored row, and its message differs from the one given for the unknown result.
    EXPECT_FALSE(insurance->Pay());
    EXPECT_EQ(prompter.texts(), QStringList{"已在医保结算，不能重复结算！"});
}

TEST_P(WondersCheckout, AReturnIsPostedOnlyWhenTheCentreRefunded)
{
    // Each case is one answer of the centre and what must follow from it: whether the return may
    // go on, what the cashier is told, and the refund's state in XSD_WBJL, where empty means none
    // is left.
    struct Case {
        const char* name;
        std::optional<testkit::ScriptedReply> reply;
        QString baz700;
        bool go;
        QStringList messages;
        const char* leg;  // XSD_WBJL state after it
    };
    const Case cases[] = {
        {"refunded", {}, "1", true, {}, "1"},
        {"not held", {}, "2", false, {"医保中心不存在结算数据无需冲正!"}, ""},
        {"refused", {}, "0", false, {"退费失败!"}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ID for each case, T1 to T3, keeps the refund state stored for one return from
        // deciding the next.
        const QString id = QStringLiteral("T%1").arg(++n);
        db::exec(conn(), "insert into XTD_ZB (ID, SH) values (:id, 'F')", {{"id", id}});
        peers.answers.insert("JY002", vendorAnswer({{"baz700", c.baz700}}));
        prompter.clear();
        till::TillReturnRefund refund(conn(), id, QStringLiteral("万达"),
                                      {{"DJLX", "XTD"}, {"DJID", id}, {"SettlementNumber", "JS-1"}, {"TCZF", 20}});
        // The refund object decides whether the vendor is asked at all and keeps the state; the
        // callback only passes its record on to the module. That split lets the later part show a
        // call being held back.
        const bool go = refund.refund([&](const QVariantMap& record, SettlementOutcome& out) {
            return module->Refund(&owner, record, QStringLiteral("S1"), out);
        });
        EXPECT_EQ(go, c.go);
        EXPECT_EQ(prompter.texts(), c.messages);
        EXPECT_EQ(db::scalar(conn(), "select ZT from XSD_WBJL where DJID=:id and LX='TF'", {{"id", id}}).toString(),
                  QString::fromUtf8(c.leg));
        EXPECT_EQ(db::scalar(conn(), "select SH from XTD_ZB where ID=:id", {{"id", id}}).toString(), "F") << "not posted here";
    }
    // One request for each of the three cases, the refused ones included.
    EXPECT_EQ(peers.of("JY002").size(), 3);

    // A lost refund answer is no refusal: the return stays asked and is not sent again.
    db::exec(conn(), "insert into XTD_ZB (ID, SH) values ('T9', 'F')");
    // Delayed past the timeout like the lost settlement above.
    peers.raw.insert("JY002", testkit::ScriptedReply(200, "{}", 3000));
    till::TillReturnRefund lost(conn(), "T9", QStringLiteral("万达"), {{"DJLX", "XTD"}, {"DJID", "T9"}});
    const auto call = [&](const QVariantMap& record, SettlementOutcome& out) {
        return module->Refund(&owner, record, QStringLiteral("S1"), out);
    };
    // An exception instead of false, so the caller can tell an unknown result from a refusal.
    EXPECT_THROW(lost.refund(call), insurance::LostAnswer);
    peers.raw.clear();
    // Starts at Go, so finding Changed afterwards proves that refund() set it.
    till::TillReturnRefund::Start start = till::TillReturnRefund::Start::Go;
    // A new object for the same return: what holds it back is the state stored for T9, not
    // anything the first object remembers.
    till::TillReturnRefund again(conn(), "T9", QStringLiteral("万达"), {{"DJLX", "XTD"}, {"DJID", "T9"}});
    EXPECT_FALSE(again.refund(call, &start));
    EXPECT_EQ(start, till::TillReturnRefund::Start::Changed);
    // Three from the cases and one for the lost refund; the repeated one added none.
    EXPECT_EQ(peers.of("JY002").size(), 4);
}

// The till's payment dialog as the cashier walks it: F4 reads the card, the audit's notices are
// shown and closed, the sale is settled (fund and account on the insurance line, the cash share on
// cash), and Esc gives the sale up, which refunds it once.
TEST_P(WondersCheckout, F4AtTheTillSettlesAfterTheAuditNoticesAndEscRefunds)
{
    // Here the dialog uses the module dm starts, so it has to be registered under the vendor's
    // name first, and it is unregistered at the end because the factory captures this test's
    // object.
    InsuranceModules::Register(QStringLiteral("万达"), [this] { return std::make_unique<TFormYB_Wonders>(*dm); });
    dm->StartInsuranceModule();
    ASSERT_NE(dynamic_cast<TFormYB_Wonders*>(dm->Insurance()), nullptr);
    db::exec(conn(), "update XSD_ZB set JSFSBM='09' where ID='S1'");
    // is_open_window at "1" is what has the notice shown, and each result is expected as its
    // description with the rule in brackets: 超量开药(限量规则).
    peers.smart.insert("audit", {{"success", "T"},
                                 {"is_open_window", "1"},
                                 {"result", QJsonArray{QJsonObject{{"ex_desc", "超量开药"}, {"rule_name", "限量规则"}}}}});
    db::Connection& c = conn();
    RowSet sale(c), settlementLines(c), saleLines(c), methodRows(c), options(c), insuranceRow(c);
    sale.Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
    settlementLines.Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
    saleLines.Open("select * from XSD_MX where ID = :id", {{"id", "S1"}}, db::Name("XSD_MX"));
    methodRows.Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
    options.Open("select * from GG_XTBL", {}, db::Name("GG_XTBL"));
    insuranceRow.Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}},
                      db::Name("YB_JSXX"));
    // The dialog refers to the row sets declared above, so it is reset before they go out of
    // scope.
    auto w = std::make_unique<TFormAssignJE2>(nullptr, sale, &saleLines, settlementLines, nullptr, &insuranceRow,
                                              methodRows, &options, settlement::CheckoutSettings{false, "01", 100});
    w->show();
    QCoreApplication::processEvents();

    QString notices;
    // Set before the key is pressed: the notice is modal and opens while F4 is still being
    // handled, and the settlement goes on only after it is closed.
    testkit::onNextModal([&](QWidget* m) {
        auto* f = qobject_cast<TFormShowMessage*>(m);
        ASSERT_NE(f, nullptr);
        notices = f->RichEdit1->toPlainText();
        f->btOK->click();
    });
    // F4 is sent to the confirm button and not to the grid, so the key has to work wherever the
    // focus is in the dialog.
    w->btOK->setFocus();
    QTest::keyClick(w->btOK, Qt::Key_F4);
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices.contains("超量开药(限量规则)")) << notices.toStdString();
    EXPECT_EQ(peers.sequence(), (QStringList{"XX001", "remind", "audit", "YD001"}));
    QStringList paid;
    for (int r = 0; r < settlementLines.count(); ++r)
        if (!settlementLines.value(r, "SK").isNull() && settlementLines.value(r, "SK").toDouble() != 0)
            paid << settlementLines.value(r, "BM").toString() + "=" + QString::number(settlementLines.value(r, "SK").toDouble());
    EXPECT_EQ(paid, (QStringList{"01=3", "04=28.5"})) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(stored("Status"), "0");

    // Giving up after settling must send exactly one refund and move the journal row from 0 to 2.
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(peers.of("JY002").size(), 1);
    EXPECT_EQ(stored("Status"), "2");
    w.reset();
    InsuranceModules::Unregister(QStringLiteral("万达"));
}

INSTANTIATE_BOTH_KINDS(WondersCheckout);

}  // namespace
