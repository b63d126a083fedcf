// The review queue without its window: the buttons by review mode, state and login, the submit,
// accept and on-site review claims (also from two workstations at once), the delete with its
// refusals, and the poll with its reminder sound.
#include "ReviewQueue.h"

#include "DataModuleTest.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "devices/SoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <latch>
#include <thread>

namespace {

using namespace clinic;

// Compares the whole button set for each row, so a button that is wrongly on fails just as one
// that is wrongly off.
TEST(ReviewQueueButtons, ByModeStateAndLogin)
{
    struct Case {
        int mode;
        const char* sfzt;
        const char* login;
        bool submit, accept, audit, remove;
        const char* caption;  // empty: unchanged
    };
    // State "1" or "5" gives submit in mode 0 and audit in mode 1; state "2" gives accept and "3"
    // audit in both. Mode 2 gets neither button at state "1". An ordinary login may remove only at
    // "1" and "5", while admin, in any letter case, may also do so at "2" to "4". States outside 1
    // to 5 turn everything off, even for admin, and " 1" counts as 1.
    const Case cases[] = {
        {0, "1", "zs", true, false, false, true, "编辑[&M]"},     {0, "5", "zs", true, false, false, true, "编辑[&M]"},
        {1, "1", "zs", false, false, true, true, "编辑[&M]"},     {1, "5", "admin", false, false, true, true, "编辑[&M]"},
        {0, "2", "zs", false, true, false, false, "调阅[&L]"},    {0, "2", "Admin", false, true, false, true, "调阅[&L]"},
        {1, "2", "admin", false, true, false, true, "调阅[&L]"},  {0, "3", "zs", false, false, true, false, "调阅[&L]"},
        {1, "3", "zs", false, false, true, false, "调阅[&L]"},    {0, "3", "admin", false, false, true, true, "调阅[&L]"},
        {0, "4", "zs", false, false, false, false, "调阅[&L]"},   {1, "4", "admin", false, false, false, true, "调阅[&L]"},
        {0, "0", "admin", false, false, false, false, ""},        {1, "6", "admin", false, false, false, false, ""},
        {0, "", "admin", false, false, false, false, ""},         {1, "x", "admin", false, false, false, false, ""},
        {2, "1", "zs", false, false, false, true, "编辑[&M]"},    {2, "3", "zs", false, false, true, false, "调阅[&L]"},
        {0, " 1", "zs", true, false, false, true, "编辑[&M]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("mode %1 state '%2' %3").arg(c.mode).arg(c.sfzt, c.login).toStdString());
        const QueueButtons b = QueueButtonsFor(c.mode, QString(c.sfzt), c.login);
        EXPECT_EQ(b.submit, c.submit);
        EXPECT_EQ(b.accept, c.accept);
        EXPECT_EQ(b.audit, c.audit);
        EXPECT_EQ(b.remove, c.remove);
        EXPECT_EQ(b.modifyCaption, QString(c.caption));
    }
    // The state goes from text to number and then to name. Text that is no number ends in an empty
    // name, just like a number out of range.
    EXPECT_EQ(ReviewStateName(ReviewStateNumber(QString("5"))), QString("审方退回"));
    for (const char* s : {"0", "6", "", "x"})
        EXPECT_EQ(ReviewStateName(ReviewStateNumber(QString(s))), QString()) << s;
}

TEST(ReviewQueueOptions, IntervalModesAndSoundPath)
{
    QTemporaryDir dir;
    const QString program = dir.path();
    IniFile ini(dir.filePath("Default.ini"));
    // Nothing set: on-site review, password, no polling, the default sound beside the program.
    QueueOptions o = ReadQueueOptions(&ini, program);
    EXPECT_EQ(o.reviewMode, 1);
    EXPECT_EQ(o.verifyMode, 1);
    EXPECT_EQ(o.pollSeconds, 0);
    EXPECT_EQ(o.soundFile, QDir(program).filePath("Sound/你有新的处方了1.wav"));
    // A null ini pointer is allowed and leaves polling off.
    EXPECT_EQ(ReadQueueOptions(nullptr, program).pollSeconds, 0);
    // All three numbers differ from the defaults above, so a key that was not read would show. The
    // options are a snapshot: they have to be read again after the file changes.
    ini.WriteInteger("CFD", "SFLX", 0);
    ini.WriteInteger("CFD", "YZLX", 0);
    ini.WriteInteger("CFD", "JGSJ", 30);
    ini.WriteString("CFD", "Sound", "叮咚.wav");
    o = ReadQueueOptions(&ini, program);
    EXPECT_EQ(o.reviewMode, 0);
    EXPECT_EQ(o.verifyMode, 0);
    EXPECT_EQ(o.pollSeconds, 30);
    EXPECT_EQ(o.soundFile, QDir(program).filePath("Sound/叮咚.wav"));
    // A value with a path separator is the file itself; never a command line.
    for (const char* given : {"/srv/sounds/ding.wav", "sounds/ding.wav", "C:\\Sound\\ding.wav", "a.wav; rm -rf x/"}) {
        // A slash or a backslash each count as a separator. The last value has one at its end, so
        // it comes back unchanged as a file name, blanks and semicolon included. A bare name such
        // as 叮咚.wav goes under Sound instead.
        ini.WriteString("CFD", "Sound", given);
        EXPECT_EQ(ReadQueueOptions(&ini, program).soundFile, QString(given)) << given;
    }
    // A name of blanks alone counts as not set and gives the default sound.
    EXPECT_EQ(ReminderSoundPath(program, "  "), QDir(program).filePath("Sound/你有新的处方了1.wav"));
}

// The reminder reaches the system's player as a file, also when its name starts with "-" (a
// recording stand-in for the player program writes down what it was given).
TEST(ReviewQueueSound, TheFileIsNeverAnOptionOfThePlayer)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("player.sh");
    const QString seen = dir.filePath("args.txt");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script appends each argument on a line of its own, so an argument with blanks stays in
    // one piece when the file is split again at the line ends.
    f.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(seen).toUtf8());
    f.close();
    // The file has to be closed and executable before it can be started as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& file : {QString("-D.wav"), dir.filePath("叮咚.wav")}) {
        // The script appends, so the record of the previous round has to go first.
        QFile::remove(seen);
        // The record is read right after this call, so Play has to return only once the player has
        // done its work.
        devices::AplaySoundPlayer(10000, program).Play(file);
        QFile args(seen);
        ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << file.toStdString();
        const QStringList given = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
        // Stops here if nothing was recorded, since back() on an empty list is undefined.
        ASSERT_FALSE(given.isEmpty());
        EXPECT_EQ(given.back(), file);
        // "--" has to be the last but one: in a list that ends with "--" and "-D.wav", the player
        // takes the second as a file name. Without it, the leading dash would make it an option.
        const qsizetype at = given.indexOf("--");
        EXPECT_EQ(at, given.size() - 2) << "the options end before the file: " << given.join(' ').toStdString();
    }
}

