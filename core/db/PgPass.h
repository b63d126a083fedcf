// Passwords of PostgreSQL logins live in the client library's password file (PGPASSFILE, or
// ~/.pgpass, readable by its owner only), which the library reads by itself when a connection
// gives no password. The account-set list never holds them.
#pragma once

#include <QString>

namespace PgPass {
QString FileName();
// Sets (or with an empty password removes) the entry for host, port and user, any database.
// Throws std::runtime_error when the file cannot be written.
void Store(const QString& host, int port, const QString& user, const QString& password);
bool HasEntry(const QString& host, int port, const QString& user);
}  // namespace PgPass
