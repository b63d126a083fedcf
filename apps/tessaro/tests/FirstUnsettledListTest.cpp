// A new account set to its first list of unsettled documents, opened from the back office's menu
// and driven by keys: nothing is read before 汇总, which then lists the total row alone at 0; the
// overdue option goes off for the advances; a partner text that names nobody is refused and both
// partner boxes empty; the total row opens nothing.
#include "JS108Form.h"
#include "SettlementWalk.h"

#include "DataModuleTest.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

class FirstUnsettledListTest : public newset::SettlementWalkTest {};

}  // namespace

TEST_P(FirstUnsettledListTest, ANewSetHasNothingOpen)
{
    ASSERT_TRUE(main->Item("CX_WJQDJQC")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormJS108>(*dm, *main, "CX_WJQDJQC");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("未结清业务单据清册"));
    EXPECT_EQ(w->table().count(), 0) << "nothing read before 汇总";
    EXPECT_EQ(w->DateTimePicker1->date(), dm->SessionDate);
    EXPECT_EQ(w->itemIndex(), 0);

    // The overdue option, then 预收帐款 by the arrow keys: the option goes off and unticked.
    w->CheckBox1->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_Space);
    EXPECT_TRUE(w->CheckBox1->isChecked());
    w->RadioGroup1->findChildren<QAbstractButton*>().value(0)->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_Down);
    QTest::keyClick(newset::Focused(w), Qt::Key_Down);
    EXPECT_EQ(w->itemIndex(), 2);
    EXPECT_FALSE(w->CheckBox1->isEnabled());
    EXPECT_FALSE(w->CheckBox1->isChecked());

    w->Edit_WLDW->setFocus();
    QTest::keyClicks(newset::Focused(w), QStringLiteral("zzq"));
    QTest::keyClick(newset::Focused(w), Qt::Key_Tab);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的往来单位！")});
    EXPECT_TRUE(w->Edit_WLDW->text().isEmpty());
    EXPECT_TRUE(w->stWLDW->text().isEmpty());

    prompter.clear();
    QTest::keyClick(newset::Focused(w), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    const ResultTable& t = w->table();
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.value(0, "LX").toString(), QStringLiteral("合  计"));
    EXPECT_EQ(t.value(0, "WJS").toDouble(), 0);
    EXPECT_EQ(w->frame->printOptions.Title, QStringLiteral("未结清业务单据清册-预收帐款"));
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Return);
    w->DBGridEh1DblClick(0);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    QTest::keyClick(newset::Focused(w), Qt::Key_E, Qt::AltModifier);
}

INSTANTIATE_BOTH_KINDS(FirstUnsettledListTest);
