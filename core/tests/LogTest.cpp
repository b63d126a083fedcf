/*
 * Writes debug log entries to a real folder and compares the exact bytes left on disk. The fixture
 * points the log at a temporary directory before each of its tests and resets it afterwards. The
 * last test stands outside the fixture, because it needs the default folder.
 */
#include "base/LogUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { SetDebugLogFolder(dir.path()); }
    void TearDown() override { SetDebugLogFolder({}); }
    QByteArray read(const QString& name)
    {
        QFile f(QDir(dir.path()).filePath("Logs/" + name));
        // A file that cannot be opened reads as empty, so a missing log shows up as a failed
        // comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(LogTest, EntriesOfOneDayShareAFileEachFramedByEmptyLines)
{
    WriteDebugLog(QStringLiteral("结算"), QStringLiteral("{\"a\":1}"), QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7)));
    // Together with the next entry this straddles midnight: 23:59:59 belongs to Debug20240301,
    // 00:00:01 to Debug20240302.
    WriteDebugLog("T2", "x", QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    WriteDebugLog("T3", "y", QDateTime(QDate(2024, 3, 2), QTime(0, 0, 1)));

    const QByteArray day1 = read("Debug20240301-erp.log");
    EXPECT_EQ(day1, QString("\r\n2024-03-01 09:05:07\r\n结算：{\"a\":1}\r\n\r\n"
                            "\r\n2024-03-01 23:59:59\r\nT2：x\r\n\r\n")
                        .toUtf8());
    // The entries are UTF-8, but the file must not begin with a byte order mark.
    EXPECT_FALSE(day1.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(read("Debug20240302-erp.log"), QByteArray("\r\n2024-03-02 00:00:01\r\nT3\xEF\xBC\x9Ay\r\n\r\n"));
}

TEST_F(LogTest, NothingIsWrittenWhenTheFolderCannotBeMade)
{
    QFile blocker(QDir(dir.path()).filePath("Logs"));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_NO_THROW(WriteDebugLog("T", "x"));
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

TEST(LogFolder, TheLogIsInTheProgramFolderWhateverTheCurrentDirectory)
{
    QTemporaryDir elsewhere;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    SetDebugLogFolder({});
    const QDateTime at(QDate(1999, 1, 2), QTime(3, 4, 5));
    WriteDebugLog("T", "x", at);
    QDir::setCurrent(saved);

    const QString file = DebugLogFileName(at);
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(QCoreApplication::applicationDirPath()).filePath("Logs"));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere.path()).filePath("Logs"))) << "nothing in the current directory";
    // This log lies in the real program folder, which no temporary directory cleans up.
    QFile::remove(file);
}
