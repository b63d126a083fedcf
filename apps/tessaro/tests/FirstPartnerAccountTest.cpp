// A new account set to its first partner running account, opened from the back office's menu and
// driven by keys: a partner text that names nobody is refused and both partner boxes empty; with
// every partner the account of a set without documents is its three summary lines, empty, and
// the net balance 0; neither a summary line nor the opening line opens anything.
#include "JS106Form.h"
#include "PartnerAccount.h"
#include "SettlementWalk.h"

#include "DataModuleTest.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

using namespace settlement;

class FirstPartnerAccountTest : public newset::SettlementWalkTest {};

}  // namespace

TEST_P(FirstPartnerAccountTest, ANewSetHasAnEmptyRunningAccount)
{
    ASSERT_TRUE(main->Item("JS_YSYFKFXB")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormJS106>(*dm, *main, "JS_YSYFKFXB");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("应收应付账款分析表"));
    EXPECT_EQ(w->table().count(), 0) << "nothing read before 汇总";
    EXPECT_EQ(w->DateTimePicker2->date(), dm->SessionDate);

    // A partner text that names nobody: refused when the box is left, both boxes empty.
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
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.value(0, "LX").toString(), QStringLiteral("期初发生额及余额"));
    EXPECT_EQ(t.value(1, "LX").toString(), QStringLiteral("本期发生额"));
    EXPECT_EQ(t.value(2, "LX").toString(), QStringLiteral("累计发生额及余额"));
    for (int r = 0; r < t.count(); ++r)
        for (const ResultColumn& c : t.columns())
            if (c.type == QLatin1String("numeric")) {
                EXPECT_TRUE(t.value(r, c.field).isNull()) << r << c.field.toStdString();
            }
    EXPECT_EQ(w->FNetBalance, 0);
    // Enter on a summary line of the grid: nothing opens, nothing is said.
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Return);
    for (int r = 0; r < t.count(); ++r)
        w->DBGridEh1DblClick(r);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    QTest::keyClick(newset::Focused(w), Qt::Key_E, Qt::AltModifier);
}

INSTANTIATE_BOTH_KINDS(FirstPartnerAccountTest);
