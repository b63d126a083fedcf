// The reporter's nightly backup of the default server account set: the first row of the
// account-set list with DBType 1 and Default 1, connected as the login connects it (the login's
// password from the PostgreSQL password file) and dumped by BackupRestore::BackupSet into the
// program's backup folder. Once per date, at or after the backup time: a clock tick that comes
// late (a slow address check held the window) still backs up that night.
#pragma once

#include "BackupRestore.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace brenlow {

// True when now is at or after the time ("H:mm") of a date not yet backed up. An unreadable time
// is never due.
bool BackupDue(const QDateTime& now, const QString& backupTime, const QDate& lastDone);

// A set's name as part of a file name: no folder separators, no control characters, not "." or "..".
QString SafeFileName(const QString& setName);
// programFolder/backup/<set>(yyyy-MM-dd-HH-mm).bak
QString NightlyBackupFile(const QString& programFolder, const QString& setName, const QDateTime& now);

struct NightlyOutcome {
    enum Kind { NoSet, Done, Failed } kind = NoSet;
    QString file;
    QString error;  // Failed: the reason
};
// NoSet (silently) when the list cannot be read or has no such row.
NightlyOutcome BackupDefaultServerSet(const QString& programFolder, const QDateTime& now,
                                      const BackupRestore::DumpProgram& dump = {});

}  // namespace brenlow
