// A new account set to its first stock detail: opened from the back office's menu and run by
// keys. A new set holds no stock rows: the result is empty with the footers' total title alone.
// "分部门显示售价", ticked by the keyboard, is there again when the window opens the next time.
#include "Kc008Form.h"
#include "ReportWindows.h"

#include "NewSet.h"
#include "app/MainForm.h"
#include "base/IniFile.h"
#include "ui/DataGrid.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

namespace {

class FirstStockDetailTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstStockDetailTest, ANewSetListsNoStockRowAndKeepsTheDepartmentPrices)
{
    newset::LogInAdministrator(*dm);
    RegisterReportWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("KC_KCMX")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormKc008>(*dm, main, "KC_KCMX");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("药品库存明细表"));
    EXPECT_FALSE(w->DBLookupComboboxEh_CK->isEnabled()) << "no warehouse under every department";
    EXPECT_EQ(w->ComboBox1->currentIndex(), 1);
    EXPECT_FALSE(w->CheckBox_Price->isChecked());

    w->DBLookupComboboxEh_BM->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->frame->table().count(), 0);
    EXPECT_EQ(w->ReportTitle, QStringLiteral("药品库存明细表"));
    const DataGrid& grid = *w->DBGridEh1;
    EXPECT_EQ(grid.footerText(grid.columnOf("BM")).trimmed(), QStringLiteral("合  计"));

    // Every display type, then the department prices, by the keyboard; run again.
    w->ComboBox1->setFocus();
    QTest::keyClick(w->ComboBox1, Qt::Key_Up);
    EXPECT_EQ(w->ComboBox1->currentIndex(), 0);
    w->CheckBox_Price->setFocus();
    QTest::keyClick(w->CheckBox_Price, Qt::Key_Space);
    ASSERT_TRUE(w->CheckBox_Price->isChecked());
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->frame->table().count(), 0);

    // 退出, and the menu opens it again with the choice kept.
    QTest::keyClick(newset::Focused(w), Qt::Key_E, Qt::AltModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dm->IniDefault->ReadBool("FormKc008", "DJ", false));
    auto* again = newset::OpenFromMenu<TFormKc008>(*dm, main, "KC_KCMX");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->CheckBox_Price->isChecked());
}

INSTANTIATE_BOTH_KINDS(FirstStockDetailTest);
