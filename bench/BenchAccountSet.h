// A benchmark database that holds an account set's tables, made from the built-in catalogue.
#pragma once

#include "catalogue/AccountSetBuilder.h"
#include "BenchDatabase.h"

// The catalogue's tables on the database, and the set's own copy of the catalogue (which row sets
// read for their column types). False when the tables could not be made.
inline bool BuildAccountSetTables(db::Connection& conn)
{
    AccountSetBuilder builder(conn, Catalogue::builtIn(), [](const QString&) { return false; });
    if (!builder.CreateSystemTables())
        return false;
    builder.CopyCatalogue();
    return true;
}
