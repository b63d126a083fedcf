// Where account-set data lives and what the file and server kinds need beyond plain SQL.
#pragma once

#include "AccountSetList.h"
#include "Catalogue.h"
#include "db/Db.h"

#include <QString>
#include <functional>

namespace AccountSetFiles {

// The installation's data folder, program folder + "data": the account-set list and file sets.
QString DataFolder(const QString& programFolder);
// The account-set list file, data/zt.db.
QString ZtFileName(const QString& programFolder);
// A set's file name as typed: a bare name lies in the data folder; a name without "." gets ".db".
QString NormalizeFileName(const QString& programFolder, const QString& typed);

// The tables of the account-set list file itself.
const QStringList& ZtTables();
// Creates the list file's tables and fills its catalogue. Throws db::DbError.
void CreateZtDatabase(db::Connection& zt, const Catalogue& catalogue);

// "host" or "host,port" (the server field's port suffix).
void SplitServerName(const QString& serverName, QString& host, int& port);
// Database names typed by the user: letters, digits and "_", starting with a letter or "_".
bool IsValidDatabaseName(const QString& name);
db::ConnectParams ServerParams(const AccountSetRow& row, const QString& database);
db::ConnectParams FileParams(const QString& fileName);

// Rewrites a SQLite file compactly. The copy is made and checked beside the file, then replaces it
// in one rename; when any step fails the original file stays as it was. Returns the error text,
// empty on success. `replace` does the final step (tests make it fail).
using ReplaceStep = std::function<bool(const QString& from, const QString& to, QString& error)>;
QString CompactFile(const QString& fileName, const ReplaceStep& replace = {});
bool AtomicReplace(const QString& from, const QString& to, QString& error);

// Owner and group only: SQLite files carry no password of their own.
void ProtectFile(const QString& fileName);

}  // namespace AccountSetFiles
