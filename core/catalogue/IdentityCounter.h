// Rows loaded with their own numbers into an identity column leave PostgreSQL's counter behind
// them: the next insert without a number would take one already used. Shipped base data and
// tables refilled from a head office both load such rows.
#pragma once

#include "db/SqlText.h"

// Moves the counter of table.column on to one past the highest number the table holds (to 1 on
// an empty table). Nothing to do on SQLite, which numbers from the rows themselves.
void MoveIdentityCounterOn(db::Connection& c, const db::Name& table, const db::Name& column);