class ReviewQueueTest : public testkit::DataModuleTest {
protected:
    // Stores a header with one line. SH is 'F' and SFYS a fixed old name, so the tests can see
    // whether an action touched them. Without a valid time a fixed one is used, which keeps the
    // poll tests free of the clock. A yy of "T" marks a prescription that a sales slip refers to.
    void store(const QString& id, const QString& sfzt, const QDateTime& rq = {}, const QString& yy = "F",
               const QString& zdr = "张三")
    {
        db::exec(conn(), "insert into CFD_ZB (ID, ZDR, SH, YY, SFZT, XM, SFYS, RQ, BMBM) "
                         "values (:id, :zdr, 'F', :yy, :sfzt, '病人', '旧药师', :rq, '01')",
                 {{"id", id}, {"zdr", zdr}, {"yy", yy}, {"sfzt", sfzt},
                  {"rq", rq.isValid() ? rq : QDateTime(QDate(2024, 5, 6), QTime(9, 0))}});
        db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, YPMC, ZL) values (:id, 1, 1, 'Y1', '阿莫西林', 2)",
                 {{"id", id}});
    }
    // SFZT|SH|SFYS of a stored prescription.
    QString row(const QString& id)
    {
        db::Query q(conn(), "select SFZT, SH, SFYS from CFD_ZB where ID=:id");
        q.bind("id", id).exec();
        // A missing row gets a text of its own, so a deleted prescription cannot be confused with
        // one whose columns are empty.
        if (!q.next())
            return "<none>";
        return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join('|');
    }
    // Counts the lines without joining the header, so lines left behind after their header was
    // deleted would still be counted.
    int lines(const QString& id)
    {
        return db::scalar(conn(), "select count(*) from CFD_MX where ID=:id", {{"id", id}}).toInt();
    }
};

