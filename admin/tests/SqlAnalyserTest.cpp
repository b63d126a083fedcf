/*
 * Runs the SQL analyser window and its free functions against a test database and checks the
 * printed text, the message boxes and the logged rows. The fixture publishes its data module
 * through the global FormDM; a test types into Memo1, calls tbRunClick and reads Memo2, while
 * prompter records the boxes and gives the scripted answers. The last test stands outside the
 * fixture: it makes its own PostgreSQL database and login role, so it also has to take both down
 * in the right order.
 */
#include "FxqForm.h"
#include "SqlAnalyser.h"
#include "UserManagerForm.h"
#include "session/DMForm.h"

#include "DataModuleTest.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

class SqlAnalyserTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        FormDM = dm.get();
        dm->OperatorCode = "0000";
        db::exec(conn(), "insert into BM_WLDW (BM, MC) values ('W1', '甲'), ('W2', '乙公司')");
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so nothing can reach the module through the
        // global while it is being taken apart.
        FormDM = nullptr;
        DataModuleTest::TearDown();
    }
    int logged(const QString& like)
    {
        // The caller supplies the wildcards. The pattern is bound as a parameter, so a logged
        // statement with quotes in it, such as MC='丙', needs no escaping.
        return db::scalar(conn(), "select count(*) from GG_LOG where CONTENT like :c", {{"c", like}}).toInt();
    }
};

TEST_P(SqlAnalyserTest, TheKindOfATypedText)
{
    EXPECT_EQ(analyser::KindOf("   SELECT 1"), analyser::TextKind::Query);
    EXPECT_EQ(analyser::KindOf("\n Update T set A=1"), analyser::TextKind::Statement);
    EXPECT_EQ(analyser::KindOf("insert into T values (1)"), analyser::TextKind::Statement);
    EXPECT_EQ(analyser::KindOf("1+1"), analyser::TextKind::Expression);
    EXPECT_TRUE(analyser::AsksFirst(" DROP table T"));
    EXPECT_FALSE(analyser::AsksFirst("insert into T values (1)"));
    // Widths count characters, not screen columns: 乙公司 is 3 characters wide, so each line is
    // (2+1)+(3+1) = 7 long, and so are the rules. The output has five fixed lines (three rules,
    // titles, summary) plus one per row.
    EXPECT_EQ(analyser::FormatTable({"BM", "MC"}, {{"W1", "甲"}, {"W2", "乙公司"}}, 0),
              (QStringList{"-------", "BM MC  ", "-------", "W1 甲   ", "W2 乙公司 ", "-------", "本次查询耗时0秒,共2条记录"}));
}

