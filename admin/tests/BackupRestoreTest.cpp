/*
 * Backs up an account set to a file, changes the set, restores it and then compares rows, the
 * backup log and what is left over on disk or on the server. The cases are written for SQLite and
 * PostgreSQL alike, and the ones about a dump program or server roles are skipped for SQLite. The
 * fixture puts one 'kept' row into the set, and rows added later in a case tell whether the set
 * now holds the backup's data or the changed data. Failures are forced by a blocked temporary
 * path, fake dump scripts and replaced restore steps. After a refused restore the set must still
 * be open with its rows in place.
 */
#include "BackupRestore.h"
#include "TestDatabase.h"
#include "session/AccountSetFiles.h"
#include "UserManagerForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace BackupRestore;

namespace {

class BackupRestoreTest : public testkit::BothKinds {
protected:
    BackupRestoreTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('01', 'kept')");
        // The time is fixed, so the name can be foretold: 13 August 2026 at 09:05 gives
        // set(202608130905).bak.
        target = QDir(folder.path()).filePath(BackupFileName("set", QDateTime(QDate(2026, 8, 13), QTime(9, 5))));
    }
    int groups(const char* name)
    {
        // Counts by MC, the text a case gives its rows, so 'kept', 'later' and 'changed' can be
        // told apart whatever their BM is.
        return db::scalar(conn(), "SELECT count(*) FROM BM_QXZ WHERE MC=:m", {{"m", QString(name)}}).toInt();
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        // ASSERT_TRUE needs a function that returns void. When it fails it leaves this helper, not
        // the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        // A file that cannot be opened reads as empty, so comparing with "old backup" also fails
        // when the file is gone.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts what a restore builds beside the set before the swap: for SQLite a file with
    // ".restore" added to the set's name, for PostgreSQL databases named after the set with "_r"
    // and more behind it. Zero after a restore, good or failed, means it cleared up after itself.
    int restoreBuilds()
    {
        if (conn().kind() == db::Kind::SQLite)
            return QFileInfo::exists(conn().params().file + ".restore") ? 1 : 0;
        return db::scalar(conn(), "SELECT count(*) FROM pg_database WHERE datname LIKE :n", {{"n", conn().params().database + "_r%"}}).toInt();
    }

    QTemporaryDir folder;
    QString target;
};

TEST_P(BackupRestoreTest, BackupChangeRestoreGivesTheBackupsDataAndLog)
{
    EXPECT_TRUE(target.endsWith("set(202608130905).bak"));
    LogBackup(conn(), "/earlier.bak", "PC0", "0000");
    BackupSet(conn(), target, {"PC1", "0001"});
    EXPECT_EQ(KindOfFile(target), GetParam() == db::Kind::SQLite ? FileKind::SQLite : FileKind::PostgreSQL);
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
    // Qt reports the rights of the current user as well as those of the owner. The user bits are
    // masked out, which leaves exactly owner read and write, with nothing for group or others.
    EXPECT_EQ(QFileInfo(target).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "readable by its owner only";
    EXPECT_EQ(OriginOf(target), SetOf(conn()));
    // This second backup is logged after the first was taken, so its log row cannot be inside
    // target. It can be listed after the restore only if it is carried over from the set being
    // replaced.
    const QString later = QDir(folder.path()).filePath("later.bak");
    BackupSet(conn(), later, {"PC1", "0001"});

    // One row is added and one altered, so the restore has to remove a row as well as bring back
    // an old value.
    db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('02', 'later')");
    db::exec(conn(), "UPDATE BM_QXZ SET MC='changed' WHERE BM='01'");
    const QString error = RestoreSet(conn(), target);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(conn().isOpen());
    EXPECT_EQ(groups("kept"), 1);
    // Neither count can be negative, so a sum of 0 means that both rows are gone.
    EXPECT_EQ(groups("later") + groups("changed"), 0);
    // The backups logged until the restore stay listed, their own rows once, with who made them.
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_LOG_BF").toInt(), 3);
    for (const QString& f : {QString("/earlier.bak"), target, later})
        EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_LOG_BF WHERE BF_FILE=:f", {{"f", f}}).toInt(), 1) << f.toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT JQH FROM GG_LOG_BF WHERE BF_FILE=:f", {{"f", target}}).toString(), "PC1");
    EXPECT_EQ(restoreBuilds(), 0);
    // And it takes writes again.
    db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('03', 'after')");
    EXPECT_EQ(groups("after"), 1);
}

TEST_P(BackupRestoreTest, AFailedBackupLeavesTheOldOne)
{
    write(target, "old backup");
    // This makes a folder where the temporary file belongs. Having something in it, the folder
    // cannot be opened as a file or removed as an empty folder.
    QDir().mkpath(target + ".part/blocked");  // the temporary file cannot be written
    EXPECT_THROW(BackupSet(conn(), target, {"PC1", "0001"}), db::DbError);
    EXPECT_EQ(read(target), "old backup");
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_LOG_BF").toInt(), 0) << "a failed backup is not logged";
    EXPECT_TRUE(conn().isOpen());
    EXPECT_EQ(groups("kept"), 1);
}

