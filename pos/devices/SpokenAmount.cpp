#include "SpokenAmount.h"

#include "SoundPlayer.h"
#include "docs/AmountInWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <chrono>

namespace devices {

QStringList AnnouncementFiles(const QString& folder, const QString& label, double amount)
{
    QStringList files;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return files;
    auto add = [&](const QString& name) {
        const QString file = dir.filePath(name + QStringLiteral(".wav"));
        if (QFileInfo(file).isFile())
            files << file;
    };
    add(label);
    for (const QChar c : AmountInChineseWords(amount))
        add(QString(c));
    return files;
}

Speaker::Speaker() : player_(std::make_shared<AplaySoundPlayer>()) {}

Speaker::~Speaker()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void Speaker::Speak(const QString& label, double amount)
{
    if (amount == 0)
        return;
    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return;
        QString folder = folder_;
        if (folder.isEmpty())
            folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Sound"));
        queue_.push_back({folder, label, amount, player_});
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void Speaker::setPlayer(std::shared_ptr<SoundPlayer> player)
{
    std::lock_guard lock(mutex_);
    player_ = std::move(player);
}

void Speaker::setFolder(const QString& folder)
{
    std::lock_guard lock(mutex_);
    folder_ = folder;
}

QString Speaker::folder() const
{
    std::lock_guard lock(mutex_);
    return folder_;
}

bool Speaker::WaitUntilQuiet(int ms)
{
    std::unique_lock lock(mutex_);
    return quiet_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return queue_.empty() && !busy_; });
}

void Speaker::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_)
            return;
        Announcement a = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        if (a.player)
            for (const QString& file : AnnouncementFiles(a.folder, a.label, a.amount)) {
                if (stopping())
                    break;
                a.player->Play(file);
            }
        lock.lock();
        busy_ = false;
        if (queue_.empty())
            quiet_.notify_all();
    }
}

bool Speaker::stopping() const
{
    std::lock_guard lock(mutex_);
    return stop_;
}

Speaker& Speaker::Program()
{
    static Speaker speaker;
    return speaker;
}

void SpeakAmount(const QString& label, double amount) { Speaker::Program().Speak(label, amount); }

}  // namespace devices
