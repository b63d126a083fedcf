/*
 * Builds the SQL for a keyed statement's count, totals and pages, and feeds the pages to a grid.
 * Open comes first, because count_ decides whether the result is read whole and how long the last
 * page is. ReadNext and ReadLast then build a statement, run it through fetch and pass the rows to
 * finish, which keeps in lastKey_ where the next page starts. lastKey_, started_ and atEnd_
 * together are the place in the result. AppendPage and PagedResultModel put such pages into a
 * ResultTable, and the model tells the view which rows came.
 */
#include "report/PagedResult.h"

#include "db/Db.h"
#include "report/CustomPlans.h"
#include "report/ResultTable.h"

#include <algorithm>
#include <optional>

PagedResult::PagedResult(db::Connection& connection, PagedQuery query) : c_(connection), query_(std::move(query))
{
    if (query_.keys.isEmpty())
        throw db::DbError(QStringLiteral("a paged result needs its key columns"));
    // At least one row a page: ReadLast divides by pageSize, and a page of none would never move
    // the key on.
    query_.pageSize = std::max(1, query_.pageSize);
}

// Three ways to the count: the caller's own figure, the first page with the count beside it, or a
// separate aggregate. Before Open count_ is 0, which readsWhole() takes for a small result, so
// ReadNext would then read the whole statement without a limit.
void PagedResult::Open()
{
    totals_.clear();
    // Rows kept by an earlier Open would otherwise be handed out as the first page of this one.
    opened_.reset();
    if (query_.knownCount >= 0) {
        count_ = query_.knownCount;
        Restart();
        return;
    }
    if (query_.countWithFirstPage || !query_.countField.isEmpty()) {
        openWithFirstPage();
        return;
    }
    const db::Dialect& d = c_.dialect();
    QString sql = QStringLiteral("SELECT COUNT(*)");
    if (query_.parts.isEmpty()) {
        for (int i = 0; i < query_.totals.size(); ++i)
            sql += QStringLiteral(", SUM(%1) AS t_%2").arg(query_.totals[i].sql(d)).arg(i);
        sql += QStringLiteral(" FROM (") + query_.select + QStringLiteral(") pr");
    } else {
        // Each part counted and summed on its own, then the parts' figures added up.
        QStringList pieces;
        for (const QString& part : query_.parts) {
            QString piece = QStringLiteral("SELECT COUNT(*) AS pr_c");
            for (int i = 0; i < query_.totals.size(); ++i)
                piece += QStringLiteral(", SUM(%1) AS t_%2").arg(query_.totals[i].sql(d)).arg(i);
            pieces << piece + QStringLiteral(" FROM (") + part + QStringLiteral(") p");
        }
        // The inner rows are one per part, so their counts are summed, not counted: parts of 120
        // and 80 rows give 200.
        sql = QStringLiteral("SELECT SUM(pr_c)");
        for (int i = 0; i < query_.totals.size(); ++i)
            sql += QStringLiteral(", SUM(t_%1)").arg(i);
        sql += QStringLiteral(" FROM (") + pieces.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") pr");
    }
    // A month of lines reached by document through their index, not the whole lines table hashed.
    std::optional<report::InMemoryPlans> plans;
    // Declared before q, as is parallel, so both are still in place while the statement is
    // prepared, run and read, and go after it.
    if (query_.inMemoryPlans || query_.indexedAggregate)
        plans.emplace(c_);
    report::ParallelReads parallel(c_, query_.parallelReads);
    db::Query q(c_, sql);
    for (const auto& [name, value] : query_.params)
        q.bind(name, value);
    q.exec();
    totals_.clear();
    count_ = 0;
    if (q.next()) {
        count_ = q.value(0).toInt();
        // Column 0 is the count, so total i sits at i + 1. The names are stored in upper case
        // because total() looks them up that way.
        for (int i = 0; i < query_.totals.size(); ++i)
            totals_.insert(query_.totals[i].text().toUpper(), q.value(i + 1));
    }
    Restart();
}

// Leaves opened_ alone: if no ReadNext has taken those rows yet, the first page still comes from
// them and not from a second run of the statement.
void PagedResult::Restart()
{
    lastKey_.clear();
    atEnd_ = false;
    started_ = false;
}