// A stand-in for pg_dump: the script's body runs once "$out" names the file it was told to write.
QString fakeDump(const QString& folder, const QString& name, const QString& body)
{
    const QString file = QDir(folder).filePath(name);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The loop shifts through the arguments and, on meeting -f, keeps the one after it. Called
    // with "-f /x/set.bak.part", it leaves out=/x/set.bak.part for the body, whatever other
    // arguments come before or after.
    f.write(("#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -f ] && out=$2; shift; done\n" + body + "\n").toUtf8());
    // Closing writes the buffer out and must come before the launch: Linux refuses to execute a
    // file that is still open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return file;
}

TEST_P(BackupRestoreTest, ADumpThatDoesNotFinishWellIsAFailureAndLeavesTheOldBackup)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "only a server set is dumped by a program";
    // Apart from the missing program, each script first writes a partial file that starts like a
    // real dump, so only the way the program ends can give the failure away. The "slow" script
    // uses exec, so the sleep takes the shell's place and no child process outlives a kill. The
    // "crashing" one kills itself by a signal, which is no ordinary exit code.
    const struct {
        const char* name;
        QString body;
        QString reason;
    } cases[] = {
        {"slow", "printf PGDMP-partial > \"$out\"; exec sleep 30", "未在规定的1.5秒内完成"},
        {"failing", "printf PGDMP-partial > \"$out\"; echo 'connection refused' >&2; exit 1", "connection refused"},
        {"silent", "printf PGDMP-partial > \"$out\"; exit 3", "返回码3"},
        {"crashing", "printf PGDMP-partial > \"$out\"; kill -KILL $$", "异常终止"},
        {"missing", "", "无法启动"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(target, "old backup");
        // An empty body stands for the program that does not exist: the path is never created, so
        // the start itself fails.
        const QString program = c.body.isEmpty() ? QDir(folder.path()).filePath("no-such-dump")
                                                 : fakeDump(folder.path(), c.name, c.body);
        // Stays empty if nothing is thrown, and then the check below fails, because no case has an
        // empty reason.
        QString reason;
        try {
            // The limit is in milliseconds: 1500 is what the "slow" case expects to read as 1.5
            // seconds.
            BackupSet(conn(), target, {"PC1", "0001"}, {program, 1500});
        } catch (const db::DbError& e) {
            reason = e.message();
        }
        EXPECT_TRUE(reason.contains(c.reason)) << reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target + ".part"));
        EXPECT_EQ(read(target), "old backup");
    }
}

TEST_P(BackupRestoreTest, DamagedOrForeignFilesAreRefusedAndTheSetStays)
{
    const bool sqlite = GetParam() == db::Kind::SQLite;
    const QString damaged = QDir(folder.path()).filePath("damaged.bak");
    const QString foreign = QDir(folder.path()).filePath("foreign.bak");
    // The damaged file has the right first bytes for its kind and rubbish after them, so looking
    // at the start alone would accept it. The length 16 is given because the SQLite header is 15
    // characters and a zero byte, which a plain string would lose.
    write(damaged, (sqlite ? QByteArray("SQLite format 3\0", 16) : QByteArray("PGDMP")) + QByteArray(5000, 'x'));
    // The foreign file starts like a backup of the other kind, so it has to be turned down for its
    // kind and not for damage.
    write(foreign, sqlite ? QByteArray("PGDMP") + QByteArray(100, 'x') : QByteArray("SQLite format 3\0", 16) + QByteArray(100, 'x'));
    for (const QString& file : {damaged, foreign, QDir(folder.path()).filePath("missing.bak")}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(RestoreSet(conn(), file).isEmpty());
        // Asserted, not expected, because the counts below need an open connection.
        ASSERT_TRUE(conn().isOpen());
        EXPECT_EQ(groups("kept"), 1);
        EXPECT_EQ(restoreBuilds(), 0);
    }
    EXPECT_TRUE(RestoreSet(conn(), foreign).contains("不是本账套类型的备份文件"));
}

