#include "DocumentPosting.h"

#include "RowWrites.h"

#include "db/FixedPoint.h"
#include "docs/Balances.h"

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace documents {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// "select A, B from T" and the tail: the same text at every posting of a kind, so the connection
// keeps its prepared statement. Each text is built once per thread (a posting runs on its
// thread's own connection).
QString selectText(const db::Dialect& d, const QList<db::Name>& columns, const db::Name& table, const QString& tail)
{
    struct Known {
        db::Kind kind;
        QList<db::Name> columns;
        db::Name table;
        QString tail, sql;
    };
    thread_local std::vector<Known> known;
    for (const Known& k : known)
        if (k.kind == d.kind() && k.table == table && k.tail == tail && k.columns == columns)
            return k.sql;
    QString sql = QStringLiteral("select ");
    for (qsizetype i = 0; i < columns.size(); ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + columns[i].sql(d);
    sql += QStringLiteral(" from ") + table.sql(d) + tail;
    // A handful of kinds, two reads each; a long run of new ones drops the oldest.
    if (known.size() >= 64)
        known.erase(known.begin());
    known.push_back(Known{d.kind(), columns, table, tail, sql});
    return sql;
}

// A column the steps take that the declaration does not read would post nulls without a word.
void needColumn(const StoredRows& rows, const QString& column, const char* of)
{
    if (rows.count() > 0 && !rows.has(column.toUpper()))
        throw std::logic_error(std::string("PostDocument: the ") + of + " read lacks " + column.toStdString());
}

void needColumns(const PostingDeclaration& k, const StockPolicy& policy, const StoredRows& header,
                 const StoredRows& lines)
{
    if (!k.departmentColumn.isEmpty())
        needColumn(header, k.departmentColumn.text(), "header");
    for (const auto& [row, column] : k.approvalHeaderColumns)
        needColumn(header, column.text(), "header");
    if (!k.partner.partnerColumn.isEmpty()) {
        needColumn(header, k.partner.partnerColumn, "header");
        needColumn(header, k.partner.amountColumn, "header");
    }
    for (const char* column : {"NB", "YPBM", "CKBM", "CKMC", "SCPH", "RKPH", "CB", "SL"}) {
        const QString name = QString::fromLatin1(column);
        // A value-only kind's lines may carry neither a cost method nor a quantity.
        if ((name == QLatin1String("CB") && !k.linesHaveCostMethod) ||
            (name == QLatin1String("SL") && policy.moves.isEmpty() && !k.linesHaveCostMethod))
            continue;
        const bool warehouse = name == QLatin1String("CKBM") || name == QLatin1String("CKMC");
        needColumn(warehouse && k.headerWarehouse ? header : lines, name, warehouse && k.headerWarehouse ? "header" : "lines");
    }
    if (!policy.valueField.isEmpty())
        needColumn(lines, policy.valueField, "lines");
    for (const db::Name& column : k.lineRowColumns)
        needColumn(lines, column.text(), "lines");
    for (const auto& [column, sign] : k.lineCostColumns)
        needColumn(lines, column.text(), "lines");
    for (const auto& [column, sign] : k.headerCostColumns)
        needColumn(header, column.text(), "header");
}

double cents(double v) { return FixedSum(2).add(v).value(); }

// The stored line of a line that took its row's remaining value: its value field and the columns
// that follow it, by the difference from what it carried.
void keepRemainder(PostingRun& run, const PostingDeclaration& k, int i, double taken, FixedSum& headerDifference)
{
    const StockLine& s = run.stockLines.at(i);
    const double value = cents(taken);
    const double difference = FixedSum(2).add(value).subtract(s.value).value();
    if (difference == 0)
        return;
    headerDifference.add(difference);
    // The value field as the declaration reads it (needColumns made sure it does).
    db::Name field;
    for (const db::Name& column : k.lineColumns)
        if (column.text().compare(run.policy.valueField, Qt::CaseInsensitive) == 0)
            field = column;
    QList<QPair<db::Name, QVariant>> values{{field, value}};
    for (const auto& [column, sign] : k.lineCostColumns)
        values.append({column, FixedSum(2).add(run.line(i, column.text().toUpper()).toDouble()).add(sign * difference).value()});
    const int nb = run.line(i, QStringLiteral("NB")).toInt();
    if (run.stock.writes && run.stock.writes->set(RowTarget{k.linesTable, {"ID", "NB"}, {}}, {run.id, nb}, values))
        return;
    QString sets;
    for (qsizetype n = 0; n < values.size(); ++n)
        sets += (n ? QStringLiteral(", ") : QString()) + values[n].first.sql(run.connection.dialect()) + u'=' +
                PostedValueName(int(n));
    db::Query q(run.connection, QStringLiteral("update ") + k.linesTable.sql(run.connection.dialect()) +
                                    QStringLiteral(" set ") + sets + QStringLiteral(" where ID=:id and NB=:nb"));
    for (qsizetype n = 0; n < values.size(); ++n)
        q.bind(PostedValueName(int(n)), values[n].second);
    q.bind(QStringLiteral("id"), run.id).bind(QStringLiteral("nb"), nb).exec();
}

// The header's totals of the lines' costs, moved by what the emptying lines changed.
void keepHeaderCosts(PostingRun& run, const PostingDeclaration& k, double difference)
{
    if (difference == 0 || k.headerCostColumns.isEmpty())
        return;
    QString sets;
    for (qsizetype n = 0; n < k.headerCostColumns.size(); ++n)
        sets += (n ? QStringLiteral(", ") : QString()) + k.headerCostColumns[n].first.sql(run.connection.dialect()) +
                u'=' + PostedValueName(int(n));
    db::Query q(run.connection, QStringLiteral("update ") + k.headerTable.sql(run.connection.dialect()) +
                                    QStringLiteral(" set ") + sets + QStringLiteral(" where ID=:id"));
    for (qsizetype n = 0; n < k.headerCostColumns.size(); ++n) {
        const auto& [column, sign] = k.headerCostColumns[n];
        const QString name = column.text().toUpper();
        const double moved = FixedSum(2).add(run.header.value(name).toDouble()).add(sign * difference).value();
        run.header.insert(name, moved);
        q.bind(PostedValueName(int(n)), moved);
    }
    q.bind(QStringLiteral("id"), run.id).exec();
}

}  // namespace

QString StockDepartmentOf(db::Connection& c, const QString& dept)
{
    db::Query q(c, QStringLiteral("select BM, FL, LX from BM_BM where BM=:bm"));
    q.bind(QStringLiteral("bm"), dept).exec();
    if (!q.next())
        return QString();
    return text(q.value(2)) == QStringLiteral("科室") ? text(q.value(1)) : text(q.value(0));
}

void MoveStoredAmounts(db::Connection& c, const db::Name& table, const QList<QPair<db::Name, QVariant>>& key,
                       const QList<QPair<db::Name, int>>& columns, double difference)
{
    if (difference == 0 || columns.isEmpty())
        return;
    const db::Dialect& d = c.dialect();
    QString names, sets, where;
    for (qsizetype n = 0; n < columns.size(); ++n) {
        names += (n ? QStringLiteral(", ") : QString()) + columns[n].first.sql(d);
        sets += (n ? QStringLiteral(", ") : QString()) + columns[n].first.sql(d) + u'=' + PostedValueName(int(n));
    }
    for (qsizetype n = 0; n < key.size(); ++n)
        where += (n ? QStringLiteral(" and ") : QString()) + key[n].first.sql(d) + QStringLiteral("=:k") + QString::number(n);
    db::Query read(c, QStringLiteral("select ") + names + QStringLiteral(" from ") + table.sql(d) +
                          QStringLiteral(" where ") + where);
    for (qsizetype n = 0; n < key.size(); ++n)
        read.bind(QStringLiteral("k") + QString::number(n), key[n].second);
    read.exec();
    if (!read.next())
        throw db::DbError(table.text() + QStringLiteral(": the row whose amounts follow the stock is gone"));
    QVariantList moved;
    for (qsizetype n = 0; n < columns.size(); ++n)
        moved << FixedSum(2).add(read.value(int(n)).toDouble()).add(columns[n].second * difference).value();
    db::Query write(c, QStringLiteral("update ") + table.sql(d) + QStringLiteral(" set ") + sets +
                           QStringLiteral(" where ") + where);
    for (qsizetype n = 0; n < columns.size(); ++n)
        write.bind(PostedValueName(int(n)), moved[n]);
    for (qsizetype n = 0; n < key.size(); ++n)
        write.bind(QStringLiteral("k") + QString::number(n), key[n].second);
    write.exec();
}

void PostDocument(db::Connection& c, const PostingDeclaration& k, const PostingSettings& settings, const QString& id,
                  bool approve)
{
    if (c.transactionDepth() == 0)
        throw std::logic_error("PostDocument needs the posting's open transaction");
    const db::Dialect& d = c.dialect();

    // The document as stored (the claim holds its header): never a window's copy.
    db::Query h(c, selectText(d, k.headerColumns, k.headerTable, QStringLiteral(" where ID=:id")));
    h.bind(QStringLiteral("id"), id).exec();
    const StoredRows headers(h);
    if (headers.count() == 0)
        throw PostingError(QStringLiteral("单据已被其他用户修改或删除。"));
    const StockPolicy& policy = PolicyFor(k.stockKindOf ? k.stockKindOf(headers.map(0)) : k.stockKind);
    // A document of its header alone (a points redemption) has no lines to read.
    StoredRows stored;
    if (!k.linesTable.isEmpty()) {
        db::Query l(c, selectText(d, k.lineColumns, k.linesTable, QStringLiteral(" where ID=:id order by NB")));
        l.bind(QStringLiteral("id"), id).exec();
        stored = StoredRows(l);
    }
    const StockPostingContext stock{c, settings.priceDecimals, settings.allowNegative,
                                    settings.automaticReceiptBatches};
    PostingRun run{c, id, approve, headers.map(0), std::move(stored), {}, {}, stock, policy,
                   StockDocument{k.kind, id, approve}, {}};
    needColumns(k, policy, headers, run.lines);

    run.department = k.department ? k.department() : QString();
    if (run.department.isEmpty() && !k.departmentColumn.isEmpty()) {
        const QString dept = text(run.header.value(k.departmentColumn.text().toUpper()));
        run.department = k.stockDepartmentOfHeader ? StockDepartmentOf(c, dept) : dept;
        // A department gone from the list has no stock of its own to move.
        if (run.department.isEmpty() && k.stockDepartmentOfHeader)
            throw PostingError(QStringLiteral("部门(") + dept + QStringLiteral(")不存在！"));
    }

    // The stock lines, with the descriptive columns each writes onto its row.
    QList<QPair<db::Name, QVariant>> fromHeader;
    if (approve)
        for (const auto& [row, column] : k.approvalHeaderColumns)
            fromHeader << qMakePair(row, run.header.value(column.text().toUpper()));
    QStringList lineColumns;
    for (const db::Name& column : k.lineRowColumns)
        lineColumns << column.text().toUpper();
    const bool valueOfItsOwn = !policy.valueField.isEmpty() && policy.valueField != QLatin1String("JE");
    run.stockLines.reserve(run.lines.count());
    for (int r = 0; r < run.lines.count(); ++r) {
        auto value = [&](const QString& column) { return run.lines.value(r, column); };
        StockLine s = StoredStockLine(value, run.department);
        if (k.headerWarehouse) {
            s.CKBM = text(run.header.value(QStringLiteral("CKBM")));
            s.CKMC = text(run.header.value(QStringLiteral("CKMC")));
        }
        if (valueOfItsOwn)
            s.value = value(policy.valueField.toUpper()).toDouble();
        s.columns << fromHeader;
        for (qsizetype i = 0; i < lineColumns.size(); ++i)
            s.columns << qMakePair(k.lineRowColumns[i], value(lineColumns[i]));
        if (k.stockLine)
            k.stockLine(run, r, s);
        run.stockLines << std::move(s);
    }
    std::set<QString> medicines;
    if (k.locksMedicine)
        for (int r = 0; r < run.stockLines.size(); ++r)
            if (k.locksMedicine(run, r))
                medicines.insert(run.stockLines.at(r).YPBM);

    // The locks in the one order every posting takes: stock rows, medicines, the kind's own rows;
    // the partner's row comes last, with its balance. On SQLite, where nothing is locked, the rows
    // of a kind whose steps read none of them are still read together, not line by line.
    run.stock.readsRowsTogether = k.writesLinesTogether && c.kind() == db::Kind::SQLite && run.lines.count() > 1;
    LockStockRows(run.stock, policy, run.document, run.stockLines);
    medicines.merge(StockMarkMayChange(run.stock, policy, run.document, run.stockLines));
    // SQLite runs in the process: a prepared statement per row costs what the library does. A
    // single line has nothing to gather.
    std::optional<RowWrites> writes;
    if (k.writesLinesTogether && c.kind() == db::Kind::PostgreSQL && run.lines.count() > 1)
        run.stock.writes = &writes.emplace(c);
    run.medicines = LockMedicines(c, medicines, k.medicineColumns);
    if (k.lockRows)
        k.lockRows(run);

    FixedSum costDifference(2);
    for (int i = run.lines.count() - 1; i >= 0; --i) {
        if (k.beforeLine)
            k.beforeLine(run, i);
        const StockLine& s = run.stockLines.at(i);
        if (s.CB == QLatin1String("N"))
            continue;
        const StockPostResult posted = PostStockLine(run.stock, policy, run.document, s);
        KeepReceiptBatch(c, k.linesTable, id, run.line(i, QStringLiteral("NB")).toInt(), s, posted, run.stock.writes);
        if (posted.posted && posted.value != s.value)
            keepRemainder(run, k, i, posted.value, costDifference);
        if (k.afterLine)
            k.afterLine(run, i, posted);
    }
    if (writes) {
        writes->send();
        run.stock.writes = nullptr;
        // When nothing but the lines' writes is left, what the walk held goes while the server
        // writes (a long document's lines and rows take a while to free).
        if (costDifference.value() == 0 && !k.traceCodes && k.partner.partnerColumn.isEmpty() && !k.finish) {
            run.lines = StoredRows();
            run.stockLines = {};
            run.stock.lockedRows.reset();
            run.medicines = {};
        }
        writes->wait();
    }
    keepHeaderCosts(run, k, costDifference.value());

    if (k.traceCodes)
        SetTraceCodesState(c, k.kind, id, approve);
    if (!k.partner.partnerColumn.isEmpty()) {
        const QString partner = text(run.header.value(k.partner.partnerColumn.toUpper()));
        const double amount = run.header.value(k.partner.amountColumn.toUpper()).toDouble();
        if (!k.partnerChange) {
            // A partner whose row is gone refuses the posting rather than lose the balance.
            PostPartnerBalance(c, partner, k.partner.partnerLabel, k.partner.balanceColumn, approve, amount);
        } else if (std::optional<PartnerRow> row = PartnerRow::Load(c, partner)) {
            // Without a balance column the amount is the kind's own (points), moved by partnerChange.
            if (amount != 0 && !k.partner.balanceColumn.isEmpty())
                AdjustPartnerBalance(*row, k.partner.balanceColumn, approve, amount);
            k.partnerChange(run, *row);
            row->Store(c);
        } else if (amount != 0) {
            throw PostingError(k.partner.partnerLabel + QStringLiteral("(") + partner + QStringLiteral(")不存在！"));
        }
    }
    if (k.finish)
        k.finish(run);
}

}  // namespace documents
