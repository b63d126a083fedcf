#include "YB_Nation.h"

#include "FakeFerrox.h"
#include "FakeNationPeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// What the stand-in wrote once it ran: the name it ran under and its arguments; empty when it
// did not run within a few seconds.
QStringList ranAs(const testkit::FakeFerrox& ferrox, int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        const QByteArray program = ferrox.read(QStringLiteral("program.txt")).trimmed();
        if (!program.isEmpty() && !ferrox.arguments().isEmpty())
            return QStringList{QString::fromUtf8(program)} + ferrox.arguments();
        QThread::msleep(20);
    }
    return {};
}

// A free loopback port nobody listens on.
QString silentAddress() { return QStringLiteral("http://127.0.0.1:9"); }

TEST(FerroxStart, StartsTheBitnessProgramOrTheFallbackOnceNothingAnswers)
{
    struct Row {
        const char* name;
        QStringList files;  // besides "ferrox", which the stand-in always is first
        bool keepPlain;
        bool is64;
        const char* started;  // null: nothing
    };
    const Row rows[] = {
        {"64-bit program", {"ferrox64"}, true, true, "ferrox64"},
        {"32-bit program", {"ferrox32", "ferrox64"}, true, false, "ferrox32"},
        {"fallback without suffix", {}, true, true, "ferrox"},
        {"no program at all", {}, false, true, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QTemporaryDir folder;
        testkit::FakeFerrox ferrox(folder.path());
        for (const QString& f : r.files) {
            ASSERT_TRUE(QFile::copy(ferrox.program(), ferrox.file(f)));
        }
        if (!r.keepPlain) {
            ASSERT_TRUE(QFile::remove(ferrox.program()));
        }
        const QString started = nation::StartFerrox(folder.path(), silentAddress(), r.is64);
        if (!r.started) {
            EXPECT_TRUE(started.isEmpty());
            EXPECT_TRUE(ranAs(ferrox, 300).isEmpty());
            continue;
        }
        EXPECT_EQ(started, QDir(folder.path()).filePath(QStringLiteral("Ferrox/") + QString::fromLatin1(r.started)));
        EXPECT_EQ(ranAs(ferrox, 10000), (QStringList{QString::fromLatin1(r.started), QStringLiteral("-s")}));
    }
}

TEST(FerroxStart, NothingStartsWhileFerroxAnswers)
{
    testkit::FakeNationPeer listening;
    QTemporaryDir folder;
    testkit::FakeFerrox ferrox(folder.path());
    ASSERT_TRUE(QFile::copy(ferrox.program(), ferrox.file(QStringLiteral("ferrox64"))));
    EXPECT_TRUE(nation::FerroxAnswers(listening.address()));
    EXPECT_TRUE(nation::StartFerrox(folder.path(), listening.address(), true).isEmpty());
    EXPECT_TRUE(ranAs(ferrox, 300).isEmpty());
    // Only a loopback address can be probed; nothing listens on the silent one.
    EXPECT_FALSE(nation::FerroxAnswers(silentAddress()));
    EXPECT_FALSE(nation::FerroxAnswers(QStringLiteral("http://192.0.2.1:8080")));
    EXPECT_FALSE(nation::FerroxAnswers(QString()));
}

}  // namespace
