/*
 * Opens the operation guide, the about box, the tips window and the announcement window as real
 * widgets and compares what they show with what is stored. The guide and about tests work on a
 * data module made in a program folder, while the tips and announcement tests run on both kinds of
 * database and read the tables back with their own SQL. A handler for a modal window is queued
 * before the call that opens it, because that call returns only once the window is closed. Message
 * boxes go to the scripted prompter, which records their number and text.
 */
#include "app/HelpForms.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "app/MainForm.h"
#include "base/IniFile.h"
#include "base/ProgramVersion.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Comparing the whole list with a list of one caption proves two things at once: the right page
// shows, and no other page does.
QStringList visibleTabs(const QTabWidget& pc)
{
    QStringList out;
    for (int i = 0; i < pc.count(); ++i)
        if (pc.isTabVisible(i))
            out << pc.tabText(i);
    return out;
}

// The list shown collects windows in the order they appear, so a test can check the order as well
// as the presence of a window.
class GuideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterHelpWindows();
        // The reminder as a stand-in that notes when it came.
        WindowRegistry::Register("TFormRemind", [this](QWidget* owner, const QStringList&) {
            // The handler is queued while the dialog is being made, so it is waiting by the time
            // the dialog is run, notes it and closes it.
            auto* d = new QDialog(owner);
            testkit::onNextModal([this](QWidget* w) {
                shown << "reminder";
                static_cast<QDialog*>(w)->accept();
            });
            return d;
        });
        dm->LoginName = "admin";
    }
    // The registered function holds a pointer to this fixture, so it has to leave the registry
    // before the fixture is destroyed.
    void TearDown() override { WindowRegistry::Unregister("TFormRemind"); }
    // The default "(none)" tells a key that was never written from a stored "0" or "1".
    QString key() { return dm->IniDefault->ReadString("Public", "ShowOperationGuide", "(none)"); }

    // Members are destroyed in reverse order, so the folder is declared before the data module and
    // outlives it.
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm = folder.makeDataModule();
    testkit::ScriptedPrompter prompter;
    QStringList shown;
};

TEST_F(GuideTest, StepsShowOneTabEach)
{
    TFormOperationGuide g(nullptr, *dm);
    ASSERT_EQ(g.Buttons.size(), 10);
    EXPECT_EQ(g.Buttons[0]->text(), QStringLiteral("1.打开软件(开始)"));
    EXPECT_EQ(g.Buttons[9]->text(), QStringLiteral("10.年终结转(结束)"));
    EXPECT_EQ(visibleTabs(*g.Pc), QStringList{QStringLiteral("【1.打开软件(开始)】操作说明")});
    // Step 8 is reached by calling the handler with its button, step 4 below by a real click,
    // which also covers the signal connection. Button index 7 belongs to the caption that starts
    // with "8.", and the tab index is the same 7.
    g.Button1Click(g.Buttons[7]);
    EXPECT_EQ(visibleTabs(*g.Pc), QStringList{QStringLiteral("【8.编制记帐凭证】操作说明")});
    EXPECT_EQ(g.Pc->currentIndex(), 7);
    g.Buttons[3]->click();
    EXPECT_EQ(visibleTabs(*g.Pc), QStringList{QStringLiteral("【4.录入期初数据】操作说明")});
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const QString text = g.Memos[i]->toPlainText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("操作："))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\n\n说明：")));
        EXPECT_TRUE(g.Memos[i]->isReadOnly());
        EXPECT_EQ(g.Memos[i]->lineWrapMode(), QPlainTextEdit::NoWrap);
    }
    EXPECT_TRUE(g.Memos[7]->toPlainText().startsWith(QStringLiteral("操作：在软件的主窗口点击[帐务管理->编制记帐凭证]。")));
}

TEST_F(GuideTest, TheBoxDecidesWhetherTheGuideOpensAtStartUp)
{
    TFormMain main;
    // A new installation: the box is ticked, closing writes "1" and the start-up shows no guide.
    bool ticked = false;
    // The variable ticked starts as false, so the check after the command also fails if the guide
    // never opened.
    testkit::onNextModal([&](QWidget* w) {
        auto* g = static_cast<TFormOperationGuide*>(w);
        ticked = g->CheckBox1->isChecked();
        g->btClose->click();
    });
    main.RunCommand("Help_OperationGuide");
    EXPECT_TRUE(ticked);
    EXPECT_EQ(key(), "1");
    main.RunStartupTasks();
    EXPECT_EQ(shown, QStringList{"reminder"});

    // Unticked and closed: the next start shows the guide, then the reminder.
    testkit::onNextModal([&](QWidget* w) {
        auto* g = static_cast<TFormOperationGuide*>(w);
        g->CheckBox1->setChecked(false);
        g->btClose->click();
    });
    main.RunCommand("Help_OperationGuide");
    EXPECT_EQ(key(), "0");
    // The first start left "reminder" in the list; without the clear the order check below would
    // see it twice.
    shown.clear();
    // This handler is used up by the guide. The reminder queues its own only when it is created,
    // after the guide has closed, so the two cannot be mixed up.
    testkit::onNextModal([&](QWidget* w) {
        shown << "guide";
        static_cast<TFormOperationGuide*>(w)->btClose->click();
    });
    main.RunStartupTasks();
    EXPECT_EQ(shown, (QStringList{"guide", "reminder"}));
}

