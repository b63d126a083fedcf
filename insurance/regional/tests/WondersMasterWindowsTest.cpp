// The master windows with the 万达 module running: the medicine window's "&7.医保备案(目录对照)"
// files the catalogue and the staff window's "医保备案" the review pharmacists, each ending with
// "备案结束".
#include "MedicineForm.h"
#include "Staff.h"
#include "WondersDriverStandIn.h"
#include "WondersPeers.h"

#include "WindowTest.h"

#include "db/Db.h"
#include "net/Http.h"
#include "session/InsuranceModules.h"

#include <QJsonArray>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class WondersMasterWindows : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        net::Transport().timeoutMs = 1500;
        dm->Settings.YB_UserId = QStringLiteral("330100123456");
        dm->Settings.YB_Secret = QStringLiteral("token");
        dm->Settings.YB_ServiceAddress = QStringLiteral("http://yb.wonders.test/yb");
        peers.answers.insert(QStringLiteral("ML008"), wonderstest::vendorAnswer({}));
        // The answer names staff member Y1 in acc501 and gives the code YS-001 in bkc320; the test
        // later finds that code in the staff table.
        peers.answers.insert(
            QStringLiteral("YS001"),
            wonderstest::vendorAnswer(
                {{"outputlist", QJsonArray{QJsonObject{{"baz700", "1"}, {"acc501", "Y1"}, {"bkc320", "YS-001"}}}}}));
        // The factory captures this fixture, so it must not stay registered once the fixture is
        // gone. The setting below has to carry the same name for the start to find it.
        InsuranceModules::Register(QStringLiteral("万达"), [this] { return std::make_unique<TFormYB_Wonders>(*dm); });
        dm->Settings.InsuranceVendor = QStringLiteral("万达");
        dm->StartInsuranceModule();
    }
    // The vendor is emptied and the module restarted while dm and the factory still exist; only
    // after the base has torn down is the factory removed. dm is tested first because it may be
    // null here.
    void TearDown() override
    {
        if (dm) {
            dm->Settings.InsuranceVendor.clear();
            dm->StartInsuranceModule();
        }
        WindowTest::TearDown();
        InsuranceModules::Unregister(QStringLiteral("万达"));
    }

    wonderstest::DriverScript driver;
    wonderstest::DriverInPlace inPlace{driver};
    wonderstest::Peers peers;
};

TEST_P(WondersMasterWindows, TheMedicineAndStaffWindowsFileThroughTheModule)
{
    db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES ('01', '西药', '*', 0, 'T')");
    // Both medicines have a YBBM, but only 01001 has a YJBM as well, so one of the two rows
    // reaches the request.
    db::exec(conn(), "INSERT INTO BM_YP (BM, LB, MC, QY_FLAG, CB_FLAG, YBBM, YJBM, LSJ) VALUES "
                     "('01001', '01', '阿司匹林', 'T', 'A', 'YB1', 'GJ1', 5), ('01002', '01', '布洛芬', 'T', 'A', 'YB2', '', 8)");
    {
        TFormZL_YP w(nullptr, *dm);
        select(w, "01");
        // The index counts from zero, so 6 is the button labelled 7.
        QPushButton* button = w.sideButtons[6];
        EXPECT_EQ(button->text(), "&7.医保备案(目录对照)");
        ASSERT_TRUE(button->isEnabled());
        button->click();
        const QList<testkit::RecordedRequest> sent = peers.of("ML008");
        ASSERT_EQ(sent.size(), 1) << prompter.texts().join('|').toStdString();
        const QJsonArray list = peers.bodyOf(sent[0])["transBody"].toObject()["inputlist"].toArray();
        ASSERT_EQ(list.size(), 1) << "only the medicine with both codes";
        EXPECT_EQ(list[0].toObject()["ake005"].toString(), "01001");
        EXPECT_EQ(prompter.texts(), QStringList{"备案结束"});
    }
    // Both windows end with the same text, so the first one must be cleared or it would be counted
    // with the second.
    prompter.clear();
    db::exec(conn(), "INSERT INTO BM_YG (BM, MC, GW, QY_FLAG) VALUES ('Y1', '王药师', '处方审核岗', 'T')");
    {
        TFormZL_YG w(nullptr, *dm);
        // isHidden() asks about the button's own flag, so it works although the test never shows
        // the window; isVisible() would also need a visible parent.
        ASSERT_FALSE(w.btYBBA->isHidden());
        w.btYBBA->click();
        ASSERT_EQ(peers.of("YS001").size(), 1) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(prompter.texts(), QStringList{"备案结束"});
        // The column has a Chinese name, so it is resolved against the table and written in the
        // connection's dialect. The row was inserted without a value there, so YS-001 can only
        // come from the answer.
        const QString column = db::Name::column(conn(), db::Name("BM_YG"), QStringLiteral("医护人员编码")).sql(conn().dialect());
        EXPECT_EQ(db::scalar(conn(), "select " + column + " from BM_YG where BM='Y1'").toString(), "YS-001");
    }
}

INSTANTIATE_BOTH_KINDS(WondersMasterWindows);

}  // namespace
