// A new account set to its first stock-level alarm: opened from the back office's menu and summed
// by keys, below the minimum and above the maximum. A new set has no medicine with limits: both
// lists and the batch list under them are empty, and the title follows the limit chosen.
#include "Kc003Form.h"
#include "ReportWindows.h"

#include "NewSet.h"
#include "app/MainForm.h"
#include "ui/DataGrid.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTest>

namespace {

class FirstLevelAlarmTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstLevelAlarmTest, ANewSetListsNoMedicineOutsideEitherLimit)
{
    newset::LogInAdministrator(*dm);
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("KC_KCBJ")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormKc003>(*dm, main, "KC_KCBJ");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(w->RB1->isChecked());
    EXPECT_EQ(w->DBLookupComboboxEh_BM->currentData().toString(), QStringLiteral("%"));
    const auto summed = [&](const char* step) {
        QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(prompter.texts().isEmpty()) << step << ": " << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w->frame->table().count(), 0) << step;
        EXPECT_EQ(w->SQL_MX.count(), 0) << step;
    };

    w->RB1->setFocus();
    summed("lower");
    EXPECT_EQ(w->ReportTitle, QStringLiteral("药品库存下限报警表"));

    // 上限报警 by the keyboard.
    w->RB2->setFocus();
    QTest::keyClick(w->RB2, Qt::Key_Space);
    ASSERT_TRUE(w->RB2->isChecked());
    summed("upper");
    EXPECT_EQ(w->ReportTitle, QStringLiteral("药品库存上限报警表"));
}

INSTANTIATE_BOTH_KINDS(FirstLevelAlarmTest);
