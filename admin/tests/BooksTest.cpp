/*
 * Runs the window TFormZT_QY against a real test database and checks that three places agree after
 * each click: the GG_XTBL row, the login's dm->Settings and the window itself. A test puts the row
 * and the login into a starting state, builds the window, queues an answer in the prompter and
 * calls BitBtn1Click. The fixture has two connections to one database: conn() plays the outside
 * observer or another user, while dm->MainConnection belongs to the login.
 */
#include "ZT_QYForm.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A base-data set with its GG_XTBL row, a data module logged in as a clerk holding both rights.
class BooksWindow : public testkit::BothKinds {
protected:
    BooksWindow() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // LoginName and OtherRights must be set before reloadLogin, which copies both into the
        // login context.
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->LoginName = "clerk";
        dm->OtherRights = "'ZTQY','ZTQXQY'";
        reloadLogin();
    }
    void TearDown() override
    {
        // dm is still null if prepare did not get as far as creating it. The second connection is
        // closed and the module destroyed before the base class tears down its own part.
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        BothKinds::TearDown();
    }
    // Rebuilds dm->Settings from the database. A test that changes GG_XTBL directly calls this
    // before it builds the window, otherwise the login would still hold the old period.
    void reloadLogin()
    {
        LoginContext ctx{dm->MainConnection, dm->IniDefault.get(), "0000", dm->LoginName, dm->OtherRights, "", {}, {}};
        LoadSystemSettings(ctx);
        dm->Settings = ctx.settings;
    }
    // Reads the row through conn() rather than through the login's connection, so it sees what was
    // really stored. The order is flag, start year, start month, current month, all as text.
    QStringList stored()
    {
        db::Query q(conn(), "select QYBJ,QYND,QYYF,DQYF from GG_XTBL");
        q.exec();
        EXPECT_TRUE(q.next());
        return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    }
    // Members are destroyed in reverse order, so the folder outlives the data module made from it.
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
};

}  // namespace

TEST_P(BooksWindow, EnablingStoresThePeriodAndTheLoginSeesItAtOnce)
{
    TFormZT_QY w;
    EXPECT_TRUE(w.PageControl1->isTabVisible(0));
    EXPECT_FALSE(w.PageControl1->isTabVisible(1));
    EXPECT_EQ(w.BitBtn1->text(), "账套启用");
    EXPECT_FALSE(w.EditQYND->isReadOnly());
    w.EditQYND->setText("2024");
    w.EditQYYF->setText("7");
    // The answer has to be queued before the click, because the question and the result message
    // both appear inside that one call.
    prompter.answerYes();
    w.BitBtn1Click();
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.prompts()[0].text, "您确信要[账套启用]吗?");
    EXPECT_EQ(prompter.prompts()[0].caption, "提示：");
    EXPECT_EQ(prompter.last().text, "账套启用成功！");
    // Enabling sets the current month DQYF to the start month, so month 7 is stored twice.
    EXPECT_EQ(stored(), QStringList({"T", "2024", "7", "7"}));
    // the login state without a new login
    EXPECT_TRUE(dm->Settings.QYBJ);
    EXPECT_EQ(dm->Settings.QYND, 2024);
    EXPECT_EQ(dm->Settings.QYYF, 7);
    EXPECT_EQ(dm->Settings.DQYF, 7);
    // the window now offers the reverse
    EXPECT_TRUE(w.PageControl1->isTabVisible(1));
    EXPECT_FALSE(w.PageControl1->isTabVisible(0));
    EXPECT_EQ(w.BitBtn1->text(), "账套取消启用");
    EXPECT_TRUE(w.EditQYND->isReadOnly());
    EXPECT_TRUE(w.EditQYYF->isReadOnly());
    // and a fresh load agrees
    reloadLogin();
    EXPECT_TRUE(dm->Settings.QYBJ);
    EXPECT_EQ(dm->Settings.DQYF, 7);
}

TEST_P(BooksWindow, CancellingReturnsTheCurrentMonthToTheFirst)
{
    // The current month 9 differs from the start month 3, so a cancel that failed to reset it
    // would show.
    db::exec(conn(), "update GG_XTBL set QYBJ='T', QYND=2024, QYYF=3, DQYF=9");
    reloadLogin();
    TFormZT_QY w;
    EXPECT_EQ(w.BitBtn1->text(), "账套取消启用");
    EXPECT_EQ(w.EditDQYF->text(), "9");
    prompter.answerYes();
    w.BitBtn1Click();
    EXPECT_EQ(prompter.last().text, "账套取消启用成功！");
    // Only the flag and DQYF change (9 becomes 3); the start year and month stay as they were.
    EXPECT_EQ(stored(), QStringList({"F", "2024", "3", "3"}));
    EXPECT_FALSE(dm->Settings.QYBJ);
    EXPECT_EQ(dm->Settings.DQYF, 3);
    EXPECT_EQ(w.EditDQYF->text(), "3");
}

