#include "FileUpdate.h"

#include "FakeWebPeer.h"
#include "Signing.h"
#include "SlowPeer.h"
#include "TcpRelay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using updater::FileOutcome;
using updater::UpdateFile;
using updater_test::KeyPair;

namespace {

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& file, const QByteArray& data, QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    f.setPermissions(mode);
}

// A program that prints its version: what must still run after any failed update.
QByteArray program(const char* version) { return QByteArray("#!/bin/sh\necho ") + version + "\n"; }

QString runProgram(const QString& file)
{
    QProcess p;
    p.start(file, {});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class FileUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.filePath("inst.v2");  // a folder name with a dot
        QDir().mkpath(folder);
    }
    QString base() const { return "http://127.0.0.1:" + QString::number(peer.port()); }
    QString url(const QString& name) const { return base() + "/download/p_update/" + name; }
    void serve(const QString& name, const QByteArray& body, const QByteArray& sig)
    {
        peer.answer("/download/p_update/" + name, testkit::ScriptedReply{200, body});
        if (!sig.isNull())
            peer.answer("/download/p_update/" + name + ".sig", testkit::ScriptedReply{200, sig});
    }
    QString at(const QString& name) const { return QDir(folder).filePath(name); }
    FileOutcome update(const QString& name, const QByteArray& key)
    {
        return UpdateFile(folder, name, url(name), key);
    }

    QTemporaryDir dir;
    QString folder;
    testkit::FakeWebPeer peer;
    KeyPair keys;
};

}  // namespace

