// A new account set to its first near-expiry alarm: opened from the back office's menu and summed
// by keys, with each medicine's own days, with a typed number of days and for the expired batches.
// A new set holds no stock: every view is empty, and the title follows the view chosen.
#include "Kc002Form.h"
#include "ReportWindows.h"

#include "NewSet.h"
#include "app/MainForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

class FirstExpiryAlarmTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstExpiryAlarmTest, ANewSetListsNoBatchInEitherView)
{
    newset::LogInAdministrator(*dm);
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("KC_XQBJ")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormKc002>(*dm, main, "KC_XQBJ");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("药品近效期报警表"));
    EXPECT_TRUE(w->rb1->isChecked());
    EXPECT_EQ(w->DBLookupComboboxEh_BM->currentData().toString(), QStringLiteral("%"));
    const auto summed = [&](const char* step) {
        QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(prompter.texts().isEmpty()) << step << ": " << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w->frame->table().count(), 0) << step;
    };

    // Each medicine's own warning days.
    w->Edit_Day->setFocus();
    summed("own days");
    EXPECT_EQ(w->ReportTitle, QStringLiteral("药品近效期报警表－近效期药品"));

    // A typed number of days.
    QTest::keyClicks(w->Edit_Day, QStringLiteral("30"));
    ASSERT_EQ(w->Edit_Day->text(), QStringLiteral("30"));
    summed("30 days");

    // 已过期药品 by the keyboard.
    w->rb2->setFocus();
    QTest::keyClick(w->rb2, Qt::Key_Space);
    ASSERT_TRUE(w->rb2->isChecked());
    summed("expired");
    EXPECT_EQ(w->ReportTitle, QStringLiteral("药品近效期报警表－已过期药品"));
    EXPECT_EQ(w->frame->printOptions.Title, w->ReportTitle);
}

INSTANTIATE_BOTH_KINDS(FirstExpiryAlarmTest);
