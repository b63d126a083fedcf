#pragma once

#include <QDateTime>
#include <QString>

// Appends one entry to the day's transaction log "Logs/Debug<yyyymmdd>-erp.log" under the
// program folder (the executable's, whatever the current directory). Nothing is written when
// the folder cannot be made; a file that cannot be written raises std::runtime_error. `now` is
// the entry's time (the clock when not given).
void WriteDebugLog(const QString& title, const QString& text, const QDateTime& now = {});
// The file an entry written at that time goes to.
QString DebugLogFileName(const QDateTime& now);
// The folder that holds "Logs": the program folder unless set (tests point it elsewhere); an
// empty folder goes back to the program folder.
void SetDebugLogFolder(const QString& folder);
QString DebugLogFolder();