TEST_P(SqlAnalyserTest, TheAdministratorQueriesRunsAndComputes)
{
    TFormFxq w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "迷你分析器");
    w.Memo1->setPlainText("  SELECT BM, MC from BM_WLDW where BM like 'W%' order by BM");
    w.tbRunClick();
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    QStringList lines = w.Memo2->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 7) << w.Memo2->toPlainText().toStdString();
    // PostgreSQL folds unquoted column names to lower case, hence the toUpper.
    EXPECT_EQ(lines[1].trimmed().toUpper(), "BM MC");
    EXPECT_EQ(lines[3].trimmed(), "W1 甲");
    EXPECT_EQ(lines[6], "本次查询耗时0秒,共2条记录");

    w.Memo1->setPlainText("select BM from BM_WLDW where BM='none'");
    w.tbRunClick();
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的数据！"});
    // An empty result gives only the message: Memo2 still holds the 5+2 lines of the first query.
    EXPECT_EQ(w.Memo2->toPlainText().split('\n').size(), 7);

    w.Memo1->setPlainText("1+1");
    w.tbRunClick();
    lines = w.Memo2->toPlainText().split('\n');
    // Output is appended after a blank line, so the first seven lines are the old table and the
    // rest belongs to this run.
    EXPECT_EQ(lines.mid(7), (QStringList{"", "1+1", "=2"}));

    // Two statements in one run, a wrong one, a write inside a query: "命令有误！", the box kept.
    const QString before = w.Memo2->toPlainText();
    for (const QString& bad : QStringList{"select 1; delete from BM_WLDW", "1; delete from BM_WLDW",
                                          "delete from BM_WLDW; delete from BM_WLDW", "select * from NO_SUCH",
                                          "1+", "update BM_WLDW set MC='x'; select 1",
                                          "select load_extension('/tmp/x')"}) {
        prompter.clear();
        // Yes is scripted anew for each text because some of these start with a change and may ask
        // first. For the same reason only the last message is compared.
        prompter.answerYes();
        w.Memo1->setPlainText(bad);
        w.tbRunClick();
        EXPECT_EQ(prompter.texts().last(), "命令有误！") << bad.toStdString();
        EXPECT_EQ(w.Memo2->toPlainText(), before);
    }
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW where BM like 'W%'").toInt(), 2);

    // A change asks first (No by default); Yes commits it.
    prompter.clear();
    w.Memo1->setPlainText("update BM_WLDW set MC='丙' where BM='W1'");
    // No answer is scripted here, which counts as No: the name stays 甲 and, as the count of log
    // rows below shows, the run is not logged.
    w.tbRunClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要执行吗?"});
    EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='W1'").toString(), "甲");
    prompter.clear();
    prompter.answerYes();
    w.tbRunClick();
    EXPECT_EQ(prompter.texts().last(), "操作成功(耗时0秒)！");
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='W1'").toString(), "丙");
    // An insert does not ask.
    prompter.clear();
    w.Memo1->setPlainText("insert into BM_WLDW (BM, MC) values ('W3', '丁')");
    w.tbRunClick();
    EXPECT_EQ(prompter.texts(), QStringList{"操作成功(耗时0秒)！"});

    // Every run is logged, the refused ones too.
    EXPECT_EQ(logged("迷你分析器：update BM_WLDW set MC='丙'%"), 1);
    EXPECT_EQ(logged("迷你分析器：select 1; delete from BM_WLDW%"), 1);
    // Three runs that print or find nothing, seven bad ones, the confirmed update and the insert
    // make 3+7+1+1 = 12. The update answered with No is not among them. The lambda lists the log
    // only when the check fails.
    EXPECT_EQ(logged("迷你分析器：%"), 12) << [&] {
        QStringList all;
        db::Query q(conn(), "select CONTENT from GG_LOG order by ID");
        q.exec();
        while (q.next())
            all << q.value(0).toString();
        return all.join("\n").toStdString();
    }();
}

TEST_P(SqlAnalyserTest, EnterRunsAndAnyoneElseIsRefused)
{
    TFormFxq w(nullptr, *dm);
    w.show();
    w.activateWindow();
    // A widget holds the keyboard focus only in an active window, and the deletion below depends
    // on which box has it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Memo1->setFocus();
    QTest::keyClicks(w.Memo1, "2*3");
    QTest::keyClick(w.Memo1, Qt::Key_Return);
    EXPECT_EQ(w.Memo1->toPlainText(), "2*3") << "no line break";
    EXPECT_EQ(w.Memo2->toPlainText(), "2*3\n=6");
    // 删除 clears the box that had the focus.
    w.Memo2->setFocus();
    w.tbDeleteClick();
    EXPECT_TRUE(w.Memo2->toPlainText().isEmpty());
    EXPECT_EQ(w.Memo1->toPlainText(), "2*3");

    // The name is looked at on each run, not when the window is built: the window that has just
    // computed 2*3 now refuses.
    dm->LoginName = "clerk";
    w.tbRunClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您不是[系统管理员]，不能执行此项操作！"});
    EXPECT_TRUE(w.Memo2->toPlainText().isEmpty());
}

