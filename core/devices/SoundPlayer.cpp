/*
 * Plays a sound file through an outside program, or only records the request. Both players block
 * the calling thread until the play is over; the recording one guards its lists and counters with
 * a mutex, as several threads may play at once.
 */
#include "SoundPlayer.h"

#include <QProcess>
#include <QThread>

namespace devices {

void AplaySoundPlayer::Play(const QString& file)
{
    QProcess process;
    process.setProgram(program_);
    // "--" ends the options: a file whose name starts with "-" is still a file.
    process.setArguments({QStringLiteral("-q"), QStringLiteral("--"), file});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(limitMs_))
        return;
    if (!process.waitForFinished(limitMs_)) {
        process.kill();
        // Collects the killed process before its QProcess is destroyed.
        process.waitForFinished(limitMs_);
    }
}

void RecordingSoundPlayer::Play(const QString& file)
{
    {
        QMutexLocker lock(&mutex_);
        if (playing_ > 0)
            ++overlaps_;
        ++playing_;
        played_ << file;
    }
    // Sleeps without the lock, so that a second play can enter and be counted as an overlap.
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