TEST_P(BooksWindow, MissingRightNoAnswerAndBadPeriodsChangeNothing)
{
    const QStringList before = stored();
    struct Case {
        const char* name;
        QString rights, year, month;
        int answer;            // 0: no question expected
        QString lastText;
    };
    // An empty lastText means the wording is not checked. The bad-period cases all hold the
    // enabling right, so the period alone stops them; 13 and 0 lie just outside the range 1 to 12.
    const Case cases[] = {
        {"no right to enable", "'ZTQXQY'", "2024", "7", 0, ""},
        {"answered No", "'ZTQY'", "2024", "7", mb::IdNo, "您确信要[账套启用]吗?"},
        {"month 13", "'ZTQY'", "2024", "13", 0, "[启用月份]必须是1到12之间的整数！"},
        {"month 0", "'ZTQY'", "2024", "0", 0, "[启用月份]必须是1到12之间的整数！"},
        {"two-digit year", "'ZTQY'", "24", "7", 0, "[启用年度]必须是四位数字的年份！"},
        {"year with letters", "'ZTQY'", "20x4", "7", 0, "[启用年度]必须是四位数字的年份！"},
    };
    for (const Case& c : cases) {
        // The prompter is shared by all cases while the window is new in each, so prompts left
        // from the last case must go first.
        prompter.clear();
        dm->OtherRights = c.rights;
        TFormZT_QY w;
        w.EditQYND->setText(c.year);
        w.EditQYYF->setText(c.month);
        if (c.answer)
            prompter.answer(c.answer);
        w.BitBtn1Click();
        // Even a refusal tells the user something. The assert also protects the call to last()
        // below.
        ASSERT_GE(prompter.count(), 1) << c.name;
        if (!c.lastText.isEmpty()) {
            EXPECT_EQ(prompter.last().text, c.lastText) << c.name;
        }
        for (const testkit::Prompt& p : prompter.prompts()) {
            if (c.answer == 0) {
                EXPECT_FALSE(p.text.startsWith("您确信要")) << c.name;
            }
        }
        // The snapshot dates from before the loop, so a change made by any case is caught.
        EXPECT_EQ(stored(), before) << c.name;
        EXPECT_FALSE(dm->Settings.QYBJ) << c.name;
    }
}

TEST_P(BooksWindow, NoRightToCancelAsksNothing)
{
    db::exec(conn(), "update GG_XTBL set QYBJ='T', QYND=2024, QYYF=3, DQYF=9");
    reloadLogin();
    // Only the enabling right is left, while the books are already enabled and the button would
    // cancel them.
    dm->OtherRights = "'ZTQY'";
    TFormZT_QY w;
    w.BitBtn1Click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_FALSE(prompter.last().text.startsWith("您确信要"));
    EXPECT_EQ(stored(), QStringList({"T", "2024", "3", "9"}));
}

TEST_P(BooksWindow, TheStateMovesOnlyFromTheOneShown)
{
    // The window is built before the row changes, so it still offers to enable books that are
    // already enabled.
    TFormZT_QY w;
    // another administrator enabled the books meanwhile
    db::exec(conn(), "update GG_XTBL set QYBJ='T', QYND=2023, QYYF=1, DQYF=5");
    w.EditQYND->setText("2024");
    w.EditQYYF->setText("7");
    prompter.answerYes();
    w.BitBtn1Click();
    EXPECT_TRUE(prompter.last().text.startsWith("账套启用失败！原因：")) << prompter.last().text.toStdString();
    // The mask keeps only the icon part of the flags, so the choice of buttons does not affect the
    // comparison.
    EXPECT_EQ(prompter.last().flags & 0xF0, mb::IconWarning);
    EXPECT_EQ(stored(), QStringList({"T", "2023", "1", "5"}));
    EXPECT_FALSE(dm->Settings.QYBJ);  // the login keeps what it had
}

INSTANTIATE_BOTH_KINDS(BooksWindow);
