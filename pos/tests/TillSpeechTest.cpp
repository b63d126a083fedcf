#include "devices/SoundPlayer.h"
#include "SpokenAmount.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

namespace {

using devices::RecordingSoundPlayer;
using devices::Speaker;

const QStringList kCharacters{"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖", "拾",
                              "佰", "仟", "万", "亿", "元", "角", "分", "整", "负"};
const QStringList kLabels{"总计", "收款", "找零"};

// A Sound folder with a (silent) file for every label and character but those left out.
class SoundFolder {
public:
    explicit SoundFolder(const QStringList& without = {})
    {
        for (const QString& name : kLabels + kCharacters) {
            if (without.contains(name))
                continue;
            QFile f(path() + "/" + name + ".wav");
            if (f.open(QIODevice::WriteOnly))
                f.write("RIFF");
        }
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// The names played, without folder and extension.
QStringList names(const QStringList& files)
{
    QStringList out;
    for (const QString& f : files)
        out << QFileInfo(f).completeBaseName();
    return out;
}

QStringList split(const char* words)
{
    QStringList out;
    for (const QChar c : QString::fromUtf8(words))
        out << QString(c);
    return out;
}

}  // namespace

// The label's file, then one per character of the capitals; files the folder lacks are skipped,
// and without the folder there is nothing to play.
TEST(SpokenAmount, TheFilesOfAnAnnouncement)
{
    const SoundFolder all;
    const SoundFolder gaps({"拾", "找零"});
    const struct {
        const SoundFolder* folder;
        const char* label;
        double amount;
        QStringList expected;
    } cases[] = {
        {&all, "总计", 12.5, QStringList{"总计"} + split("壹拾贰元伍角整")},
        {&all, "找零", -3, QStringList{"找零"} + split("负叁元整")},
        {&all, "收款", 100.01, QStringList{"收款"} + split("壹佰元零壹分")},
        {&all, "收据", 1, split("壹元整")},
        {&gaps, "总计", 12.5, QStringList{"总计"} + split("壹贰元伍角整")},
        {&gaps, "找零", 10, split("壹元整")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(devices::AnnouncementFiles(c.folder->path(), c.label, c.amount)), c.expected)
            << c.label << " " << c.amount;
    EXPECT_TRUE(devices::AnnouncementFiles(all.path() + "/none", "总计", 12.5).isEmpty());
    EXPECT_TRUE(devices::AnnouncementFiles(QString(), "总计", 12.5).isEmpty());
}

// Played through the speaker: in order, file by file; 0 says nothing, not even its label; a
// negative amount starts with 负 after the label; no folder is silence.
TEST(SpokenAmount, TheSpeakerPlaysFileByFile)
{
    const SoundFolder sounds;
    auto player = std::make_shared<RecordingSoundPlayer>();
    Speaker speaker;
    speaker.setPlayer(player);
    speaker.setFolder(sounds.path());

    speaker.Speak("总计", 12.5);
    ASSERT_TRUE(speaker.WaitUntilQuiet(5000));
    EXPECT_EQ(names(player->played()), QStringList({"总计", "壹", "拾", "贰", "元", "伍", "角", "整"}));
    EXPECT_EQ(QFileInfo(player->played().first()).absolutePath(), QFileInfo(sounds.path()).absoluteFilePath());

    player->clear();
    speaker.Speak("找零", 0);
    ASSERT_TRUE(speaker.WaitUntilQuiet(5000));
    EXPECT_TRUE(player->played().isEmpty());

    speaker.Speak("找零", -0.5);
    ASSERT_TRUE(speaker.WaitUntilQuiet(5000));
    EXPECT_EQ(names(player->played()), QStringList({"找零", "负", "伍", "角", "整"}));

    player->clear();
    speaker.setFolder(sounds.path() + "/Sound");
    speaker.Speak("总计", 12.5);
    ASSERT_TRUE(speaker.WaitUntilQuiet(5000));
    EXPECT_TRUE(player->played().isEmpty());
}

// Three announcements asked for at once (the total, then the received amount and the change):
// the caller does not wait for them, and they are spoken one after the other, in that order,
// never mixed. The first file is held until the three are asked for, so a caller that waited for
// the playing would find everything played by the time it returns.
TEST(SpokenAmount, ThreeAtOnceNeverInterleave)
{
    class HeldPlayer : public devices::SoundPlayer {
    public:
        void Play(const QString& file) override
        {
            if (first_.exchange(false))
                gate.tryAcquire(1, 10000);
            recorded.Play(file);
        }
        QSemaphore gate;
        RecordingSoundPlayer recorded{20};

    private:
        std::atomic<bool> first_{true};
    };
    const SoundFolder sounds;
    auto player = std::make_shared<HeldPlayer>();
    Speaker speaker;
    speaker.setPlayer(player);
    speaker.setFolder(sounds.path());
    speaker.Speak("总计", 30);
    speaker.Speak("收款", 50);
    speaker.Speak("找零", 20);
    EXPECT_TRUE(player->recorded.played().isEmpty()) << "the caller waits for nothing";
    player->gate.release();
    ASSERT_TRUE(speaker.WaitUntilQuiet(10000));
    EXPECT_EQ(names(player->recorded.played()), QStringList({"总计", "叁", "拾", "元", "整", "收款", "伍", "拾", "元",
                                                             "整", "找零", "贰", "拾", "元", "整"}));
    EXPECT_EQ(player->recorded.overlaps(), 0);
}

// Announcements asked for from several threads at once each come out whole.
TEST(SpokenAmount, AnnouncementsFromManyThreadsComeOutWhole)
{
    const SoundFolder sounds;
    auto player = std::make_shared<RecordingSoundPlayer>(1);
    Speaker speaker;
    speaker.setPlayer(player);
    speaker.setFolder(sounds.path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&speaker, t] {
            for (int i = 0; i < 5; ++i)
                speaker.Speak(kLabels[t % 3], t + 1);
        });
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(speaker.WaitUntilQuiet(20000));
    const QStringList played = names(player->played());
    ASSERT_EQ(played.size(), 20 * 4);
    // Each announcement is its label and the three characters of a whole number of one digit.
    for (int i = 0; i < played.size(); i += 4) {
        EXPECT_TRUE(kLabels.contains(played[i])) << i;
        EXPECT_EQ(played.mid(i + 2, 2), QStringList({"元", "整"})) << i;
    }
    EXPECT_EQ(player->overlaps(), 0);
}

// A sound device that blocks: the play is killed after its limit instead of holding up every
// later one (the program here never ends by itself).
TEST(SpokenAmount, APlayThatHangsIsKilledAfterItsLimit)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("player.sh");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexec sleep 600\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    devices::AplaySoundPlayer player(300, program);
    QElapsedTimer t;
    t.start();
    player.Play(dir.filePath("总计.wav"));
    EXPECT_LT(t.elapsed(), 120000) << "waited for the program";
    // A missing program is silence.
    devices::AplaySoundPlayer(300, dir.filePath("none")).Play(dir.filePath("总计.wav"));
}

// A player that never returns: the speaker's end does not wait for it, drops what is queued, and
// its worker, once the play returns, plays nothing more and lets the player go.
TEST(SpokenAmount, TheSpeakerEndsWithoutWaitingForAHungPlayer)
{
    class HungPlayer : public devices::SoundPlayer {
    public:
        void Play(const QString& file) override
        {
            recorded.Play(file);
            entered.release();
            gate.acquire();
        }
        QSemaphore entered, gate;
        RecordingSoundPlayer recorded;
    };
    const SoundFolder sounds;
    auto player = std::make_shared<HungPlayer>();
    {
        Speaker speaker(50);
        speaker.setPlayer(player);
        speaker.setFolder(sounds.path());
        speaker.Speak("总计", 30);
        speaker.Speak("收款", 50);
        ASSERT_TRUE(player->entered.tryAcquire(1, 10000));
    }  // would hang here for as long as the play
    player->gate.release(100);
    for (int i = 0; i < 1000 && player.use_count() > 1; ++i)
        QThread::msleep(10);
    EXPECT_EQ(player.use_count(), 1) << "the worker has let the player go";
    EXPECT_EQ(names(player->recorded.played()), QStringList{"总计"});
}

// The recordings ship in the program folder's Sound, one wave file for every label and character,
// and a speaker without a folder of its own plays from there.
TEST(SpokenAmount, TheRecordingsShipWithTheProgram)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("Sound");
    for (const QString& name : kLabels + kCharacters) {
        QFile f(folder + "/" + name + ".wav");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray head = f.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") << name.toStdString();
        EXPECT_GT(f.size(), 1000) << name.toStdString();
    }
    auto player = std::make_shared<RecordingSoundPlayer>();
    Speaker speaker;
    speaker.setPlayer(player);
    speaker.Speak("收款", 1);
    ASSERT_TRUE(speaker.WaitUntilQuiet(5000));
    ASSERT_EQ(names(player->played()), QStringList({"收款", "壹", "元", "整"}));
    EXPECT_EQ(QFileInfo(player->played().first()).absolutePath(), QFileInfo(folder).absoluteFilePath());
}

// The real player comes back whether or not the machine can play (no sound card in a test run).
TEST(SpokenAmount, TheRealPlayerReturns)
{
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath("Sound/整.wav");
    QElapsedTimer t;
    t.start();
    devices::AplaySoundPlayer().Play(file);
    devices::AplaySoundPlayer().Play(file + ".missing");
    // And on the speaker's own thread.
    Speaker speaker;
    speaker.Speak("总计", 1);
    EXPECT_TRUE(speaker.WaitUntilQuiet(10000));
    EXPECT_LT(t.elapsed(), 20000);
}
