#include "BackupRestore.h"
#include "TestDatabase.h"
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
        target = QDir(folder.path()).filePath(BackupFileName("set", QDateTime(QDate(2026, 8, 13), QTime(9, 5))));
    }
    int groups(const char* name)
    {
        return db::scalar(conn(), "SELECT count(*) FROM BM_QXZ WHERE MC=:m", {{"m", QString(name)}}).toInt();
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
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
    BackupSet(conn(), target);
    LogBackup(conn(), target, "PC1", "0001");
    EXPECT_EQ(KindOfFile(target), GetParam() == db::Kind::SQLite ? FileKind::SQLite : FileKind::PostgreSQL);
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));

    db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('02', 'later')");
    db::exec(conn(), "UPDATE BM_QXZ SET MC='changed' WHERE BM='01'");
    const QString error = RestoreSet(conn(), target);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(conn().isOpen());
    EXPECT_EQ(groups("kept"), 1);
    EXPECT_EQ(groups("later") + groups("changed"), 0);
    // The restored set carries the log of its own time: the backup's own row came after it.
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_LOG_BF").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT BF_FILE FROM GG_LOG_BF").toString(), "/earlier.bak");
    EXPECT_EQ(restoreBuilds(), 0);
    // And it takes writes again.
    db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('03', 'after')");
    EXPECT_EQ(groups("after"), 1);
}

TEST_P(BackupRestoreTest, AFailedBackupLeavesTheOldOne)
{
    write(target, "old backup");
    QDir().mkpath(target + ".part/blocked");  // the temporary file cannot be written
    EXPECT_THROW(BackupSet(conn(), target), db::DbError);
    EXPECT_EQ(read(target), "old backup");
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
    f.write(("#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -f ] && out=$2; shift; done\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return file;
}

TEST_P(BackupRestoreTest, ADumpThatDoesNotFinishWellIsAFailureAndLeavesTheOldBackup)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "only a server set is dumped by a program";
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
        const QString program = c.body.isEmpty() ? QDir(folder.path()).filePath("no-such-dump")
                                                 : fakeDump(folder.path(), c.name, c.body);
        QString reason;
        try {
            BackupSet(conn(), target, {program, 1500});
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
    write(damaged, (sqlite ? QByteArray("SQLite format 3\0", 16) : QByteArray("PGDMP")) + QByteArray(5000, 'x'));
    write(foreign, sqlite ? QByteArray("PGDMP") + QByteArray(100, 'x') : QByteArray("SQLite format 3\0", 16) + QByteArray(100, 'x'));
    for (const QString& file : {damaged, foreign, QDir(folder.path()).filePath("missing.bak")}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(RestoreSet(conn(), file).isEmpty());
        ASSERT_TRUE(conn().isOpen());
        EXPECT_EQ(groups("kept"), 1);
        EXPECT_EQ(restoreBuilds(), 0);
    }
    EXPECT_TRUE(RestoreSet(conn(), foreign).contains("不是本账套类型的备份文件"));
}

TEST_P(BackupRestoreTest, AFailedSwapLeavesTheSetUsable)
{
    BackupSet(conn(), target);
    db::exec(conn(), "INSERT INTO BM_QXZ (BM, MC) VALUES ('02', 'later')");
    RestoreSteps steps;
    steps.replaceFile = [](const QString&, const QString&) { return QString("forced"); };
    steps.replaceDatabase = [](db::Connection&, const QString&, const QString&) { return QString("forced"); };
    EXPECT_EQ(RestoreSet(conn(), target, steps), "forced");
    ASSERT_TRUE(conn().isOpen());
    EXPECT_EQ(groups("later"), 1);
    EXPECT_EQ(restoreBuilds(), 0);
    // Another session on the set: a server set is refused, a file set cannot be replaced.
    auto other = database().connect();
    db::scalar(*other, "SELECT count(*) FROM BM_QXZ");
    EXPECT_FALSE(RestoreSet(conn(), target).isEmpty());
    ASSERT_TRUE(conn().isOpen());
    EXPECT_EQ(groups("later"), 1);
    EXPECT_EQ(restoreBuilds(), 0);
}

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

TEST_P(BackupRestoreTest, RestoredServerSetStaysItsOwnerGroups)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "owner groups are roles of a server";
    const QString database = conn().params().database;
    DatabaseLogins::CreateLogin(conn(), database.left(40) + "_bak", "Pw-0123456789");
    BackupSet(conn(), target);
    const QString error = RestoreSet(conn(), target);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString group = DatabaseLogins::OwnerGroup(database);
    EXPECT_EQ(db::scalar(conn(), "SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname=current_database()").toString(), group);
    EXPECT_EQ(db::scalar(conn(), "SELECT tableowner FROM pg_tables WHERE tablename='bm_qxz'").toString(), group);
}

INSTANTIATE_BOTH_KINDS(BackupRestoreTest);

}  // namespace
