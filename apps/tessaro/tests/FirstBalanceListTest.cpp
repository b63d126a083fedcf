// A new account set to its first partner balance list, opened from the back office's menu and
// driven by keys: no partner yet, so the list is empty, the pager says so once a page size is
// typed, the footers are empty, the analysis buttons and Enter on the grid open nothing, a search
// finds nothing and Escape closes the window, keeping the page size for the next time.
#include "JS103Form.h"
#include "SettlementWalk.h"

#include "DataModuleTest.h"
#include "base/IniFile.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

class FirstBalanceListTest : public newset::SettlementWalkTest {};

}  // namespace

TEST_P(FirstBalanceListTest, ANewSetListsNoPartner)
{
    ASSERT_TRUE(main->Item("JS_YSYFKMXB")->isEnabled());
    QPointer<TFormJS103> w = newset::OpenFromMenu<TFormJS103>(*dm, *main, "JS_YSYFKMXB");
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("应收应付账款明细表"));
    EXPECT_TRUE(w->RB11->isChecked());
    EXPECT_EQ(w->table().count(), 0);
    EXPECT_FALSE(w->lbPageTotal->isVisible()) << "no paging until a page size is given";

    w->Edit_PageSize->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(newset::Focused(w), QStringLiteral("20"));
    QTest::keyClick(newset::Focused(w), Qt::Key_Tab);
    EXPECT_EQ(w->PageSize, 20);
    EXPECT_EQ(w->lbPageTotal->text(), QStringLiteral("第1页 共0页 记录总数：0"));
    for (QToolButton* b : {w->spFirst, w->spPrior, w->spNext, w->spLast})
        EXPECT_FALSE(b->isEnabled());
    for (const char* field : {"YUSYE", "YUFYE", "YINSYE", "YINFYE", "HJYE"})
        EXPECT_EQ(w->DBGridEh1->footerText(w->DBGridEh1->columnOf(field)), QString()) << field;

    // Every type, then a search: still nobody.
    w->RB10->setFocus();
    QTest::keyClick(newset::Focused(w), Qt::Key_Space);
    EXPECT_TRUE(w->RB10->isChecked());
    w->Edit_FilterContent->setFocus();
    QTest::keyClicks(newset::Focused(w), QStringLiteral("zz"));
    EXPECT_EQ(w->table().count(), 0);
    EXPECT_EQ(w->lbPageTotal->text(), QStringLiteral("第1页 共0页 记录总数：0"));

    QTest::keyClick(newset::Focused(w), Qt::Key_1, Qt::AltModifier);
    QTest::keyClick(newset::Focused(w), Qt::Key_4, Qt::AltModifier);
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Return);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(dm->ChildWindows().size(), 1) << "nothing else opened";

    QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_EQ(dm->IniDefault->ReadInteger(QStringLiteral("FormJS103"), QStringLiteral("PageSize"), 0), 20);
}

INSTANTIATE_BOTH_KINDS(FirstBalanceListTest);