TEST_F(GuideTest, AboutShowsTheVendor)
{
    dm->VendorName = QStringLiteral("杭州某某科技");
    dm->VendorAddress = QStringLiteral("文一路1号");
    dm->VendorPhone = QStringLiteral("0571-1234");
    dm->VendorWebsite = QStringLiteral("www.maker.test");
    dm->ProductTitle = QStringLiteral("澜衡医药管理系统");
    for (int line : {0, 1, 2}) {
        dm->SoftType = line;
        TFormAbout a(nullptr, *dm);
        EXPECT_EQ(a.lbMessage->text(), line == 1 ? AboutSlogan(1) : QStringLiteral("【用心服务 · 值得信赖】"));
    }
    EXPECT_NE(AboutSlogan(1), AboutSlogan(0));
    TFormAbout a(nullptr, *dm);
    EXPECT_EQ(a.windowTitle(), QStringLiteral("关于本软件"));
    EXPECT_EQ(a.lbTitle->text(), dm->ProductTitle);
    EXPECT_EQ(a.lbVer->text(), ProgramVersion());
    // The leading blanks are part of the label. With a Chinese character twice as wide as a blank,
    // 4 blanks + 4 characters and 8 blanks + 2 characters both take 12 blanks' width, which lines
    // up the colons.
    EXPECT_EQ(a.lbCorp->text(), QStringLiteral("    研发单位：杭州某某科技"));
    EXPECT_EQ(a.lbAddr->text(), QStringLiteral("        地址：文一路1号"));
    EXPECT_EQ(a.lbTele->text(), QStringLiteral("        电话：0571-1234"));
    EXPECT_EQ(a.btOK->text(), QStringLiteral("确定[&O]"));
    testkit::OpenedUrls urls;
    a.lbWebClick();
    EXPECT_EQ(urls.urls, QList<QUrl>{QUrl("http://www.maker.test")});
    a.lbWeb->setText("javascript:alert(1)");
    a.lbWebClick();
    EXPECT_EQ(urls.urls.size(), 1) << "only web addresses leave the program";

    // The menu item shows only with a vendor.
    TFormMain main;
    EXPECT_TRUE(main.Item("Help_About")->isVisible());
    dm->VendorName.clear();
    // Clearing the name does not touch a menu that is already built; SetupMainWindow has to run
    // again to hide the item.
    main.SetupMainWindow();
    EXPECT_FALSE(main.Item("Help_About")->isVisible());
}

// ---- tips and announcement on both kinds ----

class TipsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The table is emptied first so that the row counts and positions in the test are exact.
        // The new rows go in as 2, then 1, so the window can show 1 first only by ordering them.
        db::exec(conn(), "delete from GG_RJYL");
        db::exec(conn(), "insert into GG_RJYL (ID, QUESTION, ANSWER) values ('2', '怎样备份？', '点击数据备份。'), "
                         "('1', '怎样登录？', '输入登录名。')");
    }
    // Reads with a separate query instead of the window's dataset, so an edit that was not yet
    // posted does not appear here.
    QStringList stored()
    {
        QStringList out;
        db::Query q(conn(), "select ID, QUESTION, ANSWER from GG_RJYL order by ID");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
        return out;
    }
    // Sets the cell through the grid's model with the edit role, the way a cell editor hands over
    // its value.
    static void type(TFormRjyl& w, int row, const char* column, const QString& value)
    {
        RowSetModel* m = w.DBGridEh1->model();
        ASSERT_TRUE(m->setData(m->index(row, w.ADOQuery1.columnIndex(column)), value, Qt::EditRole));
    }
};

