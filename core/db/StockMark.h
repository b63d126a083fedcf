// The has-stock mark: on each medicine's row (BM_YP.KCBJ) the departments and warehouses in which
// it has a stock row with available stock (KC_KCDTB.KYSL > 0), so that a picker listing only
// medicines in stock tests the row it reads anyway instead of looking up the stock rows of every
// candidate. The database keeps it: triggers on KC_KCDTB count a medicine's mark again from its
// rows whenever one of them starts or stops having stock (or moves to another medicine, department
// or warehouse), inside the transaction of whatever wrote the row (on PostgreSQL once per
// statement, over the rows it changed; on SQLite per row). So it is exact for every writer, and a
// reader may take it for the rows themselves.
//
// The mark text is RS dept US warehouse RS dept US warehouse … RS (RS = U+001E, US = U+001F), the
// pairs in code order; null when the medicine has stock nowhere.
//
// On PostgreSQL the count takes the medicines' rows for update first (then reads the rows afresh),
// so concurrent writers count one after another and the last one sees the others' rows. A posting
// that will change marks holds those medicines in the one lock order before it writes its rows
// (StockMarkMayChange in documents/StockPosting.h), so the triggers wait for no lock of their own.
//
// The column is no catalogue column: row sets neither show nor write it (KeptByTheDatabase).
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QString>
#include <QStringList>

namespace db {

// BM_YP.KCBJ.
const Name& StockMarkColumn();

// True for a result column the database keeps by itself (the mark, by its name: no other table
// has a column of that name), which a row set neither shows nor writes.
bool KeptByTheDatabase(const QString& column);

// Whether the set carries the mark (the column comes and goes with its triggers, in one transaction).
bool HasStockMark(Connection& c);

// Makes the mark on a set whose BM_YP and KC_KCDTB exist: the column when missing, the triggers
// anew, and every medicine's mark counted again from the stock rows. Inside the caller's
// transaction when one is open.
void MakeStockMark(Connection& c);
// Drops the triggers (the column and its values stay until MakeStockMark counts them again); for
// an upgrade that rebuilds the tables.
void DropStockMarkTriggers(Connection& c);

// The condition "the medicine (its row by 'alias', e.g. "Y") has stock in the department (and the
// warehouse, when given)" on the mark, with its bound value under 'param'. Empty when a code holds
// a separator of the mark, where the mark could not tell the pairs apart: the caller then tests
// the stock rows.
TextCondition StockMarkCondition(const Dialect& d, const QString& alias, const QString& param, const QString& dept,
                                 const QString& warehouse);

}  // namespace db
