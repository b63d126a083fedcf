// A new account set to its first stock movement report: opened from the back office's menu and
// summed by keys, by quantity and then by amount. A new set has no documents: the result is the
// total row alone, with every figure empty, and the titles of the opening and the closing follow
// the mode.
#include "Kc007Form.h"
#include "ReportWindows.h"

#include "NewSet.h"
#include "app/MainForm.h"
#include "ui/DataGrid.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"

#include <QRadioButton>
#include <QTest>

namespace {

class FirstStockMovementsTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstStockMovementsTest, ANewSetSumsNothingInEitherMode)
{
    newset::LogInAdministrator(*dm);
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("KC_ZJBDB")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormKc007>(*dm, main, "KC_ZJBDB");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("药品增减变动情况表"));
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2026, 6, 1));
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2026, 6, 1));
    EXPECT_TRUE(w->RadioGroup1[0]->isChecked());
    EXPECT_FALSE(w->DBLookupComboboxEh_CK->isEnabled()) << "no warehouse under every department";

    w->DateTimePicker1->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(w->frame->table().count(), 1);
    EXPECT_TRUE(w->frame->table().isTotalsRow(0));
    EXPECT_EQ(w->frame->table().value(0, "YPMC").toString(), QStringLiteral("合  计"));
    EXPECT_TRUE(w->frame->table().value(0, "QM").isNull()) << "a total of 0 is shown empty";
    EXPECT_EQ(w->frame->table().column("QC")->title, QStringLiteral("期初数量"));
    EXPECT_EQ(w->PrintValue(QStringLiteral("起始日期"))->toString(), QStringLiteral("2026-06-01 00:00:00"));

    // 按金额汇总 by the keyboard, then 汇总 again.
    w->RadioGroup1[1]->setFocus();
    QTest::keyClick(w->RadioGroup1[1], Qt::Key_Space);
    ASSERT_TRUE(w->RadioGroup1[1]->isChecked());
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(w->frame->table().count(), 1);
    EXPECT_EQ(w->frame->table().column("QC")->title, QStringLiteral("期初金额"));
    EXPECT_EQ(w->frame->table().column("QM")->title, QStringLiteral("期末余额"));
    EXPECT_EQ(w->PrintValue(QStringLiteral("汇总方式"))->toString(), QStringLiteral("按金额汇总"));
    // The figures to the unit price's places by amount, to the quantity's by quantity.
    dm->Settings.QtyDecimals = 3;
    dm->Settings.PriceDecimals = 4;
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    const auto places = [&](const char* field) { return w->DBGridEh1->columns()[w->DBGridEh1->columnOf(field)].decimals; };
    EXPECT_EQ(places("QC"), 4);
    EXPECT_EQ(places("ZC"), 4);
    EXPECT_EQ(places("LSJ"), 4);
    w->RadioGroup1[0]->setFocus();
    QTest::keyClick(w->RadioGroup1[0], Qt::Key_Space);
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(places("QM"), 3);
    EXPECT_EQ(places("RK"), 3);
}

INSTANTIATE_BOTH_KINDS(FirstStockMovementsTest);
