/*
 * Plays a sound file by running the aplay program, or, in the recording player, notes the file and
 * counts calls that overlap in time.
 */
#include "SoundPlayer.h"

#include "base/RunAndWait.h"

#include <QThread>

namespace devices {

void AplaySoundPlayer::Play(const QString& file)
{
    RunAndWait(QStringLiteral("aplay"), {QStringLiteral("-q"), file}, 0);
}

void RecordingSoundPlayer::Play(const QString& file)
{
    {
        // The lock covers the bookkeeping alone: held through the sleep, it would make a second
        // Play wait and no overlap could be counted.
        QMutexLocker lock(&mutex_);
        if (playing_ > 0)
            ++overlaps_;
        ++playing_;
        played_ << file;
    }
    if (playMs_ > 0)
        QThread::msleep(playMs_);
    QMutexLocker lock(&mutex_);
    --playing_;
}

QStringList RecordingSoundPlayer::played() const
{
    QMutexLocker lock(&mutex_);
    return played_;
}

int RecordingSoundPlayer::overlaps() const
{
    QMutexLocker lock(&mutex_);
    return overlaps_;
}

void RecordingSoundPlayer::clear()
{
    QMutexLocker lock(&mutex_);
    played_.clear();
    overlaps_ = 0;
}

}  // namespace devices
