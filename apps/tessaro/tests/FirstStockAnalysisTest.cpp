// A new account set to its first stock analysis: the analysis opened from the back office's menu
// and summed by keys. A new set has no documents and no stock: the result is the total row alone,
// which the default display type (rows with a closing quantity) hides until every row is shown.
#include "Kc005Form.h"
#include "ReportWindows.h"

#include "NewSet.h"
#include "app/MainForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"

#include <QRadioButton>
#include <QTest>

namespace {

class FirstStockAnalysisTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstStockAnalysisTest, ANewSetSumsNothingAndShowsItsTotalRow)
{
    newset::LogInAdministrator(*dm);
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("KC_KCFX")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormKc005>(*dm, main, "KC_KCFX");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2026, 6, 1));
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2026, 6, 1));

    w->DateTimePicker1->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(w->Result().rows.size(), 1);
    EXPECT_EQ(w->frame->table().count(), 0) << "the total row has no closing quantity";

    // 全部显示, by the keyboard: the total row alone, without a new computation.
    w->RadioGroup1[0]->setFocus();
    QTest::keyClick(w->RadioGroup1[0], Qt::Key_Space);
    ASSERT_EQ(w->frame->table().count(), 1);
    EXPECT_TRUE(w->frame->table().isTotalsRow(0));
    EXPECT_EQ(w->frame->table().value(0, "YPMC").toString(), QStringLiteral("合  计"));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

INSTANTIATE_BOTH_KINDS(FirstStockAnalysisTest);