TEST_P(BackupRestoreTest, AFailedSwapLeavesTheSetUsable)
{
    BackupSet(conn(), target, {"PC1", "0001"});
    db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('02', 'later')");
    RestoreSteps steps;
    // A step reports failure by returning a text that is not empty. Both steps are replaced, so
    // the case need not ask which kind of set it runs on, and "forced" must come back unaltered as
    // the error.
    steps.replaceFile = [](const QString&, const QString&) { return QString("forced"); };
    steps.replaceDatabase = [](db::Connection&, const QString&, const QString&) { return QString("forced"); };
    EXPECT_EQ(RestoreSet(conn(), target, steps), "forced");
    ASSERT_TRUE(conn().isOpen());
    // The 'later' row was added after the backup, so finding it shows that the set was not
    // exchanged.
    EXPECT_EQ(groups("later"), 1);
    EXPECT_EQ(restoreBuilds(), 0);
    // Another session on the set: refused in the restore's own words on both kinds.
    auto other = database().connect();
    // SQLite does not touch the file until the first statement, so the query makes the other
    // session really use the set.
    db::scalar(*other, "SELECT count(*) FROM BM_QXZ");
    // No steps are passed here, so the refusal comes from the restore's own ones.
    EXPECT_EQ(RestoreSet(conn(), target), InUseText(conn()));
    EXPECT_TRUE(InUseText(conn()).startsWith(QStringLiteral("其他用户正在使用账套[") + SetOf(conn()) + "]"));
    ASSERT_TRUE(conn().isOpen());
    EXPECT_EQ(groups("later"), 1);
    EXPECT_EQ(restoreBuilds(), 0);
}

// Three backups are logged: one in the permitted folder, one outside it and one whose file is
// already gone. All three log rows are deleted, but only the first file is. The list that comes
// back names the file left on disk and not the missing one.
TEST_P(BackupRestoreTest, DeletingLoggedBackupsRemovesFilesOnlyInTheirFolders)
{
    QTemporaryDir outside;
    const QString inFolder = QDir(folder.path()).filePath("a.bak");
    const QString elsewhere = QDir(outside.path()).filePath("b.bak");
    write(inFolder, "a");
    write(elsewhere, "b");
    for (const QString& f : {inFolder, elsewhere, QDir(folder.path()).filePath("gone.bak")})
        LogBackup(conn(), f, "PC1", "0001");
    QList<LoggedBackup> rows;
    // The rows are read back from the table, so their times are the stored ones and not a guess at
    // when LogBackup ran.
    db::Query q(conn(), "SELECT BF_TIME, BF_FILE FROM GG_LOG_BF");
    q.exec();
    while (q.next())
        rows << LoggedBackup{db::toDateTime(q.value(0)), q.value(1).toString()};
    const QStringList kept = DeleteLoggedBackups(conn(), rows, {folder.path()});
    EXPECT_EQ(kept, QStringList{elsewhere});
    EXPECT_FALSE(QFileInfo::exists(inFolder));
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_LOG_BF").toInt(), 0);
}

// A login made after the backup, and one made before it, work in the restored set.
TEST_P(BackupRestoreTest, ARestoredServerSetKeepsItsLoginsWorking)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "logins are roles of a server";
    const QString database = conn().params().database;
    // PostgreSQL cuts names after 63 bytes. Forty characters and a suffix of four make 44, so for
    // a plain ASCII name the suffix that tells the roles apart survives.
    const QString before = database.left(40) + "_bak";
    DatabaseLogins::CreateLogin(conn(), before, "Pw-0123456789");
    const QString early = QDir(folder.path()).filePath("early.bak");
    BackupSet(conn(), early, {"PC1", "0001"});  // taken before the next login was made
    const QString after = database.left(40) + "_aft";
    DatabaseLogins::CreateLogin(conn(), after, "Pw-0123456789");
    // A starting text that no success would give, so the "" expected below proves that the restore
    // wrote to it.
    QString afterwards = "not set";
    const QString error = RestoreSet(conn(), early, {}, &afterwards);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(afterwards, "");
    const QString administrator = db::scalar(conn(), "SELECT current_user").toString();
    // The tables must belong to the administrator again and not to a login. The name is in lower
    // case because PostgreSQL folds unquoted names.
    EXPECT_EQ(db::scalar(conn(), "SELECT tableowner FROM pg_tables WHERE tablename='bm_yg'").toString(), administrator);
    int code = 90;
    for (const QString& role : {before, after}) {
        SCOPED_TRACE(role.toStdString());
        db::ConnectParams p = conn().params();
        p.user = role;
        db::Connection login;
        login.open(p);
        EXPECT_NO_THROW(db::scalar(login, "SELECT count(*) FROM BM_YG"));
        // The counter gives 91 and 92, clear of the row '01' from the fixture and of each other.
        EXPECT_NO_THROW(db::exec(login, "INSERT INTO BM_QXZ (BM, MC) VALUES (:b, 'by a login')", {{"b", QString::number(++code)}}));
        // Dropping a table takes ownership, which a login must not have gained by the restore.
        EXPECT_THROW(login.execute("DROP TABLE BM_QXZ"), db::DbError);
    }
}

