// A large result read in pages. The caller's statement (every value bound) is ordered by its key
// columns, all ascending, the last of which breaks every tie, so each page starts right after the
// last row of the one before (a keyset): no row is repeated or dropped however long the result is,
// and no page costs more than its own rows. The count and the totals come from one aggregate
// statement over the same rows; the last page is read by the reversed keyset. A result no larger
// than readWholeUpTo is read at once. Works the same on SQLite and PostgreSQL.
// A page is cheap when an index orders the keys; SQLite then still sorts when the statement tests
// a middle key column for equality (keep such a column out of the keys).
#pragma once

#include "db/SqlText.h"
#include "db/RowSet.h"
#include "report/PageSource.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class ResultTable;
namespace db {
class Connection;
}

struct PagedQuery {
    // The whole statement, without ORDER BY; its output columns include the keys and totals.
    QString select;
    QList<QPair<QString, QVariant>> params;
    QList<db::Name> keys;    // output columns, ascending; the last one unique; none null
    QList<db::Name> totals;  // output columns summed by the aggregate
    int pageSize = 50;
    int readWholeUpTo = 200;
    // >= 0: the count, which the caller already knows (from its own pass over the rows); Open then
    // runs no aggregate and the totals stay empty.
    int knownCount = -1;
    // Open reads the first page with the count and totals beside it (window aggregates over the
    // same rows): one pass over an expensive statement instead of two. The rows read up to
    // readWholeUpTo + 1, so a small result is still read whole.
    bool countWithFirstPage = false;
    // The statement gives the count of all its rows itself, in this output column of every row (a
    // window count over its rows before their names are joined, so that a page joins the names of
    // its own rows alone): Open reads the first page with it and runs no aggregate, the totals
    // stay empty, and no page carries the column.
    QString countField;
    // Each page's statement runs under report::InMemoryPlans (PostgreSQL): planned for its values,
    // costed for a set held in memory, not compiled. For sums over a period's documents.
    bool inMemoryPlans = false;
    // Each page's statement and the aggregate run under report::ParallelReads (PostgreSQL): for a
    // statement that sums a whole large table (a chain's stock) beside a period's lines.
    bool parallelReads = false;
    // Values computed outside SQL: called on every page read, it may add fields to the page.
    std::function<void(ResultPage&)> completePage;
    // When select is the UNION ALL of these statements (the same output columns, each part's
    // placeholders its own): a page is read from each part ordered and limited on its own first,
    // so an index that orders a part serves the page instead of a sort of the whole result, and
    // the aggregate sums each part's count and totals. Empty: select is read as one statement.
    QStringList parts;
    // Reads the aggregate under report::InMemoryPlans (PostgreSQL): a month's lines reached by
    // their documents through an index instead of the whole lines table hashed.
    bool indexedAggregate = false;
};

class PagedResult : public PageSource {
public:
    PagedResult(db::Connection& connection, PagedQuery query);

    // Runs the aggregate: the count and the totals, and starts again from the first row.
    void Open();
    int count() const { return count_; }
    QVariant total(const QString& field) const { return totals_.value(field.toUpper()); }
    bool readsWhole() const { return count_ <= query_.readWholeUpTo; }
    const PagedQuery& query() const { return query_; }

    // The next page after the rows read so far (the whole result when small); empty at the end.
    ResultPage ReadNext() override;
    bool atEnd() const override { return atEnd_; }
    // The rows after the last whole page (the last pageSize rows when the count divides), in
    // ascending order; reading on from there finds nothing.
    ResultPage ReadLast() override;
    // Back to the first row (the count and totals stay).
    void Restart() override;
    std::unique_ptr<PageSource> Reader() const override;
    // Every row from the first, a page at a time, each handed over and then dropped.
    void ForEachPage(const std::function<void(const ResultPage&)>& take);

private:
    ResultPage read(const QString& sql, const QList<QPair<QString, QVariant>>& params, bool reversed);
    ResultPage fetch(const QString& sql, const QList<QPair<QString, QVariant>>& params) const;
    // The statement's own count column (countField) off the page: its first row's value, -1 without one.
    int takeOwnCount(ResultPage& page) const;
    ResultPage finish(ResultPage page, bool reversed);
    void openWithFirstPage();
    QString orderBy(bool descending) const;
    // "(k1, k2) > (:ks_0, :ks_1)" with the values of the last row read.
    QString after(bool before, QList<QPair<QString, QVariant>>& params, const QVariantList& key,
                  const QString& tag = QStringLiteral("ks")) const;
    // The rows in key order (descending: reversed) after the key (none: from the first), at most
    // limit of them; by parts when the query has them.
    QString pageSql(bool descending, const QVariantList* key, int limit, QList<QPair<QString, QVariant>>& params) const;

    db::Connection& c_;
    PagedQuery query_;
    int count_ = 0;
    QHash<QString, QVariant> totals_;
    QVariantList lastKey_;
    bool atEnd_ = false;
    bool started_ = false;
    // The rows Open read with the count (countWithFirstPage), until the first ReadNext takes them.
    std::optional<ResultPage> opened_;
};

// The page's rows onto the end of the table, its totals rows marked as such.
void AppendPage(ResultTable& table, const ResultPage& page);

// The grid's model over a paged result: the rows read so far sit in a ResultTable; the view asks
// for more as it nears the end (canFetchMore/fetchMore), one page each time.
class PagedResultModel : public RowSetModel {
    Q_OBJECT
public:
    PagedResultModel(ResultTable& table, PageSource& result, QObject* parent = nullptr);
    // Drops the rows held and reads the first page (the result opened).
    void Reload();
    // Shows the last page alone.
    void ShowLast();
    // Whether the rows held begin at the first row (not after a jump to the last page).
    bool fromFirst() const { return fromFirst_; }
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    ResultTable& table_;
    PageSource& result_;
    bool fromFirst_ = true;
};