// Only a file whose signature checks out against the installation's key replaces the program; a
// bad, missing or unkeyed one leaves the old program, its backup and its mode untouched.
TEST_F(FileUpdateTest, OnlyASignedFileIsPutInPlace)
{
    KeyPair other;
    const QByteArray v2 = program("2.0");
    struct Case {
        const char* what;
        QByteArray sig;  // null: no signature served
        QByteArray key;
        bool done;
    } cases[] = {
        {"good signature", keys.sign(v2), keys.publicRaw(), true},
        {"good signature in base64", keys.sign(v2).toBase64(), keys.publicRaw(), true},
        {"another key's signature", other.sign(v2), keys.publicRaw(), false},
        {"signature of other bytes", keys.sign(program("3.0")), keys.publicRaw(), false},
        {"no signature", QByteArray(), keys.publicRaw(), false},
        {"no key", keys.sign(v2), QByteArray(), false},
    };
    for (const Case& c : cases) {
        peer.clear();
        writeFile(at("tessaro"), program("1.0"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(at("tessaro.bak"));
        serve("tessaro", v2, c.sig);
        if (c.sig.isNull())
            peer.answer("/download/p_update/tessaro.sig", testkit::ScriptedReply{404});
        const FileOutcome r = update("tessaro", c.key);
        if (c.done) {
            EXPECT_EQ(r.kind, FileOutcome::Done) << c.what << ": " << r.reason.toStdString();
            EXPECT_EQ(runProgram(at("tessaro")), "2.0") << c.what;
            EXPECT_EQ(readAll(at("tessaro.bak")), program("1.0")) << c.what;
            struct stat st {};
            ::stat(QFile::encodeName(at("tessaro")).constData(), &st);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what << ": the old file's mode";
        } else {
            EXPECT_EQ(r.kind, FileOutcome::Failed) << c.what;
            EXPECT_EQ(r.reason, QStringLiteral("签名校验失败")) << c.what;
            EXPECT_EQ(runProgram(at("tessaro")), "1.0") << c.what;
            EXPECT_FALSE(QFileInfo::exists(at("tessaro.bak"))) << c.what;
        }
        EXPECT_TRUE(updater::LeftoverFiles(folder).isEmpty()) << c.what;
    }
}

// Without a key nothing is fetched at all.
TEST_F(FileUpdateTest, NoKeyFetchesNothing)
{
    serve("tessaro", program("2.0"), keys.sign(program("2.0")));
    EXPECT_EQ(update("tessaro", {}).kind, FileOutcome::Failed);
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_TRUE(updater::ReadPublicKey("not a key").isEmpty());
    EXPECT_EQ(updater::ReadPublicKey(QString::fromLatin1(keys.publicBase64())), keys.publicRaw());
}

// A 404 names the failure and writes nothing; a new file (none installed) gets no backup.
TEST_F(FileUpdateTest, AMissingFileFailsAndANewFileIsInstalled)
{
    writeFile(at("lib.so"), "old");
    const FileOutcome r = update("lib.so", keys.publicRaw());
    EXPECT_EQ(r.kind, FileOutcome::Failed);
    EXPECT_TRUE(r.reason.contains("404")) << r.reason.toStdString();
    EXPECT_EQ(readAll(at("lib.so")), "old");

    serve("new.dat", "fresh", keys.sign("fresh"));
    EXPECT_EQ(update("new.dat", keys.publicRaw()).kind, FileOutcome::Done);
    EXPECT_EQ(readAll(at("new.dat")), "fresh");
    EXPECT_FALSE(QFileInfo::exists(at("new.dat.bak")));
}

// X and X.dll keep backups of their own, beside them in a folder whose name has a dot; a second
// run keeps the version the first installed as the new backup.
TEST_F(FileUpdateTest, BackupsBesideEachFileAndASecondRunKeepsTheNewOne)
{
    writeFile(at("Resources"), "r1");
    writeFile(at("Resources.dll"), "d1");
    serve("Resources", "r2", keys.sign("r2"));
    serve("Resources.dll", "d2", keys.sign("d2"));
    ASSERT_EQ(update("Resources", keys.publicRaw()).kind, FileOutcome::Done);
    ASSERT_EQ(update("Resources.dll", keys.publicRaw()).kind, FileOutcome::Done);
    EXPECT_EQ(readAll(at("Resources.bak")), "r1");
    EXPECT_EQ(readAll(at("Resources.dll.bak")), "d1");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);

    serve("Resources", "r3", keys.sign("r3"));
    ASSERT_EQ(update("Resources", keys.publicRaw()).kind, FileOutcome::Done);
    EXPECT_EQ(readAll(at("Resources")), "r3");
    EXPECT_EQ(readAll(at("Resources.bak")), "r2");
}

// A name with a folder part never reaches the disk outside the program folder.
TEST_F(FileUpdateTest, NamesWithAFolderPartAreRefused)
{
    serve("x", "bad", keys.sign("bad"));
    for (const QString& name : {QString("../x"), QString("sub/x"), QString(".."), QString("a\\x"), QString()}) {
        const FileOutcome r = UpdateFile(folder, name, url("x"), keys.publicRaw());
        EXPECT_EQ(r.kind, FileOutcome::Failed) << name.toStdString();
        EXPECT_EQ(r.reason, QStringLiteral("文件名不能含有文件夹")) << name.toStdString();
    }
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
}

// A download cut in the middle (the relay in front of the peer stops) fails, and the old program
// and its last backup stay as they were, with no temporary file left.
TEST_F(FileUpdateTest, ACutDownloadLeavesTheOldProgram)
{
    const QByteArray big = program("2.0") + QByteArray(400 * 1024, '#');
    updater_test::SlowPeer slow("/download/p_update/tessaro", big, 16 * 1024, 20);
    testkit::TcpRelay relay("127.0.0.1", slow.port());
    relay.start();
    writeFile(at("tessaro"), program("1.0"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(at("tessaro.bak"), program("0.9"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::atomic<qint64> received{0};
    std::thread cutter([&] {
        while (received < 64 * 1024)
            QThread::msleep(5);
        relay.stop();
    });
    const FileOutcome r = UpdateFile(folder, "tessaro", "http://127.0.0.1:" + QString::number(relay.port()) +
                                                            "/download/p_update/tessaro",
                                     keys.publicRaw(), [&](qint64 done, qint64) { received = done; });
    cutter.join();
    EXPECT_EQ(r.kind, FileOutcome::Failed);
    EXPECT_FALSE(r.reason.isEmpty());
    EXPECT_EQ(runProgram(at("tessaro")), "1.0");
    EXPECT_EQ(runProgram(at("tessaro.bak")), "0.9");
    EXPECT_TRUE(updater::LeftoverFiles(folder).isEmpty());
}

// An updater killed in the middle of a download leaves the old program under its name, still
// running, and only its temporary file, which the next run removes.
TEST_F(FileUpdateTest, AKilledUpdateLeavesTheOldProgramRunning)
{
    const QByteArray big = program("2.0") + QByteArray(2 * 1024 * 1024, '#');
    updater_test::SlowPeer slow("/download/p_update/tessaro", big, 16 * 1024, 20);
    writeFile(at("tessaro"), program("1.0"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess child;
    child.start(QStringLiteral(FETCH_CHILD),
                {folder, "tessaro", "http://127.0.0.1:" + QString::number(slow.port()) + "/download/p_update/tessaro",
                 QString::fromLatin1(keys.publicBase64())});
    ASSERT_TRUE(child.waitForStarted());
    // Killed once some of the file arrived.
    qint64 done = 0;
    while (done < 100 * 1024 && child.state() == QProcess::Running) {
        child.waitForReadyRead(2000);
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                done = line.toLongLong();
    }
    ASSERT_EQ(child.state(), QProcess::Running) << "the download ended before it could be killed";
    child.kill();
    child.waitForFinished();

    EXPECT_EQ(runProgram(at("tessaro")), "1.0");
    EXPECT_EQ(updater::LeftoverFiles(folder).size(), 1);
    updater::RemoveLeftovers(folder);
    EXPECT_TRUE(updater::LeftoverFiles(folder).isEmpty());
    EXPECT_EQ(runProgram(at("tessaro")), "1.0");
}

// A copy of a program running from the folder is seen by its file name, in any letter case.
TEST(RunningSoft, FoundByTheExecutableFileName)
{
    QTemporaryDir dir;
    // A name of this run's own: the machine may run other copies of the programs meanwhile.
    const QString name = "Tessaro-" + QString::number(QCoreApplication::applicationPid());
    const QString copy = dir.filePath(name);
    ASSERT_TRUE(QFile::copy("/bin/sleep", copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(updater::FindRunningSoft(name.toLower()));
    QProcess p;
    p.start(copy, {"30"});
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_TRUE(updater::FindRunningSoft(name.toUpper()));
    EXPECT_FALSE(updater::FindRunningSoft(name + ".dll"));
    p.kill();
    p.waitForFinished();
}
