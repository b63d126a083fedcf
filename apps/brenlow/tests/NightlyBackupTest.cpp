#include "NightlyBackup.h"

#include "BrenlowSet.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using brenlow::BackupDue;
using brenlow::BackupDefaultServerSet;
using brenlow::NightlyOutcome;
using brenlow_test::serverRow;
using brenlow_test::writeSetList;

namespace {

QDateTime at(int day, int h, int m, int s = 0) { return QDateTime(QDate(2026, 12, day), QTime(h, m, s)); }

QStringList backups(const QString& folder)
{
    return QDir(QDir(folder).filePath("backup")).entryList(QDir::Files);
}

}  // namespace

// Once per date, at or after the time: a tick that comes late still backs up that night, a second
// tick the same night does not, the next morning before the time does not.
TEST(NightlyBackup, DueOncePerDateAtOrAfterTheTime)
{
    const QDate none;
    const QDate done = QDate(2026, 12, 30);
    const struct {
        const char* what;
        QDateTime now;
        QString time;
        QDate last;
        bool due;
    } cases[] = {
        {"on the minute", at(30, 23, 0, 30), "23:00", none, true},
        {"a minute early", at(30, 22, 59, 59), "23:00", none, false},
        {"a late tick", at(30, 23, 7), "23:00", none, true},
        {"already done tonight", at(30, 23, 30), "23:00", done, false},
        {"next morning", at(31, 8, 0), "23:00", done, false},
        {"next night", at(31, 23, 0), "23:00", done, true},
        {"one-digit hour", at(30, 9, 30), "9:30", none, true},
        {"hour with its zero, as the options write it", at(30, 2, 30), "02:30", none, true},
        {"before the zero-padded time", at(30, 2, 29), "02:30", none, false},
        {"unreadable time", at(30, 23, 30), "  :  ", none, false},
        {"empty time", at(30, 23, 30), "", none, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupDue(c.now, c.time, c.last), c.due) << c.what;
}

// The file: backup/<set>(yyyy-MM-dd-HH-mm).bak in the program folder, the name kept inside it.
TEST(NightlyBackup, FileNameOfTheSet)
{
    EXPECT_EQ(brenlow::NightlyBackupFile("/srv/prog", QStringLiteral("总部账套"), at(30, 23, 0, 30)),
              QStringLiteral("/srv/prog/backup/总部账套(2026-12-30-23-00).bak"));
    EXPECT_EQ(brenlow::SafeFileName("../../etc/x"), ".._.._etc_x");
    EXPECT_EQ(brenlow::SafeFileName(".."), "__");
    EXPECT_EQ(brenlow::SafeFileName(QString("a\nb\\c")), "a_b_c");
    EXPECT_EQ(brenlow::SafeFileName(""), "_");
}

// No list, no default server row (a default file set, a server set not default): nothing, silently.
TEST(NightlyBackup, NothingWithoutADefaultServerSet)
{
    QTemporaryDir folder;
    EXPECT_EQ(BackupDefaultServerSet(folder.path(), at(30, 23, 0)).kind, NightlyOutcome::NoSet);
    AccountSetRow file;
    file.MC = "门店";
    file.DBType = 0;
    file.DBName1 = "shop.db";
    file.Default = 1;
    db::ConnectParams p;
    p.host = "127.0.0.1";
    p.port = testkit::closedPort();
    p.user = "u";
    p.database = "d";
    writeSetList(folder.path(), {file, serverRow("总部", p, 0)});
    EXPECT_EQ(BackupDefaultServerSet(folder.path(), at(30, 23, 0)).kind, NightlyOutcome::NoSet);
    EXPECT_TRUE(backups(folder.path()).isEmpty());
}

// An unreachable server and a failing dump are failures with their reason, and leave no file.
TEST(NightlyBackup, FailuresNameTheirReason)
{
    QTemporaryDir folder;
    db::ConnectParams p;
    p.host = "127.0.0.1";
    p.port = testkit::closedPort();
    p.user = "u";
    p.database = "d";
    writeSetList(folder.path(), {serverRow("总部", p, 1)});
    NightlyOutcome r = BackupDefaultServerSet(folder.path(), at(30, 23, 0));
    EXPECT_EQ(r.kind, NightlyOutcome::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(backups(folder.path()).isEmpty());

    REQUIRE_POSTGRES();
    testkit::TestDatabase set(db::Kind::PostgreSQL, testkit::Contents::BaseData);
    writeSetList(folder.path(), {serverRow("总部", set.params(), 1)});
    r = BackupDefaultServerSet(folder.path(), at(30, 23, 0), {QStringLiteral("/bin/false"), 5000});
    EXPECT_EQ(r.kind, NightlyOutcome::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(backups(folder.path()).isEmpty());
}

// The default server set (the first such row) is dumped by pg_dump into its nightly file.
TEST(NightlyBackup, DumpsTheFirstDefaultServerSet)
{
    REQUIRE_POSTGRES();
    testkit::TestDatabase set(db::Kind::PostgreSQL, testkit::Contents::BaseData);
    db::ConnectParams away = set.params();
    away.database = "no_such_database";
    QTemporaryDir folder;
    writeSetList(folder.path(), {serverRow("第二", away, 0), serverRow("总部/一", set.params(), 1)});
    const NightlyOutcome r = BackupDefaultServerSet(folder.path(), at(30, 23, 0, 30));
    ASSERT_EQ(r.kind, NightlyOutcome::Done) << r.error.toStdString();
    EXPECT_EQ(backups(folder.path()), QStringList{QStringLiteral("总部_一(2026-12-30-23-00).bak")});
    EXPECT_EQ(BackupRestore::KindOfFile(r.file), BackupRestore::FileKind::PostgreSQL);
}