QString PagedResult::orderBy(bool descending) const
{
    const db::Dialect& d = c_.dialect();
    QStringList parts;
    for (const db::Name& k : query_.keys)
        parts << k.sql(d) + (descending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// The WHERE that starts a page beside a key, adding its values to params. With keys (k1, k2) and a
// last row of (7, 30), the test (k1,k2) > (7,30) lets in (7, 31) and (8, 1) but not (7, 30)
// itself. With parts, k1>=7 goes in front; it shuts out nothing the row comparison would keep. tag
// keeps the placeholder names of the parts apart: ks0_0, ks1_0.
QString PagedResult::after(bool before, QList<QPair<QString, QVariant>>& params, const QVariantList& key,
                           const QString& tag) const
{
    const db::Dialect& d = c_.dialect();
    QStringList columns, values;
    for (int i = 0; i < query_.keys.size(); ++i) {
        columns << query_.keys[i].sql(d);
        const QString name = QStringLiteral("%1_%2").arg(tag).arg(i);
        values << u':' + name;
        params.append({name, key.value(i)});
    }
    // A row value compares column by column, as the ORDER BY sorts (both kinds know it).
    QString sql = QStringLiteral(" WHERE ");
    if (!query_.parts.isEmpty()) {
        // The first key bounded on its own too, so that a part's index starts at the key.
        const QString bound = tag + QStringLiteral("_b");
        sql += columns.first() + (before ? QStringLiteral("<=:") : QStringLiteral(">=:")) + bound + QStringLiteral(" AND ");
        params.append({bound, key.value(0)});
    }
    return sql + u'(' + columns.join(u',') + (before ? QStringLiteral(") < (") : QStringLiteral(") > (")) +
           values.join(u',') + u')';
}

// A null key reads from the end the order starts at: the first rows ascending, the last rows
// descending. params comes in with the caller's values and leaves with the key's added, so it must
// be a copy of query_.params.
QString PagedResult::pageSql(bool descending, const QVariantList* key, int limit,
                             QList<QPair<QString, QVariant>>& params) const
{
    const QString order = orderBy(descending) + c_.dialect().limit(limit);
    if (query_.parts.isEmpty()) {
        QString sql = QStringLiteral("SELECT * FROM (") + query_.select + QStringLiteral(") pr");
        if (key)
            sql += after(descending, params, *key);
        return sql + order;
    }
    // Each part's own page, then the page of those.
    QStringList pieces;
    for (int i = 0; i < query_.parts.size(); ++i) {
        QString piece = QStringLiteral("SELECT * FROM (SELECT * FROM (") + query_.parts[i] + QStringLiteral(") p");
        if (key)
            piece += after(descending, params, *key, QStringLiteral("ks%1").arg(i));
        // Order and limit sit inside a select of their own because an arm of a UNION ALL cannot
        // carry them bare. A row among the first 50 of the whole is also among the first 50 of its
        // part, so three parts give at most 150 rows and the outer order and limit pick the right
        // 50.
        pieces << piece + order + QStringLiteral(") q") + QString::number(i);
    }
    return QStringLiteral("SELECT * FROM (") + pieces.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") pr") + order;
}

// Fetches before it knows the count, so it asks for enough rows to cover either outcome: with a
// page of 50 and readWholeUpTo 200 the limit is 201, which holds any result that readsWhole()
// accepts. ReadNext later cuts the rows to a page if the result proves larger.
void PagedResult::openWithFirstPage()
{
    const db::Dialect& d = c_.dialect();
    if (!query_.countField.isEmpty()) {
        ResultPage page = fetch(QStringLiteral("SELECT pr.* FROM (") + query_.select + QStringLiteral(") pr") + orderBy(false) +
                                    d.limit(std::max(query_.pageSize, query_.readWholeUpTo + 1)),
                                query_.params);
        count_ = std::max(0, takeOwnCount(page));
        Restart();
        opened_ = std::move(page);
        return;
    }
    // Window aggregates are worked out before LIMIT applies, so every row carries the figures of
    // the whole result and the first row is enough to read them from.
    QString sql = QStringLiteral("SELECT pr.*, COUNT(*) OVER () AS pr_count");
    for (int i = 0; i < query_.totals.size(); ++i)
        sql += QStringLiteral(", SUM(%1) OVER () AS pr_t_%2").arg(query_.totals[i].sql(d)).arg(i);
    sql += QStringLiteral(" FROM (") + query_.select + QStringLiteral(") pr") + orderBy(false) +
           d.limit(std::max(query_.pageSize, query_.readWholeUpTo + 1));
    ResultPage page = fetch(sql, query_.params);
    // The window columns come last: the count and totals, then off the rows.
    const int extra = 1 + int(query_.totals.size());
    // With six fields and two totals extra is 3, so the count is at 3, the totals at 4 and 5, and
    // the caller's own fields are 0 to 2. Without rows the count stays 0 and the totals stay
    // empty.
    const int first = int(page.fields.size()) - extra;
    count_ = 0;
    if (!page.rows.isEmpty()) {
        count_ = page.rows.first().value(first).toInt();
        for (int i = 0; i < query_.totals.size(); ++i)
            totals_.insert(query_.totals[i].text().toUpper(), page.rows.first().value(first + 1 + i));
    }
    page.fields = page.fields.mid(0, first);
    for (QVariantList& row : page.rows)
        row = row.mid(0, first);
    Restart();
    opened_ = std::move(page);
}

// Runs a statement and copies out its rows, leaving the place in the result as it was; finish
// moves it. This lets openWithFirstPage read rows that ReadNext hands over later.
ResultPage PagedResult::fetch(const QString& sql, const QList<QPair<QString, QVariant>>& params) const
{
    std::optional<report::InMemoryPlans> plans;
    if (query_.inMemoryPlans)
        plans.emplace(c_);
    report::ParallelReads parallel(c_, query_.parallelReads);
    db::Query q(c_, sql);
    for (const auto& [name, value] : params)
        q.bind(name, value);
    q.exec();
    ResultPage page;
    const db::Record record = q.record();
    for (int i = 0; i < record.count(); ++i)
        page.fields << record.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << q.value(i);
        page.rows << row;
    }
    return page;
}

