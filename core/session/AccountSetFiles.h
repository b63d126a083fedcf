// Where account-set data lives and how the two kinds of set are reached.
#pragma once

#include "session/AccountSetList.h"
#include "db/Db.h"

#include <QString>

namespace AccountSetFiles {

// The installation's data folder, program folder + "data": the account-set list and file sets.
QString DataFolder(const QString& programFolder);
// The account-set list file, data/zt.db.
QString ZtFileName(const QString& programFolder);
// A set's file name as typed: a bare name lies in the data folder; a name without "." gets ".db".
QString NormalizeFileName(const QString& programFolder, const QString& typed);

// "host", "host,port" or "host:port" (the server field's port suffix).
void SplitServerName(const QString& serverName, QString& host, int& port);
// Database names typed by the user: letters, digits and "_", starting with a letter or "_".
bool IsValidDatabaseName(const QString& name);
db::ConnectParams ServerParams(const AccountSetRow& row, const QString& database);
db::ConnectParams FileParams(const QString& fileName);

// Replaces `to` by `from` durably: flushes `from`, renames it over `to`, flushes the folder. Every
// whole-file replacement of a set goes through here. On failure `error` names the step.
bool AtomicReplace(const QString& from, const QString& to, QString& error);
// Owner and group only: SQLite files carry no password of their own.
void ProtectFile(const QString& fileName);

}  // namespace AccountSetFiles
