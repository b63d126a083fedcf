// The transaction log of a test: a temporary folder made current while the object lives, so that
// WriteDebugLog writes its day file there, and that file read back.
#pragma once

#include "base/LogUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testkit {

class LogFolder {
public:
    LogFolder() : saved_(QDir::currentPath()) { QDir::setCurrent(folder_.path()); }
    ~LogFolder() { QDir::setCurrent(saved_); }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    // Today's log as written so far (empty when there is none).
    QString today() const
    {
        QFile f(DebugLogFileName(QDateTime::currentDateTime()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir folder_;
    QString saved_;
};

}  // namespace testkit