TEST_P(TipsTest, RowsAreWrittenAsTheyArePosted)
{
    testkit::ChildTabs tabs(*dm);
    auto* w = new TFormRjyl(nullptr, *dm);
    // The guarded pointer turns null when the window is deleted, which lets the test check later
    // that a refused close left it alive.
    QPointer<TFormRjyl> alive(w);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("日积月累"));
    ASSERT_EQ(w->ADOQuery1.count(), 2);
    EXPECT_EQ(w->ADOQuery1.value(0, "ID").toString(), "1") << "ordered by ID";
    EXPECT_EQ(w->DBMemo1->toPlainText(), QStringLiteral("输入登录名。"));
    QStringList hints;
    for (QPushButton* b : w->DBNavigator1)
        hints << b->toolTip();
    EXPECT_EQ(hints, (QStringList{"首行", "上行", "下行", "尾行", "插入", "删除", "编辑", "保存", "恢愎", "刷新"}));

    // Edit the answer, move on: the row is written.
    w->DBMemo1->setPlainText(QStringLiteral("输入登录名和密码。"));
    // Leaving the row posts it, so no separate save is needed; the memo then follows to the answer
    // of the second row.
    w->Navigate("下行");
    EXPECT_EQ(stored()[0], QStringLiteral("1|怎样登录？|输入登录名和密码。"));
    EXPECT_EQ(w->DBMemo1->toPlainText(), QStringLiteral("点击数据备份。"));

    // A new tip, saved by the navigator.
    w->Navigate("尾行");
    w->Navigate("插入");
    const int row = w->currentRow();
    type(*w, row, "ID", "3");
    type(*w, row, "QUESTION", QStringLiteral("怎样打印？"));
    w->DBMemo1->setPlainText(QStringLiteral("点击打印。"));
    w->Navigate("保存");
    // value(2) gives an empty string if the third row is missing, so a lost insert fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(stored().value(2), QStringLiteral("3|怎样打印？|点击打印。"));

    // Deleted at once, without a question.
    w->Navigate("首行");
    w->Navigate("删除");
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_FALSE(stored().join(",").contains(QStringLiteral("怎样登录")));

    // A refused write is shown; the window stays with what was typed.
    w->Navigate("插入");
    // The new row gets a question but no ID, so the database refuses it.
    type(*w, w->currentRow(), "QUESTION", QStringLiteral("没有序号"));
    EXPECT_FALSE(w->Post());
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_FALSE(w->close()) << "the failed row keeps the window";
    EXPECT_TRUE(alive);
    EXPECT_EQ(stored().size(), 2);
    // Dropping the failed row leaves nothing to post, and the same close that was refused now
    // succeeds.
    w->Navigate("恢愎");
    EXPECT_TRUE(w->close());
    // Runs pending deferred deletions here, while the data module the window was built on still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_BOTH_KINDS(TipsTest);

class AnnouncementTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        db::exec(conn(), "update GG_XTBL set MSG = '周日停业'");
    }
    QVariant stored() { return db::scalar(conn(), "select MSG from GG_XTBL"); }
};

TEST_P(AnnouncementTest, ClearSaveAndFailure)
{
    {
        // The inner scope destroys this window before the next one is built, so the second has to
        // load its text from the table again.
        TFormMsg w(nullptr, *dm);
        EXPECT_EQ(w.DBMemo1->toPlainText(), QStringLiteral("周日停业"));
        EXPECT_EQ(w.tbSave->text(), QStringLiteral("保存[&S]"));
        w.tbClear->trigger();
        EXPECT_EQ(w.DBMemo1->toPlainText(), "");
        w.tbExit->trigger();
    }
    EXPECT_EQ(stored().toString(), QStringLiteral("周日停业")) << "cleared, not saved";

    TFormMsg w(nullptr, *dm);
    w.tbClear->trigger();
    EXPECT_TRUE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored().toString(), "");

    // A failed save is told with its reason; the text stays for another try.
    w.DBMemo1->setPlainText(QStringLiteral("新公告"));
    // Renaming the column makes the save's SQL fail while the connection stays usable, and
    // renaming it back lets the same window save the kept text.
    db::exec(conn(), "alter table GG_XTBL rename column MSG to MSG_OLD");
    prompter.clear();
    EXPECT_FALSE(w.tbSaveClick());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存失败！原因："))) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().flags, 0x30u);
    EXPECT_EQ(w.DBMemo1->toPlainText(), QStringLiteral("新公告"));
    db::exec(conn(), "alter table GG_XTBL rename column MSG_OLD to MSG");
    prompter.clear();
    EXPECT_TRUE(w.tbSaveClick());
    EXPECT_EQ(stored().toString(), QStringLiteral("新公告"));
}

INSTANTIATE_BOTH_KINDS(AnnouncementTest);

}  // namespace
