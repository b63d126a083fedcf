// A new account set's first use of the 万达 reporting window: opened from its menu item and worked
// by keys (Enter from control to control, Space on the button) against the fake web service.
#include "RegionalInsurance.h"
#include "WondersDriverStandIn.h"
#include "WondersPeers.h"
#include "YB_Wonders_JxcForm.h"

#include "Modal.h"
#include "NewSet.h"
#include "app/MainForm.h"
#include "db/Db.h"
#include "net/Http.h"

#include <QAction>
#include <QJsonArray>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using newset::focusIn;

class WondersJxcWalk : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        newset::LogInAdministrator(*dm);
        net::Transport().timeoutMs = 1500;
        SystemSettings& s = dm->Settings;
        s.InsuranceVendor = QStringLiteral("万达");
        s.YB_UserId = QStringLiteral("330100123456");
        s.YB_Secret = QStringLiteral("token");
        s.YB_ServiceAddress = QStringLiteral("http://yb.wonders.test/yb");
        peers.answers.insert(QStringLiteral("DZ001"), wonderstest::vendorAnswer({}));
        RegisterRegionalInsurance();
        dm->StartInsuranceModule();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        if (dm) {
            dm->MainForm = nullptr;
            main.reset();
            dm->Settings.InsuranceVendor = QStringLiteral("无");
            dm->StartInsuranceModule();
        }
        DataModuleTest::TearDown();
    }

    wonderstest::DriverScript driver;
    wonderstest::DriverInPlace inPlace{driver};
    wonderstest::Peers peers;
    std::unique_ptr<TFormMain> main;
};

TEST_P(WondersJxcWalk, AWondersShopReconcilesItsDayFromTheMenu)
{
    // The day's settled till sale, as the checkout recorded it.
    db::exec(conn(),
             "insert into YB_JSXX (DJLX, DJID, HJ, JBTC, GRZF, Status, SettlementDate) "
             "values ('XSD', 'XS1', 31.5, 20, 8.5, '1', :at)",
             {{"at", QDateTime(dm->SessionDate, QTime(10, 15))}});
    ASSERT_TRUE(main->Item("YB_UploadJXC")->isVisible());
    ASSERT_TRUE(main->Item("YB_UploadJXC")->isEnabled());
    bool opened = false;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        opened = true;
        auto* w = qobject_cast<TFormYB_Wonders_Jxc*>(m);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(newset::raised(m));
        EXPECT_EQ(m->windowTitle(), "数据上报对账");
        // From the first date Enter goes on to the second, the presets and the first button; Tab
        // then on to 日终对账.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(focusIn(m), Qt::Key_Return);
        ASSERT_EQ(focusIn(m), w->BtPurchaseUpload);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(focusIn(m), Qt::Key_Tab);
        ASSERT_EQ(focusIn(m), w->Button1) << "Tab goes on to 日终对账";
        QTest::keyClick(focusIn(m), Qt::Key_Space);
        QTest::keyClick(focusIn(m), Qt::Key_Escape);
        EXPECT_FALSE(m->isVisible());
    });
    main->RunCommand("YB_UploadJXC");
    ASSERT_TRUE(opened);
    EXPECT_EQ(prompter.texts(), QStringList{"对账完成"});
    const QList<testkit::RecordedRequest> sent = peers.of("DZ001");
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = peers.bodyOf(sent[0])["transBody"].toObject();
    EXPECT_EQ(body["akc264"].toDouble(), 31.5);
    EXPECT_EQ(body["listsize"].toString(), "1");
    EXPECT_EQ(body["inputlist"].toArray().size(), 3);
    EXPECT_EQ(body["aae011"].toString(), dm->OperatorCode);
}

INSTANTIATE_BOTH_KINDS(WondersJxcWalk);

}  // namespace
