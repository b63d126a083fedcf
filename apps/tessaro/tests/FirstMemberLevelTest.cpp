// A new account set to its first member level: the levels dialog opened from the back office's
// menu, a level added by Insert, named, saved by Alt+S and its terms pushed by Alt+U, the dialog
// left by Esc.
#include "MasterDataWindows.h"
#include "MemberLevels.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

namespace {

class FirstMemberLevelTest : public newset::WalkTest {};

}  // namespace

TEST_P(FirstMemberLevelTest, ANewSetKeepsItsFirstLevelAndPushesItsTerms)
{
    newset::LogInAdministrator(*dm);
    RegisterMasterDataWindows();
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("ZL_HYJB")->isEnabled());
    const int levelsBefore = db::scalar(conn(), "SELECT COUNT(*) FROM BM_HYJB").toInt();
    prompter.clear();
    bool walked = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormZL_HYJB*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        RowSet& rows = w->form->table().rows();
        QTableView* grid = w->form->DBGridEh1->view();
        // The navigator's "增加", reached by Tab and pressed by Space.
        w->form->nvInsert->setFocus();
        QTest::keyClick(w->form->nvInsert, Qt::Key_Space);
        ASSERT_EQ(rows.count(), levelsBefore + 1) << prompter.texts().join("|").toStdString();
        const int r = rows.count() - 1;
        EXPECT_EQ(rows.value(r, "BM").toString(), QString::number(levelsBefore + 1));
        // Into the list on the new row's code, then right to the name.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(newset::Focused(w), Qt::Key_F2);
        for (const QChar ch : QStringLiteral("金卡"))
            QTest::sendKeyEvent(QTest::Click, newset::Focused(w), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(newset::Focused(w), Qt::Key_Return);
        EXPECT_EQ(rows.value(r, "MC").toString(), QStringLiteral("金卡"));
        QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        prompter.clear();
        prompter.answerYes();
        QTest::keyClick(newset::Focused(w), Qt::Key_U, Qt::AltModifier);
        EXPECT_EQ(prompter.texts().value(1), QStringLiteral("更新成功！")) << prompter.texts().join("|").toStdString();
        QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
        walked = true;
    });
    main.RunCommand("ZL_HYJB");
    EXPECT_TRUE(walked);
    db::Query q(conn(), "SELECT MC, ZK, JG, SB_FLAG, SJ_FLAG, QY_FLAG FROM BM_HYJB WHERE BM=:bm");
    q.bind("bm", QString::number(levelsBefore + 1)).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("金卡"));
    EXPECT_EQ(q.value(1).toDouble(), 100);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("零售价"));
    EXPECT_EQ(q.value(3).toString() + q.value(4).toString() + q.value(5).toString(), "FTT");
    dm->MainForm = nullptr;
    for (const char* name : {"TFormZL_HYJB", "TFormZL_CZLX"})
        WindowRegistry::Unregister(name);
}

INSTANTIATE_BOTH_KINDS(FirstMemberLevelTest);