// What fails once the backup is in place is told apart from the restore, which stands.
TEST_P(BackupRestoreTest, AFailureAfterTheRestoreIsToldAndTheBackupStays)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    QString afterwards;
    if (pg) {
        // Logins whose rights cannot be granted again (a membership that would go round in a circle).
        const QString database = conn().params().database;
        const QString old = DatabaseLogins::OwnerGroup(database);
        const QString login = database.left(40) + "_cir";
        conn().execute("CREATE ROLE \"" + old + "\" NOLOGIN");
        conn().execute("CREATE ROLE \"" + login + "\" LOGIN IN ROLE \"" + old + "\"");
        // IN ROLE makes the new role a member of the named one, so the login group belongs to the
        // login, which belongs to the old group. PostgreSQL refuses to make the login a member of
        // the login group after that.
        conn().execute("CREATE ROLE \"" + DatabaseLogins::LoginGroup(database) + "\" NOLOGIN IN ROLE \"" + login + "\"");
        BackupSet(conn(), target, {"PC1", "0001"});
        db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('02', 'later')");
        // The restore itself reports no error. The failed grants arrive separately in afterwards.
        ASSERT_EQ(RestoreSet(conn(), target, {}, &afterwards), "");
        EXPECT_TRUE(afterwards.startsWith(QStringLiteral("数据库登录用户的权限未能重新授予！原因："))) << afterwards.toStdString();
        EXPECT_EQ(groups("later"), 0);
        // Roles belong to the server and not to one database, so they would outlive the test's
        // set.
        for (const QString& role : {DatabaseLogins::LoginGroup(database), login, old})
            conn().execute("DROP ROLE \"" + role + "\"");
    }

    // A backup without the backup log: the log of the set it replaces cannot be carried into it.
    testkit::TestDatabase bare(GetParam(), testkit::Contents::BaseData);
    // The dump is finished before the log row is written, so without the log table the call throws
    // although a complete file is in place.
    if (pg) {
        bare.conn().execute("DROP TABLE GG_LOG_BF");
        EXPECT_THROW(BackupSet(bare.conn(), target, {"PC1", "0001"}), db::DbError) << "logged after the dump";
        ASSERT_TRUE(QFileInfo::exists(target));
    } else {
        BackupSet(bare.conn(), target, {"PC1", "0001"});
        db::Connection copy;
        copy.open(AccountSetFiles::FileParams(target));
        copy.execute("DROP TABLE GG_LOG_BF");
        // Leaves the change in the backup file itself, with no write-ahead log beside it that a
        // restore from the single file would miss.
        copy.execute("PRAGMA journal_mode=DELETE");
    }
    // Gives the current set a log row, so there is something to carry over when the restored set
    // has no table for it.
    LogBackup(conn(), "/earlier.bak", "PC0", "0000");
    afterwards.clear();
    ASSERT_EQ(RestoreSet(conn(), target, {}, &afterwards), "");
    EXPECT_TRUE(afterwards.startsWith(QStringLiteral("备份日志未能保留！原因："))) << afterwards.toStdString();
    // The bare set never had the fixture's 'kept' row, so its absence shows that the bare set's
    // data is here.
    EXPECT_EQ(groups("kept"), 0) << "the backup is in place";
}

// The rights of another set's logins in its dump are not taken over by a restore.
TEST_P(BackupRestoreTest, AnotherSetsBackupNamesItsSetAndBringsNoLogins)
{
    testkit::TestDatabase other(GetParam(), testkit::Contents::BaseData);
    const QString theirs = QDir(folder.path()).filePath("theirs.bak");
    QString stranger;
    if (GetParam() == db::Kind::PostgreSQL) {
        // The stranger is a login of the other set, made before that set's backup so that its
        // rights are in the dump.
        stranger = other.params().database.left(40) + "_str";
        DatabaseLogins::CreateLogin(other.conn(), stranger, "Pw-0123456789");
    }
    BackupSet(other.conn(), theirs, {"PC2", "0002"});
    EXPECT_EQ(OriginOf(theirs), SetOf(other.conn()));
    EXPECT_NE(OriginOf(theirs), SetOf(conn()));
    EXPECT_EQ(OriginOf(QDir(folder.path()).filePath("missing.bak")), "");
    const QString error = RestoreSet(conn(), theirs);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    if (GetParam() == db::Kind::PostgreSQL) {
        db::ConnectParams p = conn().params();
        p.user = stranger;
        // not even a connection: the restored set is open to its own logins only
        const auto reads = [&] {
            // Opening and reading are both inside the function, so a refusal at either point
            // counts.
            db::Connection login;
            login.open(p);
            db::scalar(login, "SELECT count(*) FROM BM_YG");
        };
        EXPECT_THROW(reads(), db::DbError);
    }
}

// TEST_P cases do not run until they are instantiated with their parameters.
INSTANTIATE_BOTH_KINDS(BackupRestoreTest);

}  // namespace
