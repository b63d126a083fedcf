/*
 * Turns a label and an amount into a list of wave files and plays them on a worker thread fed by a
 * queue. Speak adds an announcement under the mutex and starts the worker with the first one; run
 * takes them off in order and plays with the mutex released. Both sides share a State held by
 * shared_ptr, so the worker can go on after its Speaker is gone.
 */
#include "SpokenAmount.h"

#include "devices/SoundPlayer.h"
#include "docs/AmountInWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <chrono>

namespace devices {

// A name without a wave file in the folder is skipped, so a missing recording shortens the
// announcement instead of stopping it; an empty or absent folder gives an empty list.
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

Speaker::Speaker(int shutdownMs) : shutdownMs_(shutdownMs), s_(std::make_shared<State>())
{
    s_->player = std::make_shared<AplaySoundPlayer>();
}

Speaker::~Speaker()
{
    std::unique_lock lock(s_->mutex);
    s_->stop = true;
    s_->queue.clear();
    s_->wake.notify_all();
    // wait_for gives up the mutex while it waits, which the worker needs to clear running. If no
    // worker was started, running is false and there is no wait.
    const bool ended =
        s_->finished.wait_for(lock, std::chrono::milliseconds(shutdownMs_), [this] { return !s_->running; });
    lock.unlock();
    if (!worker_.joinable())
        return;
    // A player that hangs must not hang the program's exit: its worker is left to end alone.
    if (ended)
        worker_.join();
    else
        worker_.detach();
}

void Speaker::Speak(const QString& label, double amount)
{
    if (amount == 0)
        return;
    {
        std::lock_guard lock(s_->mutex);
        if (s_->stop)
            return;
        QString folder = s_->folder;
        if (folder.isEmpty())
            folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Sound"));
        s_->queue.push_back({folder, label, amount, s_->player});
        if (!worker_.joinable()) {
            // Set before the thread exists, so a destructor that follows at once still waits for
            // the worker.
            s_->running = true;
            worker_ = std::thread([state = s_] { run(state); });
        }
    }
    s_->wake.notify_one();
}

void Speaker::setPlayer(std::shared_ptr<SoundPlayer> player)
{
    std::lock_guard lock(s_->mutex);
    s_->player = std::move(player);
}

void Speaker::setFolder(const QString& folder)
{
    std::lock_guard lock(s_->mutex);
    s_->folder = folder;
}

QString Speaker::folder() const
{
    std::lock_guard lock(s_->mutex);
    return s_->folder;
}

bool Speaker::WaitUntilQuiet(int ms)
{
    std::unique_lock lock(s_->mutex);
    // busy is tested too, because the last announcement has already left the queue while it is
    // being played.
    return s_->quiet.wait_for(lock, std::chrono::milliseconds(ms), [this] { return s_->queue.empty() && !s_->busy; });
}

void Speaker::run(const std::shared_ptr<State>& state)
{
    State& s = *state;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&s] { return s.stop || !s.queue.empty(); });
        if (s.stop)
            break;
        Announcement a = std::move(s.queue.front());
        s.queue.pop_front();
        s.busy = true;
        lock.unlock();
        if (a.player)
            for (const QString& file : AnnouncementFiles(a.folder, a.label, a.amount)) {
                // stopping() locks the mutex itself and std::mutex is not recursive, so this call
                // needs the lock released above.
                if (s.stopping())
                    break;
                a.player->Play(file);
            }
        // Drops this reference to the player while the mutex is free, so that a player destroyed
        // here does not run its destructor under it.
        a = {};
        lock.lock();
        s.busy = false;
        if (s.queue.empty())
            s.quiet.notify_all();
    }
    s.running = false;
    // The player goes before the speaker hears of the end: an abandoned worker lets go of it here.
    s.player.reset();
    s.finished.notify_all();
}

bool Speaker::State::stopping() const
{
    std::lock_guard lock(mutex);
    return stop;
}

Speaker& Speaker::Program()
{
    static Speaker speaker;
    return speaker;
}

void SpeakAmount(const QString& label, double amount) { Speaker::Program().Speak(label, amount); }

}  // namespace devices