// Removes the column from the fields and from each row together, so that values still line up with
// their names. Later pages pass through here too and their count is dropped; the one Open took
// stands.
int PagedResult::takeOwnCount(ResultPage& page) const
{
    if (query_.countField.isEmpty())
        return -1;
    int at = -1;
    for (int i = 0; i < page.fields.size() && at < 0; ++i)
        if (page.fields[i].compare(query_.countField, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0)
        throw db::DbError(QStringLiteral("the paged statement does not give its count column %1").arg(query_.countField));
    const int count = page.rows.isEmpty() ? 0 : page.rows.first().value(at).toInt();
    page.fields.removeAt(at);
    for (QVariantList& row : page.rows)
        row.removeAt(at);
    return count;
}

ResultPage PagedResult::read(const QString& sql, const QList<QPair<QString, QVariant>>& params, bool reversed)
{
    ResultPage page = fetch(sql, params);
    takeOwnCount(page);
    return finish(std::move(page), reversed);
}

// Takes the key after the reversal, so lastKey_ is the highest key of the page even when the rows
// were read descending. An empty page leaves lastKey_ as it was.
ResultPage PagedResult::finish(ResultPage page, bool reversed)
{
    if (reversed)
        std::reverse(page.rows.begin(), page.rows.end());
    if (!page.rows.isEmpty()) {
        // The key of the last row in key order, where the next page starts.
        lastKey_.clear();
        for (const db::Name& k : query_.keys) {
            const int at = int(std::find_if(page.fields.cbegin(), page.fields.cend(),
                                            [&k](const QString& f) { return f.compare(k.text(), Qt::CaseInsensitive) == 0; }) -
                               page.fields.cbegin());
            if (at >= page.fields.size())
                throw db::DbError(QStringLiteral("the paged statement does not give its key column %1").arg(k.text()));
            lastKey_ << page.rows.last().value(at);
        }
    }
    started_ = true;
    // Called once the key is taken, so what it does to the page cannot shift where the next one
    // starts.
    if (query_.completePage)
        query_.completePage(page);
    return page;
}

ResultPage PagedResult::ReadNext()
{
    if (atEnd_)
        return {};
    if (!started_ && opened_) {
        // The first page, read by Open: all of it when the result is small.
        ResultPage page = std::move(*opened_);
        opened_.reset();
        // A result of 120 rows with readWholeUpTo 200 is handed over entire and ends here. One of
        // 5000 came as 201 rows and is cut to 50; the next page is then read by SQL after the key
        // of row 50, the cut rows included.
        if (readsWhole() || page.rows.size() <= query_.pageSize)
            atEnd_ = readsWhole() || page.rows.size() < query_.pageSize;
        else
            page.rows = page.rows.mid(0, query_.pageSize);
        return finish(std::move(page), false);
    }
    const QString from = QStringLiteral("SELECT * FROM (") + query_.select + QStringLiteral(") pr");
    if (readsWhole()) {
        atEnd_ = true;
        return read(from + orderBy(false), query_.params, false);
    }
    QList<QPair<QString, QVariant>> params = query_.params;
    const QString sql = pageSql(false, started_ ? &lastKey_ : nullptr, query_.pageSize, params);
    ResultPage page = read(sql, params, false);
    // A short page proves the end. When the count divides evenly the last page is full, so one
    // more read, which returns no rows, is needed to set atEnd_.
    if (page.rows.size() < query_.pageSize)
        atEnd_ = true;
    return page;
}

ResultPage PagedResult::ReadLast()
{
    Restart();
    if (readsWhole())
        return ReadNext();
    // With pages of 50, 5230 rows leave 30 for the last page, while 5200 leave 0 and so take a
    // full 50. Descending order with no key then reads just those rows from the end.
    const int rest = count_ % query_.pageSize;
    const int rows = rest == 0 ? query_.pageSize : rest;
    QList<QPair<QString, QVariant>> params = query_.params;
    const QString sql = pageSql(true, nullptr, rows, params);
    ResultPage page = read(sql, params, true);
    atEnd_ = true;
    return page;
}

std::unique_ptr<PageSource> PagedResult::Reader() const
{
    // The copy brings the count, the totals and any rows still in opened_, so the reader needs no
    // Open. It shares the connection, which must outlive it.
    auto reader = std::make_unique<PagedResult>(*this);
    reader->Restart();
    return reader;
}

void PagedResult::ForEachPage(const std::function<void(const ResultPage&)>& take)
{
    Restart();
    while (!atEnd_) {
        const ResultPage page = ReadNext();
        if (!page.rows.isEmpty())
            take(page);
    }
}

// ---- the grid's model

void AppendPage(ResultTable& table, const ResultPage& page)
{
    // Without totals the page goes in with one call; otherwise row by row, so that each totals row
    // lands in its place among the others.
    if (page.totalsRows.isEmpty()) {
        table.AppendRows(page.fields, page.rows);
        return;
    }
    for (int r = 0; r < page.rows.size(); ++r) {
        if (!page.totalsRows.contains(r)) {
            table.AppendRows(page.fields, {page.rows[r]});
            continue;
        }
        QVariantMap values;
        for (int i = 0; i < page.fields.size(); ++i)
            values.insert(page.fields[i], page.rows[r].value(i));
        table.AppendTotalsRow(values);
    }
}

PagedResultModel::PagedResultModel(ResultTable& table, PageSource& result, QObject* parent)
    : RowSetModel(table.rows(), parent), table_(table), result_(result)
{
}

// Table and source go back to the start together inside one model reset, so the view drops its old
// indexes before the rows change.
void PagedResultModel::Reload()
{
    beginResetModel();
    table_.Clear();
    result_.Restart();
    AppendPage(table_, result_.ReadNext());
    fromFirst_ = true;
    endResetModel();
}

void PagedResultModel::ShowLast()
{
    beginResetModel();
    table_.Clear();
    AppendPage(table_, result_.ReadLast());
    fromFirst_ = false;
    endResetModel();
}

bool PagedResultModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !result_.atEnd();
}

void PagedResultModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || result_.atEnd())
        return;
    const ResultPage page = result_.ReadNext();
    // Nothing was added, and an insert of zero rows would give the view a last row before its
    // first.
    if (page.rows.isEmpty())
        return;
    // The page is read before the insert is announced because its size is part of the
    // announcement: 50 rows held and 50 read give rows 50 to 99.
    const int from = table_.count();
    beginInsertRows(QModelIndex(), from, from + int(page.rows.size()) - 1);
    AppendPage(table_, page);
    endInsertRows();
}
