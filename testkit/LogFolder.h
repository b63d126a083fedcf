// The transaction log of a test: a temporary folder is the log's folder while the object lives,
// so that WriteDebugLog writes its day file there, and that file read back.
#pragma once

#include "base/LogUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testkit {

class LogFolder {
public:
    LogFolder() { SetDebugLogFolder(folder_.path()); }
    ~LogFolder() { SetDebugLogFolder({}); }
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
};

}  // namespace testkit
