// A new account set to its first member: the members window opened from the back office's menu,
// the set's first member category chosen by the arrow keys, a member added, named and saved by
// keys, then found again by typing its name into the search.
#include "PosWindows.h"
#include "members/HYForm.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

class FirstMemberTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstMemberTest, ANewSetKeepsItsFirstMemberAndFindsItAgain)
{
    newset::LogInAdministrator(*dm);
    RegisterPosWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("FZ_HY")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormHY>(*dm, main, "FZ_HY");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    // The tree shows the category the new set got: down from the root onto it.
    w->tv_lb->setFocus();
    ASSERT_EQ(w->tv_lb->currentItem(), w->tv_lb->topLevelItem(0));
    QTest::keyClick(w->tv_lb, Qt::Key_Down);
    const QString category = w->Category();
    ASSERT_EQ(category, "301") << w->tv_lb->currentItem()->text(0).toStdString();
    EXPECT_EQ(w->Rows().count(), 0);

    // Insert in the list adds the member with its code; F2 opens the name, Enter takes it.
    w->DBGridEh1->view()->setFocus();
    QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Insert);
    ASSERT_EQ(w->Rows().count(), 1) << prompter.texts().join("|").toStdString();
    const QString code = w->Rows().value(0, "BM").toString();
    EXPECT_EQ(code, "3010001");
    QTest::keyClick(newset::Focused(w), Qt::Key_F2);
    // Characters an input method hands over arrive as key events with their text.
    for (const QChar ch : QStringLiteral("李四"))
        QTest::sendKeyEvent(QTest::Click, newset::Focused(w), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(newset::Focused(w), Qt::Key_Return);
    EXPECT_EQ(w->Rows().value(0, "MC").toString(), QStringLiteral("李四"));
    prompter.clear();
    QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    db::Query q(conn(), "SELECT MC, LB, DWLX, QY_FLAG, JP FROM BM_WLDW WHERE BM=:bm");
    q.bind("bm", code).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("李四"));
    EXPECT_EQ(q.value(1).toString(), "301");
    EXPECT_EQ(q.value(2).toInt(), 3);
    EXPECT_EQ(q.value(3).toString(), "T");
    EXPECT_EQ(q.value(4).toString(), "LS");

    // Found by its initials from the whole register.
    w->tv_lb->setFocus();
    QTest::keyClick(w->tv_lb, Qt::Key_Up);
    EXPECT_EQ(w->Category(), "%");
    w->Edit_FilterContent->setFocus();
    QTest::keyClicks(w->Edit_FilterContent, "ls");
    ASSERT_EQ(w->Rows().count(), 1);
    EXPECT_EQ(w->Rows().value(0, "BM").toString(), code);
    QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
    EXPECT_TRUE(dm->ChildWindows().isEmpty());
    dm->MainForm = nullptr;
    WindowRegistry::Unregister("TFormHY");
}

INSTANTIATE_BOTH_KINDS(FirstMemberTest);
