// Upkeep of account sets that needs the catalogue or works on whole files.
#pragma once

#include "session/AccountSetFiles.h"
#include "catalogue/Catalogue.h"
#include "db/Db.h"

#include <QString>
#include <functional>

namespace AccountSetMaintenance {

// The tables of the account-set list file itself.
const QStringList& ZtTables();
// Creates the list file's tables and fills its catalogue. Throws db::DbError.
void CreateZtDatabase(db::Connection& zt, const Catalogue& catalogue);

// The failure of ExclusiveFile (and so of ReplaceSetFile) while another program uses the file.
const QString& InUseText();

// Holds a SQLite file for this program alone while whole-file work is done on it: no other program
// may have it open (checked by leaving write-ahead mode, which needs sole use), and none can open it
// until the lock goes. Throws db::DbError(InUseText()) when another program uses the file.
class ExclusiveFile {
public:
    explicit ExclusiveFile(const QString& fileName);
    db::Connection& connection() { return connection_; }

private:
    db::Connection connection_;
};

// True when the set has the table (any letter case), on either kind.
bool TableExists(db::Connection& set, const QString& table);

// Removes a set file with its logs.
void RemoveSetFile(const QString& file);
// Puts a finished set file in the place of an existing one, which is held exclusively meanwhile.
// Returns the error text, empty on success; when anything fails the existing file stays and the
// new one is removed.
QString ReplaceSetFile(const QString& newFile, const QString& target);

// Server sets (PostgreSQL databases on a connection to the server's "postgres" database). Names
// must have passed AccountSetFiles::IsValidDatabaseName or come from FreeDatabaseName.
bool DatabaseExists(db::Connection& server, const QString& name);
// A name made of `name`, `tag` and random digits that no database has yet.
QString FreeDatabaseName(db::Connection& server, const QString& name, const QString& tag);
// Creates an empty database in UTF-8. Throws db::DbError.
void CreateDatabase(db::Connection& server, const QString& name);
// Drops a database, ending its sessions. Returns the error text, empty on success.
QString DropDatabase(db::Connection& server, const QString& name);
// The sessions on database `name` other than the connection's own (which may be on any database
// of the server). A session that has just closed is given a moment to leave the list first.
// Throws db::DbError.
int OtherSessions(db::Connection& server, const QString& name);
// Puts the complete database `build` in the place of `target`: the old set steps aside, the new
// one takes its name, then the old one is dropped. When a rename fails the old set keeps its name
// and `build` is dropped. Returns the error text, empty on success.
QString ReplaceServerDatabase(db::Connection& server, const QString& build, const QString& target);

// Rewrites a SQLite file compactly. The copy is made and checked beside the file, then replaces it
// in one rename; when any step fails the original file stays as it was. Returns the error text,
// empty on success. `replace` does the final step (tests make it fail).
using ReplaceStep = std::function<bool(const QString& from, const QString& to, QString& error)>;
QString CompactFile(const QString& fileName, const ReplaceStep& replace = {});

}  // namespace AccountSetMaintenance
