/*
 * Turns movement kinds into SQL and reads the result as ordered rows or as sums. Each kind becomes
 * one select over its own tables, built by kindSource and limited by the scope, and the selects
 * are joined by union all. movements gives them common MV_* columns, over which the paging and
 * balance methods put a key test, an order or a grouping. sumsByItem instead sums each kind first
 * and joins the medicines afterwards. The reading helpers go by column position, so the select
 * lists and the readers must change together.
 */
#include "report/MovementQuery.h"

#include "db/Db.h"

#include <QStringList>
#include <algorithm>

namespace report {

// Compares the same five parts in the same sequence as kOrder, and the two must stay in step. On
// one day any row of sort 2 comes before any row of sort 8, whatever their document numbers.
bool operator<(const MovementKey& a, const MovementKey& b)
{
    if (a.day != b.day)
        return a.day < b.day;
    if (a.sort != b.sort)
        return a.sort < b.sort;
    if (const int c = a.id.compare(b.id); c != 0)
        return c < 0;
    if (const int c = a.batch.compare(b.batch); c != 0)
        return c < 0;
    return a.line < b.line;
}

MovementSums& MovementSums::operator+=(const MovementSums& o)
{
    inQty += o.inQty;
    inAmount += o.inAmount;
    outQty += o.outQty;
    outAmount += o.outAmount;
    rows += o.rows;
    return *this;
}

// An empty map gives all zeros.
MovementSums Total(const QMap<int, MovementSums>& bySort)
{
    MovementSums t;
    for (const MovementSums& s : bySort)
        t += s;
    return t;
}

namespace {
// The cast gives the unused side a numeric type, so the branches of the union agree on the
// column's type.
const QString kNull = QStringLiteral("CAST(NULL AS NUMERIC)");
// Five plain columns matched one by one with the bound values in keyTest. rowsBefore puts " desc"
// at each comma, so no entry may contain a comma of its own.
const QString kOrder = QStringLiteral("T.MV_DAY, T.MV_SORT, T.MV_ID, T.MV_SCPH, T.MV_LINE");
// The columns MV_* of movements(), from MV_DAY to MV_OUT_AMT.
constexpr int kMovementColumns = 15;
// The same order over the derived table W.
const QString kOrderW = QStringLiteral("W.MV_DAY, W.MV_SORT, W.MV_ID, W.MV_SCPH, W.MV_LINE");

// Covers two cases: a kind without such a column gives the literal 0, and a null in an existing
// column counts as 0.
QString zeroIfMissing(const db::Dialect& d, const db::Name& column)
{
    return column.isEmpty() ? QStringLiteral("0") : QStringLiteral("COALESCE(%1, 0)").arg(column.sql(d));
}

// The six in/out columns of a kind: the side it moves on gets its values, the other stays null.
QStringList sides(const db::Dialect& d, const MovementKind& k, const ValuedColumns& v)
{
    // A null on one side therefore means that the movement is not on that side, while a missing
    // value on the moving side reads as 0.
    const QString q = zeroIfMissing(d, k.item(v.quantity)), p = zeroIfMissing(d, k.item(v.price)),
                  a = zeroIfMissing(d, k.item(v.amount));
    switch (k.direction) {
    case Direction::In:
        return {q, p, a, kNull, kNull, kNull};
    case Direction::Out:
        return {kNull, kNull, kNull, q, p, a};
    case Direction::BySign: {
        // The first arg fills only the test, and %2 stays open for the value. A quantity of -3 at
        // price 10 with amount -30 leaves the in side null and gives 3, 10 and 30 on the out side.
        // A quantity of 0 also goes out.
        const QString in = QStringLiteral("CASE WHEN %1 > 0 THEN %2 END").arg(q);
        const QString out = QStringLiteral("CASE WHEN %1 > 0 THEN NULL ELSE %2 END").arg(q);
        return {in.arg(q), in.arg(p), in.arg(a), out.arg(u'-' + q), out.arg(p), out.arg(u'-' + a)};
    }
    case Direction::AmountOut:
        return {kNull, kNull, kNull, kNull, kNull, a};
    }
    return {};
}

std::optional<double> number(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    // Negating a zero quantity or amount can give -0.0, and adding 0.0 turns that into plain 0.
    return v.toDouble() + 0.0;  // no -0
}
}  // namespace

// The connection and the rights are kept by reference, so both must outlive this object, as the
// kinds must.
MovementQuery::MovementQuery(db::Connection& connection, const TFormDM& rights, QList<const MovementKind*> kinds,
                             Valuation valuation, ReportScope scope)
    : connection_(connection), rights_(rights), kinds_(std::move(kinds)), valuation_(valuation), scope_(std::move(scope))
{
}

// Appends its values to the caller's params while the text that names them is returned, so both
// must end up in the same statement.
QString MovementQuery::kindSource(const MovementKind& k, SqlFilter& params) const
{
    const db::Dialect& d = connection_.dialect();
    // The prefix keeps names apart within a union: kind 2 binds k2_sh, kind 8 binds k8_sh. It also
    // goes to the scope, and it relies on the sorts being unique.
    const QString p = QStringLiteral("k%1").arg(k.sort);
    QString sql = QStringLiteral(" from ") + k.header.sql(d) + QStringLiteral(" Z");
    // An inner join: a document with three lines gives three rows, and one without lines gives
    // none.
    if (!k.headerOnly())
        sql += QStringLiteral(" join ") + k.lines.sql(d) + QStringLiteral(" M on M.ID = Z.ID");
    sql += QStringLiteral(" where Z.SH = :%1_sh").arg(p);
    params.params.append({p + QStringLiteral("_sh"), QStringLiteral("T")});
    // For kind 6 this adds Z.YS = :k6_extra bound to T, so a transfer comes in only once that
    // column is set.
    if (!k.extraColumn.isEmpty()) {
        sql += QStringLiteral(" and %1 = :%2_extra").arg(k.extraColumn.sql(d), p);
        params.params.append({p + QStringLiteral("_extra"), QString::fromUtf8(k.extraValue)});
    }
    const ScopeColumns columns{"Z.RQ", k.department, k.warehouse, k.item("YPBM"), k.item("RKPH"), k.item("SCPH")};
    const SqlFilter scope = scope_.condition(rights_, d, columns, p);
    if (!scope.isEmpty()) {
        sql += QStringLiteral(" and ") + scope.sql;
        params.params += scope.params;
    }
    return sql;
}

MovementQuery::Statement MovementQuery::movements() const
{
    const db::Dialect& d = connection_.dialect();
    Statement out;
    QStringList parts;
    for (const MovementKind* k : kinds_) {
        // A kind without columns for this valuation is left out of the result without an error.
        const ValuedColumns* v = k->valued(valuation_);
        if (!v)
            continue;
        const QString p = QStringLiteral("k%1").arg(k->sort);
        const QStringList six = sides(d, *k, *v);
        // A missing batch must become an empty text before it is sorted or compared. With a null
        // in the key, the row comparison could come out as null and the row would be lost from a
        // page.
        const QString scph = QStringLiteral("COALESCE(%1, '')").arg(k->item("SCPH").sql(d));
        // read takes these columns by position, 0 to 14, so a new one changes the indexes there
        // and kMovementColumns. The cast gives the bound sort a definite type in the select list.
        QString sql =
            QStringLiteral("select %1 as MV_DAY, CAST(:%2_sort AS INTEGER) as MV_SORT, %3 as MV_ID, %4 as MV_SCPH, "
                           "%5 as MV_LINE, COALESCE(%6, '') as MV_RKPH, COALESCE(Z.ZY, '') as MV_ZY, ")
                .arg(d.bytewise(d.dateText(QStringLiteral("Z.RQ"))), p, d.bytewise(QStringLiteral("Z.ID")), d.bytewise(scph),
                     k->headerOnly() ? QStringLiteral("0") : zeroIfMissing(d, k->lineNumber.qualified("M")),
                     k->item("RKPH").sql(d));
        sql += QStringLiteral("COALESCE(%1, '') as MV_NAME, %2 as MV_JBR, ")
                   .arg(k->summary.name.sql(d), k->handler.isEmpty() ? QStringLiteral("''")
                                                                      : QStringLiteral("COALESCE(%1, '')").arg(k->handler.sql(d)));
        sql += QStringLiteral("%1 as MV_IN_QTY, %2 as MV_IN_PRICE, %3 as MV_IN_AMT, %4 as MV_OUT_QTY, "
                              "%5 as MV_OUT_PRICE, %6 as MV_OUT_AMT")
                   .arg(six[0], six[1], six[2], six[3], six[4], six[5]);
        out.params.params.append({p + QStringLiteral("_sort"), k->sort});
        sql += kindSource(*k, out.params);
        parts << sql;
    }
    // Without any part the text would be an empty pair of brackets, which is not valid SQL.
    if (parts.isEmpty())
        throw db::DbError(QStringLiteral("no movement kind has the valuation asked for"));
    // union all keeps lines whose columns are all equal; a plain union would merge them and lose
    // stock.
    out.sql = QStringLiteral("(") + parts.join(QStringLiteral(" union all ")) + QStringLiteral(") T");
    return out;
}

// The condition's parameter names must differ from the k-prefixed ones, since both are bound to
// one statement. Names in itemColumns go into the SQL as they are, without an alias.
QList<ItemSums> MovementQuery::sumsByItem(const SqlFilter& itemCondition, const QStringList& itemColumns) const
{
    const db::Dialect& d = connection_.dialect();
    SqlFilter params;
    QStringList parts;
    // Each kind summed by medicine on its own, so the union carries a row per medicine and kind.
    for (const MovementKind* k : kinds_) {
        const ValuedColumns* v = k->valued(valuation_);
        if (!v)
            continue;
        const QStringList six = sides(d, *k, *v);
        const QString item = k->item("YPBM").sql(d);
        // Takes quantities and amounts from the six columns and leaves out prices 1 and 4, whose
        // sum would mean nothing.
        parts << QStringLiteral("select %1 as MV_YPBM, SUM(%2) as MV_IN_QTY, SUM(%3) as MV_IN_AMT, SUM(%4) as "
                                "MV_OUT_QTY, SUM(%5) as MV_OUT_AMT, COUNT(*) as MV_ROWS")
                         .arg(item, six[0], six[2], six[3], six[5]) +
                     kindSource(*k, params) + QStringLiteral(" group by ") + item;
    }
    if (parts.isEmpty())
        throw db::DbError(QStringLiteral("no movement kind has the valuation asked for"));
    QStringList carried;
    for (const QString& c : itemColumns)
        carried << QStringLiteral("Y.") + c;
    // The same list serves select and group by, because a column that is not summed has to be
    // grouped.
    const QString group = (QStringList{QStringLiteral("Y.BM")} + carried).join(QStringLiteral(", "));
    // The parts carry no sort, so a plain union would merge two kinds that moved a medicine by
    // equal sums. The row count is a sum of the parts' counts; COUNT(*) here would count kinds.
    // The inner join drops movements whose item is not in BM_YP.
    QString sql = QStringLiteral("select ") + group +
                  QStringLiteral(", SUM(S.MV_IN_QTY), SUM(S.MV_IN_AMT), SUM(S.MV_OUT_QTY), SUM(S.MV_OUT_AMT), "
                                 "SUM(S.MV_ROWS) from (") +
                  parts.join(QStringLiteral(" union all ")) + QStringLiteral(") S join BM_YP Y on Y.BM = S.MV_YPBM");
    if (!itemCondition.isEmpty()) {
        sql += QStringLiteral(" where ") + itemCondition.sql;
        params.params += itemCondition.params;
    }
    sql += QStringLiteral(" group by ") + group + QStringLiteral(" order by ") + d.bytewise(QStringLiteral("Y.BM"));
    db::Query q(connection_, sql);
    params.bindTo(q);
    q.exec();
    QList<ItemSums> out;
    // Column 0 is the code and the asked columns follow. With MC alone first is 2, and the sums
    // stand in 2 to 6.
    const int first = 1 + int(itemColumns.size());
    while (q.next()) {
        ItemSums s;
        s.item = q.value(0).toString();
        for (int i = 1; i < first; ++i)
            s.columns << q.value(i);
        s.sums.inQty = q.value(first).toDouble();
        s.sums.inAmount = q.value(first + 1).toDouble();
        s.sums.outQty = q.value(first + 2).toDouble();
        s.sums.outAmount = q.value(first + 3).toDouble();
        s.sums.rows = q.value(first + 4).toLongLong();
        out << s;
    }
    return out;
}

namespace {
// The row's place against the bound key: "(order) op (key)".
QString keyTest(const char* op, const QString& order = kOrder)
{
    return QStringLiteral("(%1) %2 (:mv_day, :mv_sort, :mv_id, :mv_scph, :mv_line)").arg(order, QString::fromLatin1(op));
}

// The four sums and the count in the columns from first on (a missing sum as 0).
MovementSums sumsAt(const db::Query& q, int first)
{
    MovementSums m;
    m.inQty = q.value(first).toDouble();
    m.inAmount = q.value(first + 1).toDouble();
    m.outQty = q.value(first + 2).toDouble();
    m.outAmount = q.value(first + 3).toDouble();
    m.rows = q.value(first + 4).toLongLong();
    return m;
}

// Reads rows "MV_SORT, four sums, count, …" into sums by kind order, in the map into() picks for the row.
template <typename Pick>
void readSums(db::Connection& c, const QString& sql, const SqlFilter& params, Pick into)
{
    db::Query q(c, sql);
    params.bindTo(q);
    q.exec();
    // Assigns and does not add, so a sort may come at most once for each target map. The group by
    // of the callers ensures this.
    while (q.next())
        into(q)[q.value(0).toInt()] = sumsAt(q, 1);
}

QList<QPair<QString, QVariant>> keyParams(const MovementKey& key)
{
    // The names must match the placeholders in keyTest. The day is bound as ISO text because
    // MV_DAY is a date text too.
    return {{QStringLiteral("mv_day"), key.day.toString(Qt::ISODate)},
            {QStringLiteral("mv_sort"), key.sort},
            {QStringLiteral("mv_id"), key.id},
            {QStringLiteral("mv_scph"), key.batch},
            {QStringLiteral("mv_line"), key.line}};
}
}  // namespace

// The text starts at " from ", so the caller puts its own select list in front. Without a key
// there is no condition: the caller then gets all rows or their totals.
MovementQuery::Statement MovementQuery::keyed(const std::optional<MovementKey>& key, const char* op) const
{
    Statement s = movements();
    s.sql = QStringLiteral(" from ") + s.sql;
    if (key) {
        s.sql += QStringLiteral(" where ") + keyTest(op);
        s.params.params += keyParams(*key);
    }
    return s;
}

QList<Movement> MovementQuery::read(const QString& sql, const SqlFilter& params, MovementSums* beforeFirst) const
{
    QList<Movement> rows;
    db::Query q(connection_, sql);
    params.bindTo(q);
    q.exec();
    while (q.next()) {
        // rows is still empty only on the first row, whose extra columns 15 to 19 hold the sums of
        // what lies before it. Later rows carry them too, but they are not read.
        if (beforeFirst && rows.isEmpty())
            *beforeFirst = sumsAt(q, kMovementColumns);
        Movement m;
        // The first ten characters are the date part, year to day.
        m.key.day = QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
        m.key.sort = q.value(1).toInt();
        m.key.id = q.value(2).toString();
        m.key.batch = q.value(3).toString();
        m.key.line = q.value(4).toInt();
        m.receiptBatch = q.value(5).toString();
        // The kind is found again by its sort, which the statement took from the same kinds_.
        const auto found = std::find_if(kinds_.begin(), kinds_.end(),
                                        [&](const MovementKind* k) { return k->sort == m.key.sort; });
        m.kind = found == kinds_.end() ? nullptr : *found;
        // For kind 6 a ZY of "补货" and a name of "中心库" give "补货-从[中心库]调入".
        if (m.kind)
            m.summary = q.value(6).toString() + QString::fromUtf8(m.kind->summary.before) + q.value(7).toString() +
                        QString::fromUtf8(m.kind->summary.after);
        m.handler = q.value(8).toString();
        m.inQty = number(q.value(9));
        m.inPrice = number(q.value(10));
        m.inAmount = number(q.value(11));
        m.outQty = number(q.value(12));
        m.outPrice = number(q.value(13));
        m.outAmount = number(q.value(14));
        rows.append(std::move(m));
    }
    return rows;
}

QList<Movement> MovementQuery::rowsAfter(const std::optional<MovementKey>& after, int limit,
                                         MovementSums* beforeFirst) const
{
    // Cleared first, because read does not touch it when no row comes back.
    if (beforeFirst)
        *beforeFirst = {};
    QString sql;
    Statement s;
    if (!beforeFirst) {
        s = keyed(after, ">");
        sql = QStringLiteral("select T.*") + s.sql + QStringLiteral(" order by ") + kOrder;
    } else {
        // Every row with the sums of the rows before it in order, then those after the key: one
        // reading gives the rows and what they carry in.
        s = movements();
        const QString overW = QStringLiteral(" over w");
        // The frame ends one row before the current one, so a row never counts itself, and the
        // very first row gets null sums and a count of 0. With in quantities 10, 5 and 2 and a key
        // on the second row, the third is read first and brings 15 and a count of 2.
        sql = QStringLiteral("select W.* from (select T.*, SUM(T.MV_IN_QTY)%1 as MV_B_IN_QTY, SUM(T.MV_IN_AMT)%1 as "
                             "MV_B_IN_AMT, SUM(T.MV_OUT_QTY)%1 as MV_B_OUT_QTY, SUM(T.MV_OUT_AMT)%1 as MV_B_OUT_AMT, "
                             "COUNT(*)%1 as MV_B_ROWS from %2 window w as (order by %3 rows between unbounded "
                             "preceding and 1 preceding)) W")
                  .arg(overW, s.sql, kOrder);
        if (after) {
            // The key is tested outside W. Inside, the condition would remove the earlier rows
            // before the window sums them, and the balance carried in would be lost.
            sql += QStringLiteral(" where ") + keyTest(">", kOrderW);
            s.params.params += keyParams(*after);
        }
        sql += QStringLiteral(" order by ") + kOrderW;
    }
    // The limit comes last, after the order by, so it cuts the ordered rows.
    if (limit > 0)
        sql += connection_.dialect().limit(limit);
    return read(sql, s.params, beforeFirst);
}

QList<Movement> MovementQuery::rowsBefore(const std::optional<MovementKey>& before, int limit) const
{
    const Statement s = keyed(before, "<");
    QString order = kOrder;
    // Gives every column but the last its " desc"; the last one is added at the end of the
    // statement.
    order.replace(QStringLiteral(","), QStringLiteral(" desc,"));
    QString sql = QStringLiteral("select T.*") + s.sql + QStringLiteral(" order by ") + order + QStringLiteral(" desc");
    if (limit > 0)
        sql += connection_.dialect().limit(limit);
    // Read backwards so that the limit keeps the rows nearest the key. With rows 1 to 9, a key on
    // 8 and limit 3, the database gives 7, 6, 5 and the reversal returns 5, 6, 7.
    QList<Movement> rows = read(sql, s.params);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

QMap<int, MovementSums> MovementQuery::sumsBefore(const std::optional<MovementKey>& before) const
{
    Statement s = keyed(before, "<");
    // A kind without rows before the key has no group and so no entry in the map.
    s.sql = QStringLiteral("select T.MV_SORT, SUM(T.MV_IN_QTY), SUM(T.MV_IN_AMT), SUM(T.MV_OUT_QTY), "
                           "SUM(T.MV_OUT_AMT), COUNT(*)") +
            s.sql + QStringLiteral(" group by T.MV_SORT");
    QMap<int, MovementSums> out;
    readSums(connection_, s.sql, s.params, [&](db::Query&) -> QMap<int, MovementSums>& { return out; });
    return out;
}

MovementQuery::SplitSums MovementQuery::sumsSplitAt(const MovementKey& key) const
{
    // Each row marked as before the key or not, then summed by kind and mark: one pass over the rows.
    Statement s = movements();
    // The mark stands last, in column 6, behind the sort and the five columns that sumsAt reads. A
    // sort can come twice, once for each mark.
    s.sql = QStringLiteral("select S.MV_SORT, SUM(S.MV_IN_QTY), SUM(S.MV_IN_AMT), SUM(S.MV_OUT_QTY), SUM(S.MV_OUT_AMT), "
                           "COUNT(*), S.MV_BEFORE from (select T.MV_SORT, T.MV_IN_QTY, T.MV_IN_AMT, T.MV_OUT_QTY, "
                           "T.MV_OUT_AMT, CASE WHEN %1 THEN 1 ELSE 0 END as MV_BEFORE from %2) S "
                           "group by S.MV_SORT, S.MV_BEFORE")
                .arg(keyTest("<"), s.sql);
    s.params.params += keyParams(key);
    SplitSums out;
    readSums(connection_, s.sql, s.params, [&](db::Query& q) -> QMap<int, MovementSums>& {
        // The test is strict, so the key's own row counts in from. The two maps share no row and
        // together cover them all.
        return q.value(6).toInt() == 1 ? out.before : out.from;
    });
    return out;
}

}  // namespace report
