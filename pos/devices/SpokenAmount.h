// Spoken amounts: the label ("总计", "收款", "找零") and then the amount in Chinese capitals, one
// recorded wave file per character, from the Sound folder of the program folder. Announcements
// wait for each other in the order they were asked for, on one worker thread of their own, so the
// caller never waits and two are never mixed.
#pragma once

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace devices {

class SoundPlayer;

// The files of one announcement in playing order, those the folder holds: the label's, then one
// per character of AmountInChineseWords. Reads the folder; no window.
QStringList AnnouncementFiles(const QString& folder, const QString& label, double amount);

class Speaker {
public:
    // shutdownMs: how long the destructor waits for the file being played.
    explicit Speaker(int shutdownMs = 2000);
    // What is still waiting is dropped; the file being played is played to its end, or, when that
    // takes longer than the shutdown limit (a player that hangs), left to its worker, which ends
    // after it without playing anything more.
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Queues the announcement and returns at once; an amount of exactly 0 says nothing.
    void Speak(const QString& label, double amount);
    // The player and the folder of the announcements asked for from now on.
    void setPlayer(std::shared_ptr<SoundPlayer> player);
    void setFolder(const QString& folder);  // empty: the program folder's "Sound"
    QString folder() const;
    // True once nothing is queued or playing (within ms).
    bool WaitUntilQuiet(int ms);

    // The program's one speaker (the real player, the program folder's sounds).
    static Speaker& Program();

private:
    struct Announcement {
        QString folder;
        QString label;
        double amount = 0;
        std::shared_ptr<SoundPlayer> player;
    };
    // Shared with the worker, which may outlive an abandoning speaker.
    struct State {
        mutable std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable quiet;
        std::condition_variable finished;
        std::deque<Announcement> queue;
        std::shared_ptr<SoundPlayer> player;
        QString folder;
        bool busy = false;
        bool stop = false;
        bool running = false;  // the worker has not returned
        bool stopping() const;
    };
    static void run(const std::shared_ptr<State>& state);

    const int shutdownMs_;
    std::shared_ptr<State> s_;
    std::thread worker_;
};

// The program speaker's announcement.
void SpeakAmount(const QString& label, double amount);

}  // namespace devices
