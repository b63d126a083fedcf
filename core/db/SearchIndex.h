// The indexes behind the text searches a user types into (the medicine pickers and the medicine
// list). An index only narrows the candidates: the plain db::MatchText condition still decides
// every row, so a search finds the same rows on a set with the index and on one without it.
#pragma once

#include "db/SqlText.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

namespace db {

// A search index over some text columns of one table, kept beside the table so that writes of
// other columns (codes, prices, the stock mark) never touch it. On PostgreSQL it is a table of the
// key columns and the searched columns with one pg_trgm GIN index over MatchedExpression of each
// searched column (the column under the "C" collation), kept current by triggers: inserts,
// deletes and TRUNCATE once per statement, updates per row and only when a key or searched column
// changes. On SQLite it is an FTS5 trigram table over the columns (external content, linked by
// row id) that triggers keep current. SearchNarrowing joins either to the search.
struct SearchIndex {
    Name name;  // the side table, and the prefix of its indexes, function and triggers
    Name table;
    QList<Name> columns;
    QList<Name> keys;  // the table's unique key (PostgreSQL links the side table's rows by it)
};

// Every search index an account set has: the builder makes them beside its fixed indexes, the
// upgrade's catalogue step makes them for older sets.
const QList<SearchIndex>& SearchIndexes();
const SearchIndex* SearchIndexOn(const Name& table);

// Whether the server or library can hold search indexes at all (pg_trgm installed; FTS5 built in).
bool SearchIndexesPossible(Connection& c);
// The statements that make the index on a set whose table exists, one by one: whatever there was
// of it is dropped first (on PostgreSQL also the GIN index an older set had on the table itself)
// and the new one filled from the rows, since a table rebuilt by the upgrade has new row ids and
// lost its triggers.
QStringList CreateSearchIndexSql(const SearchIndex& index, Kind kind);
// Drops whatever of the index exists (a set then searches plainly).
QStringList DropSearchIndexSql(const SearchIndex& index, Kind kind);

// The extra condition for "one of the table's columns contains text" on a set with its index: the
// rows the side table finds (the table's rows go by tableAlias when given). Empty where the plain
// condition works alone: on a set without the side table, for text of fewer than three characters
// (a trigram index finds nothing shorter) and for a column the index does not cover.
TextCondition SearchNarrowing(const Dialect& d, const Name& table, const QList<Name>& columns, const Name& tableAlias,
                              const QString& param, const QString& text);

// A look-up typed at line entry as one condition: "one of codeColumns is the code (which the
// caller binds as codeParam) or one of columns contains the text". The plain conditions decide
// every row; where SearchNarrowing narrows, the rows are also those the code columns' indexes
// and the side table find together, so no arm of the OR reads the whole table (a subquery under an
// OR would be tested row by row). Parameters are named paramPrefix0, paramPrefix1... and
// paramPrefix_ss.
struct SearchCondition {
    QString sql;
    QList<QPair<QString, QVariant>> params;
};
SearchCondition CodeOrColumnsContain(const Dialect& d, const Name& table, const QList<Name>& codeColumns, const QString& codeParam,
                                     const QList<Name>& columns, const Name& tableAlias, const QString& paramPrefix,
                                     const QString& text);

}  // namespace db
