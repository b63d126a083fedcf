// A new account set's first use of the 万达 reporting window against the fake web service: the day's
// till sale settled by the cashier's keys (the card key, F4 in the payment dialog, F1), then the
// window opened from its menu item and worked by keys (Enter from control to control, Space on
// 日终对账), the day's net in the request being the sale's.
#include "RegionalInsurance.h"
#include "XS_XSD_POSForm.h"
#include "WondersDriverStandIn.h"
#include "WondersPeers.h"
#include "YB_Wonders_JxcForm.h"

#include "AssignJE2Form.h"
#include "Modal.h"
#include "NewSet.h"
#include "app/MainForm.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "lists/Pickers.h"
#include "net/Http.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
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
        s.YB_Password = QStringLiteral("654321");
        dm->IniDefault->WriteString(QStringLiteral("YB"), QStringLiteral("SmartServiceAddress"),
                                    QStringLiteral("http://smart.wonders.test/smart"));
        peers.answers.insert(QStringLiteral("XX001"), wonderstest::vendorAnswer({{"aac999", "C-77"}, {"aac002", "P001"},
                                                                                 {"aac003", "李四"}, {"aae240", 50}}));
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

// The cashier's day: a sale made from the reviewed prescription, the card key (F12), F9, F4 in the
// payment dialog settles at the centre and F1 saves; then 日终对账 from the menu reconciles it.
TEST_P(WondersJxcWalk, ATillSaleSettledByTheCashierIsReconciledFromTheMenu)
{
    dm->SessionDate = QDate::currentDate();  // the settlement is stamped with the clock's day
    dm->OperatorDept = QStringLiteral("S1");
    dm->Settings.DEFAULT_KH = QStringLiteral("K1");
    dm->Settings.JSFS = QStringLiteral("1");  // the new set's cash
    db::Connection& c = conn();
    const auto sql = [&](const QString& statement) { db::exec(c, statement); };
    sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
    sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
    sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, YINFYE, LJXF, LJJF, SYJF, DXJF) values "
        "('K1', '甲客户', 4, 'T', 'S1', 0, 0, 0, 0, 0)");
    // The shop's insurance payment method, as entered in the methods' code table.
    if (db::scalar(c, "select count(*) from BM_JSFS where LX=3 and QY_FLAG='T'").toInt() == 0)
        sql("insert into BM_JSFS (BM, MC, LX, KMBM, QY_FLAG) values ('90', '医保卡', 3, '1122', 'T')");
    sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, LB, JLDW, YBBM, YJBM) "
        "values ('Y1', '阿莫西林', 'AMXL', 'T', 15, 4, 0, 10, 'A', 'T', 'T', 'F', '01', '盒', 'YB001', 'GJ001')");
    sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ) values "
        "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 5, 5, 0, 20, 4)");
    const QString staff = db::Name::column(c, db::Name("BM_YG"), QStringLiteral("医护人员编码")).sql(c.dialect());
    sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW, " + staff + ") values ('Y77', '王药师', 'T', 'S1', '处方审核岗', 'YS-77')");
    sql("insert into CFD_ZB (ID, RQ, BMBM, SH, XM, CFYS, SFYS) values ('CF1', '2026-01-01 09:00:00', 'S1', 'T', '李四', '李医生', '王药师')");
    sql("insert into CFD_MX (ID, XH, NB, YPBM, YPMC, JLDW, ZL) values ('CF1', 1, 1, 'Y1', '阿莫西林', '盒', 2)");

    settlement::RegisterCheckoutPayment();  // the real payment dialog
    const auto unregister = qScopeGuard([] { Pickers::Unregister(QStringLiteral("TFormAssignJE2")); });
    report::CurrentPrinter().outputFile = folder.path() + "/receipt.pdf";
    const auto printer = qScopeGuard([] { report::CurrentPrinter() = report::PrinterChoice(); });

    std::unique_ptr<TFormXS_XSD_POS> till(TFormXS_XSD_POS::CreateForPrescription(nullptr, *dm, QStringLiteral("CF1")));
    till::TTillSaleFrame& f = till->sale();
    const QString id = f.document().currentId();
    ASSERT_FALSE(id.isEmpty()) << prompter.texts().join('|').toStdString();
    ASSERT_EQ(f.document().lines().count(), 1) << prompter.texts().join('|').toStdString();

    // The centre answers the fund's and the account's shares and the rest as the buyer's own.
    double total = 0;
    for (int r = 0; r < f.document().lines().count(); ++r)
        total += f.document().lines().value(r, "HJ").toDouble();
    peers.answers.insert(QStringLiteral("YD001"), wonderstest::vendorAnswer({{"akb068", 20}, {"akb066", 8.5},
                                                                             {"akb067", total - 28.5}, {"aae240", 41.5}}));

    prompter.clear();
    f.grid().view()->setFocus();
    QTest::keyClick(f.grid().view(), Qt::Key_F12);
    EXPECT_EQ(dm->InsuredPerson.PersonName, "李四") << prompter.texts().join('|').toStdString();

    bool shown = false;
    testkit::onNextModal([&](QWidget* d) {
        auto* pay = qobject_cast<TFormAssignJE2*>(d);
        if (!pay) {
            ADD_FAILURE() << "not the payment dialog: " << d->windowTitle().toStdString();
            return;
        }
        shown = true;
        QTableView* grid = pay->DBGridEh1->view();
        QTest::keyClick(grid, Qt::Key_F4);
        QTest::keyClick(grid, Qt::Key_F1);
        if (d->isVisible())
            QTest::keyClick(grid, Qt::Key_Escape);
    });
    QTest::keyClick(f.grid().view(), Qt::Key_F9);
    ASSERT_TRUE(shown) << prompter.texts().join('|').toStdString();
    ASSERT_EQ(db::scalar(c, "select SH from XSD_ZB where ID=:id", {{"id", id}}).toString(), "T")
        << prompter.texts().join('|').toStdString() << " / " << peers.sequence().join(',').toStdString();
    ASSERT_EQ(peers.of("YD001").size(), 1);
    const double amount = db::scalar(c, "select sum(HJ) from XSD_MX where ID=:id", {{"id", id}}).toDouble();
    ASSERT_GT(amount, 0);
    till->reject();
    till.reset();

    ASSERT_TRUE(main->Item("YB_UploadJXC")->isVisible());
    ASSERT_TRUE(main->Item("YB_UploadJXC")->isEnabled());
    prompter.clear();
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
    EXPECT_EQ(body["akc264"].toDouble(), amount) << "the day's net is the sale's amount";
    EXPECT_EQ(body["listsize"].toString(), "1");
    const QJsonArray funds = body["inputlist"].toArray();
    ASSERT_EQ(funds.size(), 3);
    EXPECT_EQ(funds[0].toObject()["aae019"].toDouble(), 20) << "the fund's share the centre answered";
    EXPECT_EQ(body["aae011"].toString(), dm->OperatorCode);
}

INSTANTIATE_BOTH_KINDS(WondersJxcWalk);

}  // namespace
