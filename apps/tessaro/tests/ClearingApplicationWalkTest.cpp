// A new account set's first clearing application from the back office's menu (医保对账), by keys:
// the day's settled sale (as the till stored it) totalled on the second page, whose group proposes
// the year, month and clearing type, then 结算申请 answered Yes is accepted by the platform's
// stand-in and listed among the applications.
#include "YB_CheckLedgerForm.h"
#include "YB_Nation.h"

#include "app/MainForm.h"
#include "session/InsuranceModules.h"
#include "ui/WindowRegistry.h"

#include "DataModuleTest.h"
#include "FakeNationPeer.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

class ClearingApplicationWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        SystemSettings& s = dm->Settings;
        s.InsuranceVendor = insurance::kNational;
        s.YB_UserId = QStringLiteral("H42010500001");
        s.YB_UserName = QStringLiteral("测试大药房");
        s.YB_CenterCode = QStringLiteral("420105");
        s.YB_District = QStringLiteral("浙江");
        s.YB_AppId = QStringLiteral("app1");
        s.YB_Secret = QStringLiteral("secret");
        s.YB_ServiceAddress = peer.address();
        s.YB_TradeType = QStringLiteral("旧");
        s.YB_UserType = QStringLiteral("0");
        // Registration precedes the start, as the module for the configured vendor has to be known
        // by then.
        RegisterNationalInsurance();
        dm->StartInsuranceModule();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        if (dm)
            dm->MainForm = nullptr;
        main.reset();
        // The module registry outlives the fixture, so the entry is taken out again for the next
        // test.
        InsuranceModules::Unregister(insurance::kNational);
        DataModuleTest::TearDown();
    }
    testkit::FakeNationPeer peer;
    std::unique_ptr<TFormMain> main;
};

}  // namespace

TEST_P(ClearingApplicationWalkTest, ANewSetAppliesForItsFirstClearingFromTheMenu)
{
    // Settled on the session date, with 40 + 18.5 = 58.5. PayType '41' is the value the page is
    // later expected to propose as clearing type, and the session date gives the proposed year and
    // month.
    db::exec(conn(),
             "insert into YB_JSXX (DJLX, DJID, OS, BMBM, Status, SettlementDate, PersonName, RegionCode, PayDept, "
             "PayType, InsuranceType, HJ, TCZF, GRZF) values ('XSD', 'XSD0001', 1, :dept, '1', :at, :name, '420105', "
             "'420105', '41', '310', 58.5, 40, 18.5)",
             {{"dept", QStringLiteral("01")}, {"at", QDateTime(dm->SessionDate, QTime(9, 30))}, {"name", QStringLiteral("王小明")}});
    // The reply is prepared before any window opens, because the application is sent while the key
    // press on the button is still being handled.
    peer.answer("3261", testkit::NationReply::output(QJsonObject{{"clr_appy_sn", "CLR-0001"}}));
    ASSERT_TRUE(main->Item("YB_CheckLedger")->isEnabled());
    prompter.clear();
    QString year, month, type;
    int listed = -1;
    QString number, ym;
    QStringList told;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormYB_CheckLedger*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(testkit::ActivateModal(w));
        // To the second page by its tab.
        w->PageControl1->tabBar()->setFocus();
        QTest::keyClick(w->PageControl1->tabBar(), Qt::Key_Right);
        ASSERT_EQ(w->PageControl1->currentWidget(), w->TabSheet2);
        // The query runs before the year, month and type are read, since the test wants the values
        // that stand there once the day's settlements have been totalled.
        w->BtnDzzCx->setFocus();
        QTest::keyClick(w->BtnDzzCx, Qt::Key_Space);
        year = w->edt_clr_year->text();
        month = w->cmb_clr_month->currentText();
        type = w->edt_clr_type->text();
        w->BtnApply1->setFocus();
        // The answer is queued before the key press: the confirmation question comes up inside the
        // click handler, so there is no later moment to answer it.
        prompter.answerYes();
        QTest::keyClick(w->BtnApply1, Qt::Key_Space);
        told = prompter.texts();
        listed = w->SQL_YB_JSSQ().count();
        // The cells are read only when a row exists; otherwise the empty strings stay and the
        // checks after the window closes report the failure.
        if (listed > 0) {
            number = w->SQL_YB_JSSQ().value(0, "clr_appy_sn").toString();
            ym = w->SQL_YB_JSSQ().value(0, "clr_ym").toString();
        }
        QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    });
    main->RunCommand("YB_CheckLedger");
    EXPECT_EQ(year, dm->SessionDate.toString("yyyy"));
    EXPECT_EQ(month, dm->SessionDate.toString("MM"));
    EXPECT_EQ(type, "41");
    // Exactly two messages, in this order: the question, then the success notice. An error message
    // from the platform would appear here as well.
    EXPECT_EQ(told, (QStringList{QStringLiteral("您确定要申请结算吗？"), QStringLiteral("结算申请成功")}));
    // The application must reach the platform once; a repeated request would pass unnoticed in the
    // list alone.
    ASSERT_EQ(peer.requestsFor("3261").size(), 1);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(number, "CLR-0001");
    EXPECT_EQ(ym, dm->SessionDate.toString("yyyyMM"));
    // Reads the table itself, so the application is shown to be stored and not merely displayed.
    EXPECT_EQ(db::scalar(conn(), "select status from YB_JSSQ").toString(), "1");
}

INSTANTIATE_BOTH_KINDS(ClearingApplicationWalkTest);
