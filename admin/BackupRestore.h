// Backups of an account set and their restore, without windows (the year-end and the nightly
// backup use them too). What they promise:
// - a backup is written to a temporary file and renamed over the target only when complete, so a
//   same-named older backup survives a failed one; then it is logged in GG_LOG_BF;
// - a restore touches the set only once the restored copy is complete and checked (file sets: a
//   copy beside the set, replaced in one rename; server sets: a database under a free name, swapped
//   in as a rebuilt set is), and is refused while other sessions use the set;
// - the connection given is open on the set again when either returns, whatever happened.
// File sets are copied with SQLite's online backup API, server sets with pg_dump -Fc and
// pg_restore; their passwords come from the PostgreSQL password file, never a command line.
#pragma once

#include "db/Db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace BackupRestore {

// "<set>(yyyymmddhhnn).bak" of the server's time.
QString BackupFileName(const QString& setName, const QDateTime& serverNow);
// <program>/backup
QString DefaultFolder(const QString& programFolder);

enum class FileKind { Unknown, SQLite, PostgreSQL };
// What the file holds, by its first bytes.
FileKind KindOfFile(const QString& file);

// How a server set is dumped (tests put a stand-in program and a short time here).
struct DumpProgram {
    QString program = QStringLiteral("pg_dump");
    int timeoutMs = 6 * 3600 * 1000;
};
// Who made a backup, for its log row.
struct Maker {
    QString machine;
    QString operatorCode;
};
// Copies the set of the connection into `target`, readable by its owner only, and logs it in the
// set's GG_LOG_BF; a file set's copy holds that row too, which names the set it came from (a
// server set's dump names its database itself). Throws db::DbError with the reason; a dump that
// fails to start, crashes, fails or outlasts its time (then it is killed) is such a failure, and
// logs nothing.
void BackupSet(db::Connection& set, const QString& target, const Maker& maker, const DumpProgram& dump = {});
// Appends a backup's row: the time (now unless given), file, machine, operator and the set it is
// of (this set unless given; written where the set's log has the column).
void LogBackup(db::Connection& set, const QString& file, const QString& machine, const QString& operatorCode,
               const QDateTime& time = {}, const QString& origin = {});
// What names a set in its backups: a server set's database, a file set's file (its whole path).
QString SetOf(db::Connection& set);
// The set a backup file was made of (as SetOf named it); empty when the file does not say.
QString OriginOf(const QString& backupFile);

struct RestoreSteps {
    // The final replacement of a file set (ReplaceSetFile unless set): the error text or empty.
    std::function<QString(const QString& copy, const QString& set)> replaceFile;
    // The swap of a server set (ReplaceServerDatabase unless set): the error text or empty.
    std::function<QString(db::Connection& server, const QString& build, const QString& target)> replaceDatabase;
};
// Puts the backup in the place of the connection's set. Returns the error text, empty on success;
// "in use" when other sessions use the set, on either kind (InUseText). Once the backup is in
// place, the set's backup log as it was before is carried into the restored one and, on a server
// set with logins, their rights are granted again; when either fails the backup stays in place and
// `afterwards` gets what failed.
QString RestoreSet(db::Connection& set, const QString& backupFile, const RestoreSteps& steps = {},
                   QString* afterwards = nullptr);
// The restore's refusal while other sessions use the set.
QString InUseText(db::Connection& set);

// Deletes logged backups (rows of GG_LOG_BF by time and file) and their files, a file only when it
// lies inside one of the folders; returns the files that were kept for that reason.
struct LoggedBackup {
    QDateTime time;
    QString file;
};
QStringList DeleteLoggedBackups(db::Connection& set, const QList<LoggedBackup>& backups, const QStringList& folders);

}  // namespace BackupRestore
