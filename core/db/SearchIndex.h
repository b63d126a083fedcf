// The indexes behind the text searches a user types into (the medicine pickers and the medicine
// list). An index only narrows the candidates: the plain db::MatchText condition still decides
// every row, so a search finds the same rows on a set with the index and on one without it.
#pragma once

#include "db/SqlText.h"

#include <QList>
#include <QStringList>

namespace db {

// A search index over some text columns of one table. On PostgreSQL it is one pg_trgm GIN index
// over MatchedExpression of each column (the column under the "C" collation), which the planner
// uses for MatchText's condition as it stands. On SQLite it is an FTS5 trigram table over the columns (external content, linked by row
// id) that triggers keep current; SearchNarrowing joins it to the search.
struct SearchIndex {
    Name name;  // the PostgreSQL index; on SQLite the trigram table, and its triggers' prefix
    Name table;
    QList<Name> columns;
};

// Every search index an account set has: the builder makes them beside its fixed indexes, the
// upgrade's catalogue step makes them for older sets.
const QList<SearchIndex>& SearchIndexes();
const SearchIndex* SearchIndexOn(const Name& table);

// Whether the server or library can hold search indexes at all (pg_trgm installed; FTS5 built in).
bool SearchIndexesPossible(Connection& c);
// The statements that make the index on a set whose table exists, one by one. On SQLite whatever
// there was of it is dropped first and the new table filled from the rows, since a table rebuilt
// by the upgrade has new row ids; on PostgreSQL an index already there is kept.
QStringList CreateSearchIndexSql(const SearchIndex& index, Kind kind);
// Drops whatever of the index exists (a set then searches plainly).
QStringList DropSearchIndexSql(const SearchIndex& index, Kind kind);

// The extra condition for "one of the table's columns contains text" on a set with its index: the
// rows the trigram table finds (the table's rows go by tableAlias when given). Empty where the plain condition works alone: on PostgreSQL (its planner
// takes the index by itself), on a set without the table, for text of fewer than three
// characters (a trigram table finds nothing shorter) and for a column the index does not cover.
TextCondition SearchNarrowing(const Dialect& d, const Name& table, const QList<Name>& columns, const Name& tableAlias,
                              const QString& param, const QString& text);

}  // namespace db
