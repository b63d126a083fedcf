// A new head-office set hands its base data over: "数据接口" opened from the back office's menu,
// the export tab chosen, every table ticked, a file named and exported, each by keys, and the
// window left by Esc. The file is then one a store accepts.
#include "AdminWindows.h"
#include "exchange/BaseDataTransfer.h"
#include "exchange/ZT_JKForm.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "NewSet.h"
#include "db/Db.h"
#include "session/SystemSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

class FirstExchangeWalkTest : public newset::WalkTest {};

// Tab until the control has the focus (at most once round the window).
bool tabTo(QWidget* window, QWidget* control)
{
    for (int i = 0; i < 40 && QApplication::focusWidget() != control; ++i)
        QTest::keyClick(newset::Focused(window), Qt::Key_Tab);
    return QApplication::focusWidget() == control;
}

}  // namespace

TEST_P(FirstExchangeWalkTest, ANewHeadOfficeExportsItsBaseData)
{
    newset::LogInAdministrator(*dm);
    dm->AccountSetKind = 0;
    // The chain's key, put into Default.ini when the program was installed.
    const QString key = QStringLiteral("连锁的交换密钥");
    WriteSecretKey(*dm->IniDefault, "Install", "ExchangeKey", key);
    RegisterAdminWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("XT_JK")->isEnabled());
    QPointer<TFormZT_JK> w = newset::OpenFromMenu<TFormZT_JK>(*dm, main, "XT_JK");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    EXPECT_EQ(w->PanelCaption->text(), "<<1.总店接收门店业务数据>>功能相关表：");

    // To the export tab, its tables ticked (the box shows ticked: off, then on, for all of them).
    QTest::keyClick(w->PageControl1, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(w->PageControl1->currentIndex(), 1);
    EXPECT_EQ(w->PanelCaption->text(), "<<2.总店导出基础数据>>功能相关表：");
    ASSERT_TRUE(tabTo(w, w->CheckBox1));
    QTest::keyClick(w->CheckBox1, Qt::Key_Space);
    QTest::keyClick(w->CheckBox1, Qt::Key_Space);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_TB_ZB where (IsType='1' or IsType='3') and IsExecute<>'T'").toInt(), 0);

    // The file where the user wants it, then 导出[&O].
    const QString file = QDir(folder.path()).filePath("BaseData.db");
    ASSERT_TRUE(tabTo(w, w->Edit2));
    QTest::keyClick(w->Edit2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->Edit2, file);
    QTest::keyClick(w->Edit2, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), w->Edit2) << "Enter moves on";
    prompter.clear();
    QTest::keyClick(newset::Focused(w), Qt::Key_O, Qt::AltModifier);
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("导出成功！")});
    EXPECT_TRUE(w->Memo[1]->toPlainText().contains(QStringLiteral("部门资料: 1 条"))) << w->Memo[1]->toPlainText().toStdString();

    QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(dm->IniDefault->ReadString("JK", "File2", ""), file);
    EXPECT_EQ(dm->IniDefault->ReadInteger("JK", "ActivePageIndex", 0), 1);

    // A store of the chain (the same key) takes the file.
    const exchange::Outcome taken = exchange::ReceiveBaseData(conn(), file, exchange::TickedTables(conn(), exchange::TableList::Base), true,
                                                              key);
    EXPECT_TRUE(taken.ok()) << (taken.stop ? taken.stop->reason.toStdString() : taken.failed.join(',').toStdString());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_BM").toInt(), 1);
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstExchangeWalkTest);