// Submit and accept move only the state shown; submit leaves SH to the review, accept names the
// pharmacist.
TEST_P(ReviewQueueTest, SubmitAndAcceptClaimTheShownState)
{
    struct Case {
        const char* stored;
        const char* shown;
        bool accept;
        bool ok;
        const char* after;
    };
    // The claim holds only if the stored state still equals the shown one and the action fits it.
    // Stored "2", shown "1" refuses a submit and leaves the row as it was. Stored and shown "4"
    // agree, yet accepting is refused, as only "2" can be accepted. Only a successful accept puts
    // 李药师 in SFYS.
    const Case cases[] = {
        {"1", "1", false, true, "2|F|旧药师"}, {"5", "5", false, true, "2|F|旧药师"},
        {"2", "1", false, false, "2|F|旧药师"},  // submitted elsewhere meanwhile
        {"2", "2", true, true, "3|F|李药师"},   {"3", "2", true, false, "3|F|旧药师"},  // accepted elsewhere
        {"1", "2", true, false, "1|F|旧药师"},   {"4", "4", true, false, "4|F|旧药师"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString("Q%1").arg(n++);
        SCOPED_TRACE(id.toStdString());
        store(id, c.stored);
        const ReviewOutcome r = c.accept ? AcceptPrescription(conn(), id, c.shown, "李药师")
                                         : SubmitPrescription(conn(), id, c.shown);
        EXPECT_EQ(r.ok, c.ok);
        // Each refusal in this table is reported as lost, including the one where the shown state
        // was right but not acceptable.
        EXPECT_EQ(r.lost, !c.ok);
        EXPECT_EQ(row(id), QString(c.after));
    }
}

// Two workstations act on one listed prescription at once: exactly one claim holds, the other is
// told the state changed (not a database error), and the row shows the winner's write.
TEST_P(ReviewQueueTest, TwoWorkstationsOneWins)
{
    const QDateTime now(QDate(2024, 5, 6), QTime(10, 0));
    struct Case {
        const char* name;
        const char* stored;
        std::function<ReviewOutcome(db::Connection&, const QString&, int)> act;
    };
    // The position in this table gives the prescription its ID, T0 to T3, and the checks after the
    // loop use those IDs. A case put in the middle has to move them too.
    const Case cases[] = {
        {"two accept", "2",
         [](db::Connection& c, const QString& id, int i) {
             return AcceptPrescription(c, id, "2", i == 0 ? "甲药师" : "乙药师");
         }},
        {"two submit", "1", [](db::Connection& c, const QString& id, int) { return SubmitPrescription(c, id, "1"); }},
        {"submit and on-site review", "1",
         [now](db::Connection& c, const QString& id, int i) {
             return i == 0 ? SubmitPrescription(c, id, "1")
                           : WriteReview(c, id, "1", {"4", "同意", "乙药师", "G2"}, now);
         }},
        {"two on-site reviews", "3",
         [now](db::Connection& c, const QString& id, int i) {
             return WriteReview(c, id, "3", {i == 0 ? "4" : "5", "", i == 0 ? "甲药师" : "乙药师", "G"}, now);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("T%1").arg(n++);
        store(id, c.stored);
        ReviewOutcome outcomes[2];
        // Both workers connect first and then wait for each other, so a slow connection does not
        // let one finish before the other starts.
        std::latch ready(2);
        auto work = [&](int i) {
            // Each worker opens its own connection in its own thread, as two workstations would; a
            // shared one would not test the database's handling of rival writes.
            auto connection = database().connect();
            ready.arrive_and_wait();
            // Each thread writes only its own element, and both are read after the joins, so no
            // lock is needed.
            outcomes[i] = c.act(*connection, id, i);
        };
        std::thread a(work, 0), b(work, 1);
        a.join();
        b.join();
        // Fails if both claims hold and also if neither does. It is an ASSERT because the loser is
        // worked out from the two being different.
        ASSERT_NE(outcomes[0].ok, outcomes[1].ok) << outcomes[0].message.toStdString() << outcomes[1].message.toStdString();
        const int loser = outcomes[0].ok ? 1 : 0;
        EXPECT_TRUE(outcomes[loser].lost) << outcomes[loser].message.toStdString();
        EXPECT_FALSE(outcomes[1 - loser].lost);
    }
    EXPECT_TRUE(row("T0") == "3|F|甲药师" || row("T0") == "3|F|乙药师") << row("T0").toStdString();
    EXPECT_EQ(row("T1"), "2|F|旧药师");
    // Either side may win, so both end states are allowed, but no mixture: a submit keeps the old
    // name and SH 'F', an approval writes "4", 'T' and the reviewer. A return, as in T3, writes
    // "5" and leaves SH at 'F'.
    EXPECT_TRUE(row("T2") == "2|F|旧药师" || row("T2") == "4|T|乙药师") << row("T2").toStdString();
    EXPECT_TRUE(row("T3") == "4|T|甲药师" || row("T3") == "5|F|乙药师") << row("T3").toStdString();
}

TEST(ReviewQueueDelete, Refusals)
{
    struct Case {
        const char* login;
        const char* maker;
        const char* sfzt;
        const char* yy;
        const char* refusal;
    };
    // Ownership compares the maker with the user's name, 张三, not with the login "zs". Admin passes
    // over ownership and may delete at "2" and "4", but not at "0". The sales slip reference stops
    // everyone, admin included.
    const Case cases[] = {
        {"zs", "张三", "1", "F", ""},
        {"zs", "张三", "5", "F", ""},
        {"zs", "李四", "1", "F", "该处方非您本人录入，不能删除！"},
        {"zs", "张三", "2", "F", "【删除处方】失败，原因：审方状态已改变！"},
        {"zs", "张三", "4", "F", "【删除处方】失败，原因：审方状态已改变！"},
        {"admin", "李四", "2", "F", ""},
        {"ADMIN", "李四", "4", "F", ""},
        {"admin", "李四", "0", "F", "【删除处方】失败，原因：审方状态已改变！"},
        {"admin", "李四", "1", "T", "该处方已被销售单引用，不能删除！"},
        {"zs", "张三", "1", "T", "该处方已被销售单引用，不能删除！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeleteRefusal(c.login, "张三", c.maker, QString(c.sfzt), QString(c.yy)), QString(c.refusal))
            << c.login << c.maker << c.sfzt << c.yy;
}

// Lines and header go together; a refusal found on the stored row, or a row gone, deletes nothing.
TEST_P(ReviewQueueTest, DeleteRemovesLinesAndHeaderTogether)
{
    store("D1", "1");
    store("D2", "2");  // submitted after it was listed as "1"
    store("D3", "1", {}, "T");
    // At state "3" and made by someone else, this one is refused to an ordinary user twice over,
    // so deleting it as admin shows that both limits are lifted.
    store("D4", "3", {}, "F", "李四");
    ReviewOutcome r = DeletePrescription(conn(), "D1", "zs", "张三");
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(row("D1"), "<none>");
    EXPECT_EQ(lines("D1"), 0);
    // D2 fails on its state and D3 on its sales slip reference. Both count as lost, since the list
    // the user acted on did not show what is stored. The line count proves that the lines were not
    // deleted ahead of the refusal.
    for (const char* id : {"D2", "D3"}) {
        r = DeletePrescription(conn(), id, "zs", "张三");
        EXPECT_FALSE(r.ok) << id;
        EXPECT_TRUE(r.lost) << id;
        EXPECT_NE(row(id), "<none>") << id;
        EXPECT_EQ(lines(id), 1) << id;
    }
    // Deleting the same prescription again finds no row and gives a different message from the one
    // for a changed state.
    r = DeletePrescription(conn(), "D1", "zs", "张三");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QString("单据已被其他用户修改或删除。"));
    r = DeletePrescription(conn(), "D4", "admin", "管理员");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(lines("D4"), 0);
}

// The poll asks for a submitted prescription newer than the last one shown; the sound plays
// each tick until a retrieval has shown it.
TEST_P(ReviewQueueTest, PollSoundsUntilARetrievalShowsTheNewest)
{
    QTemporaryDir program;
    QDir(program.path()).mkpath("Sound");
    const QString bare = QDir(program.path()).filePath("Sound/你有新的处方了1.wav");
    const QString pathed = QDir(program.path()).filePath("ding.wav");
    // Both files have to exist, because a reminder whose file is missing returns false, as the
    // ".missing" call below shows.
    for (const QString& f : {bare, pathed}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    // Only a later time counts as new: SAME has exactly this time and must not sound, and neither
    // must NEWREG, which is later but still at state "1".
    const QDateTime seen(QDate(2024, 5, 6), QTime(9, 0));
    store("OLD", "2", seen.addSecs(-60));  // submitted, but older than what was shown
    store("SAME", "2", seen);
    store("NEWREG", "1", seen.addSecs(60));  // newer, but not submitted
    devices::RecordingSoundPlayer player;
    EXPECT_FALSE(RemindOfSubmissions(conn(), seen, bare, player));
    EXPECT_TRUE(player.played().isEmpty());

    store("NEW", "2", seen.addSecs(120));
    // The same time is passed twice and both calls sound: the reminder keeps no memory of its own,
    // and only a later time from the caller quiets it.
    EXPECT_TRUE(RemindOfSubmissions(conn(), seen, bare, player));
    EXPECT_TRUE(RemindOfSubmissions(conn(), seen, pathed, player));
    EXPECT_FALSE(RemindOfSubmissions(conn(), seen, pathed + ".missing", player));
    EXPECT_EQ(player.played(), (QStringList{bare, pathed}));

    // A retrieval that lists the newest stops the reminder; the time never moves back.
    RowSet rows(conn());
    rows.Open("select ID, RQ from CFD_ZB order by RQ, ID");
    // NewestSeen takes the latest RQ in the rows, whatever the state, but never less than the time
    // given. The rows run to +120 seconds, so from +0 it gives +120, and from +720 it stays at
    // +720.
    const QDateTime shown = NewestSeen(rows, seen);
    EXPECT_EQ(shown, seen.addSecs(120));
    EXPECT_FALSE(RemindOfSubmissions(conn(), shown, bare, player));
    EXPECT_EQ(NewestSeen(rows, shown.addSecs(600)), shown.addSecs(600));
}

INSTANTIATE_BOTH_KINDS(ReviewQueueTest);

}  // namespace
