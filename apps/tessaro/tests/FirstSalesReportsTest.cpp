// A new account set to its first sales reports: each report window opened from the back office's
// menu and run by its key. A new set has no sales: each shows the totals row alone; choosing the
// menu item again brings the open window forward instead of a second one.
#include "SalesWindows.h"
#include "XS002Form.h"
#include "XS101Form.h"
#include "XS102Form.h"
#include "XS103Form.h"
#include "XS104Form.h"
#include "XS107Form.h"
#include "XS108Form.h"
#include "XS111Form.h"
#include "XS105Form.h"
#include "XS106Form.h"
#include "XS109Form.h"
#include "XS110Form.h"
#include "XS112Form.h"
#include "XS114Form.h"

#include "NewSet.h"
#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"

#include <QDateEdit>
#include <QTest>

namespace {

using namespace sales;

class FirstSalesReportsTest : public newset::WalkTest {
protected:
    void TearDown() override
    {
        for (const char* c : {"TFormXS101", "TFormXS102", "TFormXS002", "TFormXS103", "TFormXS104", "TFormXS107", "TFormXS108", "TFormXS111"})
            WindowRegistry::Unregister(c);
        for (const char* c : {"TFormXS105", "TFormXS106", "TFormXS109", "TFormXS110", "TFormXS112", "TFormXS114"})
            WindowRegistry::Unregister(c);
        WalkTest::TearDown();
    }
    template <class W>
    void runFromMenu(TFormMain& main, const char* command, const char* labelField, const QString& label,
                     const QString& title)
    {
        prompter.clear();
        auto* w = newset::OpenFromMenu<W>(*dm, main, command);
        ASSERT_NE(w, nullptr) << command << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_EQ(w->table().count(), 0) << "no run at opening";
        w->DateTimePicker1->setFocus();
        QTest::keyClick(w->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        ASSERT_EQ(w->table().count(), 1) << command;
        EXPECT_TRUE(w->table().isTotalsRow(0));
        EXPECT_EQ(w->table().value(0, labelField).toString(), label) << command;
        EXPECT_EQ(newset::OpenFromMenu<W>(*dm, main, command), w);
    }
    // A report that shows its rows without a totals row: none on a new set.
    template <class W>
    void runEmptyFromMenu(TFormMain& main, const char* command, const QString& title)
    {
        prompter.clear();
        auto* w = newset::OpenFromMenu<W>(*dm, main, command);
        ASSERT_NE(w, nullptr) << command << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w->windowTitle(), title);
        w->DateTimePicker1->setFocus();
        QTest::keyClick(w->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(prompter.texts().isEmpty()) << command << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w->table().count(), 0) << command;
        EXPECT_EQ(newset::OpenFromMenu<W>(*dm, main, command), w);
    }
};

}  // namespace

TEST_P(FirstSalesReportsTest, EachReportRunsFromTheMenuOnANewSet)
{
    newset::LogInAdministrator(*dm);
    RegisterSalesWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    // The summary's default grouping is the day: "合计" in the code column.
    runFromMenu<TFormXS101>(main, "XS_KD_HZB", "BM", QStringLiteral("合计"), QStringLiteral("销售开单汇总表"));
    runFromMenu<TFormXS102>(main, "XS_KD_MXB", "YPMC", QStringLiteral("合  计"), QStringLiteral("销售开单明细表"));
    runFromMenu<TFormXS002>(main, "XS_DD_MXB", "YPMC", QStringLiteral("合  计"), QStringLiteral("销售订单明细表"));
    runFromMenu<TFormXS103>(main, "XS_CFMXB", "YPMC", QStringLiteral("合  计"), QStringLiteral("处方销售明细表"));
    runFromMenu<TFormXS107>(main, "XS_TC", "MC", QStringLiteral("合  计"), QStringLiteral("员工提成明细表"));
    runFromMenu<TFormXS108>(main, "XS_KD_RBB", "YYSD", QStringLiteral("合计"), QStringLiteral("销售开单日报表"));
    runFromMenu<TFormXS111>(main, "XS_BH_MXB", "YPMC", QStringLiteral("合  计"), QStringLiteral("销售补货明细表"));
    runFromMenu<TFormXS109>(main, "XS_SK_MXB", "MC", QStringLiteral("合计"), QStringLiteral("销售收款明细表"));
    runFromMenu<TFormXS110>(main, "XS_KLFXB", "XM", QStringLiteral("合计"), QStringLiteral("销售客流分析表"));
    runEmptyFromMenu<TFormXS105>(main, "XS_ZX", QStringLiteral("滞销药品明细表"));
    runEmptyFromMenu<TFormXS106>(main, "XS_LXB", QStringLiteral("药品销售流向表"));
    runEmptyFromMenu<TFormXS112>(main, "XS_KD_DP_FXB", QStringLiteral("单品销售分析表"));
    runEmptyFromMenu<TFormXS114>(main, "XS_KD_DP_HZB", QStringLiteral("单品销售汇总表"));
    // A new set has no supplier yet: the supplier analysis says so at its run.
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormXS104>(*dm, main, "XS_GHSXSFX");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("供货商销售分析表"));
    w->DateTimePicker1->setFocus();
    QTest::keyClick(w->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
    if (w->suppliers().count() == 0)
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请选择供货商！")});
    else
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstSalesReportsTest);
