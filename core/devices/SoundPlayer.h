// Sound output: a wave file played to its end (the till's spoken amounts, the review queue's
// reminder). The real player runs the system's player program; the recording one keeps what it was
// asked to play, for the tests.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

namespace devices {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the file and returns when it has been played (or could not be). Safe off the GUI
    // thread; never throws.
    virtual void Play(const QString& file) = 0;
};

// ALSA's "aplay", quiet; a missing program or sound card is silence, not an error. A play that
// lasts beyond limitMs (a sound device that blocks) is killed, so later ones are not held up.
class AplaySoundPlayer : public SoundPlayer {
public:
    explicit AplaySoundPlayer(int limitMs = 10000, QString program = QStringLiteral("aplay"))
        : limitMs_(limitMs), program_(std::move(program))
    {
    }
    void Play(const QString& file) override;

private:
    const int limitMs_;
    const QString program_;
};

// Keeps the file names in the order played; each play takes 'playMs' (so that the tests can see
// announcements that would overlap).
class RecordingSoundPlayer : public SoundPlayer {
public:
    explicit RecordingSoundPlayer(int playMs = 0) : playMs_(playMs) {}
    void Play(const QString& file) override;
    QStringList played() const;
    // The plays that overlapped another one (0 when one file was played at a time).
    int overlaps() const;
    void clear();

private:
    const int playMs_;
    mutable QMutex mutex_;
    QStringList played_;
    int playing_ = 0;
    int overlaps_ = 0;
};

}  // namespace devices
