// A new account set to its first purchase reports: each report window opened from the back
// office's menu and run by its key. A new set has no documents: the summaries and details show
// the totals row alone, the price analysis no line and no stock; choosing the menu item again
// brings the open window forward instead of a second one.
#include "CG103Form.h"
#include "PurchaseReportForms.h"
#include "PurchasingWindows.h"

#include "NewSet.h"
#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace purchasing;

class FirstPurchaseReportsTest : public newset::WalkTest {
protected:
    void TearDown() override
    {
        for (const char* c : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_THD", "TFormCG_CJD", "TFormCG_YSD",
                              "TFormQC_KCD"}) {
            WindowRegistry::Unregister(c);
            WindowRegistry::UnregisterBillOpener(c);
            WindowRegistry::UnregisterReviewWindow(c);
        }
        for (const char* c : {"TFormCG001", "TFormCG002", "TFormCG101", "TFormCG102", "TFormCG103"})
            WindowRegistry::Unregister(c);
        WalkTest::TearDown();
    }
    // Opens the report from its menu item, runs it by Alt+H from the first box: the rows.
    template <class W>
    int runFromMenu(TFormMain& main, const char* command, const QString& label, const QString& title)
    {
        prompter.clear();
        auto* w = newset::OpenFromMenu<W>(*dm, main, command);
        EXPECT_NE(w, nullptr) << command << prompter.texts().join("|").toStdString();
        if (!w)
            return -1;
        EXPECT_EQ(w->windowTitle(), title);
        w->DateTimePicker1->setFocus();
        QTest::keyClick(w->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        const int rows = w->table().count();
        if (rows == 1) {
            EXPECT_TRUE(w->table().isTotalsRow(0));
            bool labelled = false;
            for (const char* f : {"BM", "MC", "YPMC"})
                labelled = labelled || w->table().value(0, f).toString() == label;
            EXPECT_TRUE(labelled) << command;
        }
        // Again from the menu: the same window.
        EXPECT_EQ(newset::OpenFromMenu<W>(*dm, main, command), w);
        return rows;
    }
};

}  // namespace

TEST_P(FirstPurchaseReportsTest, EachReportRunsFromTheMenuOnANewSet)
{
    newset::LogInAdministrator(*dm);
    RegisterPurchasingWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    EXPECT_EQ(runFromMenu<TFormCG001>(main, "CG_DD_HZB", QStringLiteral("合计"), QStringLiteral("采购订单汇总表")), 1);
    EXPECT_EQ(runFromMenu<TFormCG002>(main, "CG_DD_MXB", QStringLiteral("合  计"), QStringLiteral("采购订单明细表")), 1);
    EXPECT_EQ(runFromMenu<TFormCG101>(main, "CG_KD_HZB", QStringLiteral("合计"), QStringLiteral("采购开单汇总表")), 1);
    EXPECT_EQ(runFromMenu<TFormCG102>(main, "CG_KD_MXB", QStringLiteral("合  计"), QStringLiteral("采购开单明细表")), 1);

    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormCG103>(*dm, main, "CG_JJFX");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(dm->SessionDate.year(), 1, 1));
    w->Edit_FilterContent->setFocus();
    QTest::keyClicks(w->Edit_FilterContent, "zz");
    QTest::keyClick(w->Edit_FilterContent, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(w->analysed());
    EXPECT_EQ(w->table().count(), 0);
    EXPECT_TRUE(w->stockFooter().isEmpty());
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstPurchaseReportsTest);