TEST_P(SqlAnalyserTest, TheScriptIsOpenedAndSavedToTheRememberedFile)
{
    TFormFxq w(nullptr, *dm);
    const QString file = folder.path() + "/script.txt";
    w.Memo1->setPlainText("select 1");
    ASSERT_TRUE(w.SaveFile(file));
    w.Memo1->setPlainText("select 2");
    // SaveFile has made this path the remembered one, so "select 2" must replace "select 1" in the
    // file.
    w.tbSaveClick();  // to the remembered file, without asking
    w.Memo1->clear();
    ASSERT_TRUE(w.LoadFile(file));
    EXPECT_EQ(w.Memo1->toPlainText(), "select 2");
    EXPECT_EQ(w.FileName(), file);
}

INSTANTIATE_BOTH_KINDS(SqlAnalyserTest);

// On a server set the analyser runs on the operator's own login: what the login group may not do
// the database refuses, even to "admin".
TEST(SqlAnalyserLogin, TheOperatorsOwnLoginBoundsWhatTypedSqlMayDo)
{
    REQUIRE_POSTGRES();
    // Held by pointer so that the database can be dropped at a chosen moment, before the role.
    auto owned = std::make_unique<testkit::TestDatabase>(db::Kind::PostgreSQL, testkit::Contents::BaseData);
    testkit::TestDatabase& set = *owned;
    // Roles are shared by the whole cluster, so a random suffix keeps runs side by side from
    // clashing.
    const QString role = "fxq" + QUuid::createUuid().toString(QUuid::Id128).left(8).toLower();
    DatabaseLogins::CreateLogin(set.conn(), role, "pw");
    testkit::ProgramFolder folder;
    testkit::ScriptedPrompter prompter;
    {
        auto dm = folder.makeDataModule();
        FormDM = dm.get();
        dm->MainConnection.open(set.params());
        dm->LoginName = "admin";
        dm->OperatorCode = "0000";
        {
            TFormFxq w(nullptr, *dm);
            // First on the administrator's connection; then the session switches to the login,
            // and so does the analyser.
            w.Memo1->setPlainText("select MM from BM_YG");
            w.tbRunClick();
            db::ConnectParams p = set.params();
            p.user = role;
            p.password = "pw";
            dm->MainConnection.close();
            dm->MainConnection.open(p);
            // Emptied after the administrator's query, so that the box still being empty after the
            // loop shows that none of the refused texts printed a result.
            w.Memo2->clear();
            // LoginName is still "admin", so the window's own check lets these through and the
            // refusal comes from the database.
            for (const QString& refused : QStringList{"update BM_YG set QX_CD='*'", "select MM from BM_YG",
                                                      "drop table BM_WLDW", "alter table BM_WLDW add X int"}) {
                prompter.clear();
                prompter.answerYes();
                w.Memo1->setPlainText(refused);
                w.tbRunClick();
                EXPECT_EQ(prompter.texts().last(), "命令有误！") << refused.toStdString();
            }
            EXPECT_TRUE(w.Memo2->toPlainText().isEmpty());
            prompter.clear();
            w.Memo1->setPlainText("select count(*) as N from BM_YG");
            w.tbRunClick();
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        }
        EXPECT_EQ(db::scalar(set.conn(), "select count(*) from BM_YG where QX_CD='*'").toInt(), 0);
        EXPECT_TRUE(set.conn().columnsOf("BM_WLDW").size() > 0);
        // One query as administrator, four refused texts and the count make 1+4+1 = 6: the limited
        // login can still write its log rows.
        EXPECT_EQ(db::scalar(set.conn(), "select count(*) from GG_LOG where CONTENT like :c", {{"c", "迷你分析器：%"}}).toInt(), 6);
        dm->MainConnection.close();
        FormDM = nullptr;
    }
    // Roles are the cluster's: dropped once the database is gone.
    const QString database = set.params().database;
    // The name was copied first because set refers into this object. PostgreSQL does not drop a
    // role that still holds rights in a database, so the database has to go before it.
    owned.reset();
    db::Connection server;
    server.open(testkit::postgresParams("postgres"));
    server.execute("DROP ROLE IF EXISTS \"" + role + "\"");
    server.execute("DROP ROLE IF EXISTS \"" + DatabaseLogins::LoginGroup(database) + "\"");
}

}  // namespace
