// A new account set's first use of the 银海 and 东软(重庆) report windows: each opened from its menu
// item and worked by keys (Alt+H, Alt+C) against the vendor's stand-in, with only what a user types.
#include "NeuSoftStandIn.h"
#include "RegionalInsurance.h"
#include "YB_NeuSoftReportForms.h"
#include "YB_YinhaiReportForms.h"
#include "YinhaiStandIn.h"

#include "ChildTabs.h"
#include "NewSet.h"
#include "app/MainForm.h"
#include "db/Db.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RegionalReportsWalk : public newset::WalkTest {
protected:
    void open(const QString& vendor)
    {
        newset::LogInAdministrator(*dm);
        dm->Settings.InsuranceVendor = vendor;
        RegisterRegionalInsurance();
        dm->StartInsuranceModule();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        tabs.reset();
        if (dm) {
            dm->MainForm = nullptr;
            main.reset();
            dm->Settings.InsuranceVendor = QStringLiteral("无");
            dm->StartInsuranceModule();
        }
        DataModuleTest::TearDown();
    }
    static void alt(QWidget* window, Qt::Key key) { QTest::keyClick(newset::focusIn(window), key, Qt::AltModifier); }

    std::unique_ptr<testkit::ChildTabs> tabs;
    std::unique_ptr<TFormMain> main;
};

TEST_P(RegionalReportsWalk, AYinhaiShopReadsItsSettlementSummary)
{
    yinhaitest::Script script;
    yinhaitest::InPlace inPlace(script);
    open(QStringLiteral("银海"));
    tabs = std::make_unique<testkit::ChildTabs>(*dm);
    QFile f(QDir(dm->ProgramFolder).filePath("Q99A.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(regional::ToGbk(QStringLiteral("1\t职工 医保\t2\t88.5\t8.5\t60\t20\t0\n")));
    f.close();
    ASSERT_TRUE(main->Item("YB_Yinhai_Summary")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormYB_Yinhai_Report>(*dm, *main, "YB_Yinhai_Summary");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    alt(w->window(), Qt::Key_H);
    ASSERT_EQ(w->rows().count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->rows().value(0, "XZLX").toString(), QStringLiteral("职工 医保"));
    EXPECT_EQ(newset::OpenFromMenu<TFormYB_Yinhai_Report>(*dm, *main, "YB_Yinhai_Summary"), w) << "one instance";
}

TEST_P(RegionalReportsWalk, ANeuSoftShopListsAndReversesASettlement)
{
    neusofttest::Script script;
    neusofttest::InPlace inPlace(script);
    open(QStringLiteral("东软(重庆)"));
    tabs = std::make_unique<testkit::ChildTabs>(*dm);
    db::exec(conn(),
             "insert into YB_JSXX (DJLX, DJID, VisitNumber, PersonNumber, Status, SettlementNumber, HJ, SettlementDate) "
             "values ('XSD', 'S1', 'MZ1', 'C1', '1', 'MZ1', 88.5, :at)",
             {{"at", QDateTime(dm->SessionDate.isValid() ? dm->SessionDate : QDate::currentDate(), QTime(9, 0))}});
    ASSERT_TRUE(main->Item("YB_NeuSoft_Detail")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormYB_NeuSoft_Detail>(*dm, *main, "YB_NeuSoft_Detail");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    alt(w->window(), Qt::Key_H);
    ASSERT_EQ(w->rows().count(), 1);
    prompter.answerYes();
    alt(w->window(), Qt::Key_C);
    ASSERT_FALSE(script.inputs().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(script.inputs().last(), "99|MZ1|1||0|1");
    EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX where DJID='S1'").toString(), "2");
}

INSTANTIATE_BOTH_KINDS(RegionalReportsWalk);

}  // namespace
