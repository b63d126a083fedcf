#include "RowWrites.h"

#include "StockPosting.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

namespace documents {

namespace {

std::atomic<bool>& writeAtOnce()
{
    static std::atomic<bool> atOnce{false};
    return atOnce;
}

// Rows per statement: a bound on the text of one statement. The server may join the arrays to
// the table by hashing the whole table, once for each statement, so a long posting goes in few.
constexpr std::size_t kArrayRows = 100000;

const char* arrayType(int kind)
{
    static const char* const names[] = {"text", "numeric", "integer", "timestamp"};
    return names[kind];
}

}  // namespace

void RowWrites::SetWriteAtOnceForTests(bool atOnce) { writeAtOnce() = atOnce; }

RowWrites::Table& RowWrites::tableOf(const RowTarget& target)
{
    for (Table& t : tables_)
        if (t.target.table.text().compare(target.table.text(), Qt::CaseInsensitive) == 0)
            return t;
    Table t;
    t.target = target;
    for (const db::CatalogueColumn& column : c_.catalogueColumns(target.table.text())) {
        Type type;
        if (column.LX == QLatin1String("varchar"))
            type.kind = Type::Text;
        else if (column.LX == QLatin1String("numeric"))
            type.kind = Type::Numeric;
        else if (column.LX == QLatin1String("int"))
            type.kind = Type::Integer;
        else if (column.LX == QLatin1String("datetime"))
            type.kind = Type::DateTime;
        else
            continue;  // a value of another type is written by its own statement
        type.width = column.KD;
        type.scale = column.XSW;
        type.nullable = !column.allowNull.isEmpty() && QStringLiteral("TtYy").contains(column.allowNull.front());
        t.types.insert(column.name.toUpper(), type);
    }
    tables_.push_back(std::move(t));
    return tables_.back();
}

namespace {

// The value as one element of a PostgreSQL array literal of the column's type: quoted, so that
// any character stands for itself; false when the column might refuse it (then it is not kept).
template <class Type>
bool appendElement(QString& out, const Type& type, const QVariant& v)
{
    if (v.isNull()) {
        out += QLatin1String("NULL");
        return type.nullable;
    }
    QString text;
    switch (type.kind) {
    case Type::Text:
        text = v.toString();
        // UTF-16 units count at least the characters the column counts.
        if (text.size() > type.width)
            return false;
        break;
    case Type::Numeric: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Rounded to its scale, the number must keep within the column's whole digits.
        if (!ok || !std::isfinite(d) || std::abs(d) + std::pow(10.0, -type.scale) >= std::pow(10.0, type.width - type.scale))
            return false;
        text = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case Type::Integer: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || d != std::trunc(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return false;
        text = QString::number(qlonglong(d));
        break;
    }
    case Type::DateTime: {
        const QDateTime t = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : db::toDateTime(v);
        if (!t.isValid())
            return false;
        const QDate day = t.date();
        const QTime time = t.time();
        if (day.year() >= 1000 && day.year() <= 9999) {
            // yyyy-MM-dd hh:mm:ss.zzz, without parsing a format at every value.
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", day.year(), day.month(), day.day(),
                          time.hour(), time.minute(), time.second(), time.msec());
            text = QString::fromLatin1(buffer);
        } else {
            text = t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        }
        break;
    }
    }
    db::AppendArrayElement(out, text);
    return true;
}

QString keyText(const QVariantList& key)
{
    QString text;
    for (const QVariant& v : key)
        text += v.toString() + QChar(31);
    return text;
}

}  // namespace

bool RowWrites::set(const RowTarget& target, const QVariantList& key, const QList<QPair<db::Name, QVariant>>& values)
{
    if (writeAtOnce()) {
        write();
        return false;
    }
    Table& t = tableOf(target);
    // Each value is made into its element as it will travel, so one the column might refuse is
    // found here; the element is kept for the write.
    QStringList keyElements, valueElements;
    bool fits = key.size() == t.target.keys.size();
    for (qsizetype i = 0; fits && i < key.size(); ++i) {
        const auto type = t.types.constFind(t.target.keys[i].text().toUpper());
        QString element;
        fits = type != t.types.cend() && !key[i].isNull() && appendElement(element, *type, key[i]);
        keyElements << element;
    }
    for (qsizetype i = 0; fits && i < values.size(); ++i) {
        const auto type = t.types.constFind(values[i].first.text().toUpper());
        QString element;
        fits = type != t.types.cend() && appendElement(element, *type, values[i].second);
        valueElements << element;
    }
    if (!fits) {
        write();
        return false;
    }
    const QString k = keyText(key);
    const auto found = t.byKey.constFind(k);
    if (found == t.byKey.cend()) {
        t.byKey.insert(k, int(t.rows.size()));
        t.rows.push_back(Row{key, values, keyElements, valueElements});
        return true;
    }
    Row& row = t.rows[std::size_t(*found)];
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto& [column, value] = values[i];
        const auto same = std::find_if(row.values.begin(), row.values.end(),
                                       [&](const QPair<db::Name, QVariant>& v) { return v.first == column; });
        if (same == row.values.end()) {
            row.values.append({column, value});
            row.valueElements.append(valueElements[i]);
        } else {
            same->second = value;
            row.valueElements[same - row.values.begin()] = valueElements[i];
        }
    }
    return true;
}

void RowWrites::write()
{
    for (Table& t : tables_) {
        if (t.rows.empty())
            continue;
        writeTable(t);
        t.rows.clear();
        t.byKey.clear();
    }
}

void RowWrites::writeTable(Table& t)
{
    // The rows that write the same columns go in one statement, in the order they were first given.
    std::vector<std::pair<QString, std::vector<const Row*>>> groups;
    for (const Row& row : t.rows) {
        QString columns;
        for (const auto& [column, value] : row.values)
            columns += column.text() + u',';
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == columns; });
        if (g == groups.end()) {
            groups.emplace_back(columns, std::vector<const Row*>{});
            g = groups.end() - 1;
        }
        g->second.push_back(&row);
    }
    for (const auto& [columns, rows] : groups)
        for (std::size_t from = 0; from < rows.size(); from += kArrayRows)
            writeGroup(t, std::vector<const Row*>(rows.begin() + std::ptrdiff_t(from),
                                                  rows.begin() + std::ptrdiff_t(std::min(rows.size(), from + kArrayRows))));
}

void RowWrites::writeGroup(const Table& t, const std::vector<const Row*>& rows)
{
    const db::Dialect& d = c_.dialect();
    const QList<QPair<db::Name, QVariant>>& shape = rows.front()->values;
    if (rows.size() == 1) {
        // One row: its plain update, which the server plans for less than a join over arrays.
        QStringList sets, where;
        for (qsizetype i = 0; i < shape.size(); ++i)
            sets << shape[i].first.sql(d) + u'=' + PostedValueName(int(i));
        for (qsizetype i = 0; i < t.target.keys.size(); ++i)
            where << t.target.keys[i].sql(d) + QStringLiteral("=:k%1").arg(i);
        db::Query q(c_, QStringLiteral("UPDATE ") + t.target.table.sql(d) + QStringLiteral(" SET ") + sets.join(u',') +
                            QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
        for (qsizetype i = 0; i < shape.size(); ++i)
            q.bind(PostedValueName(int(i)), shape[i].second);
        for (qsizetype i = 0; i < t.target.keys.size(); ++i)
            q.bind(QStringLiteral(":k%1").arg(i), rows.front()->key[i]);
        q.exec();
        if (!t.target.missed.isEmpty() && q.rowsAffected() != 1)
            throw db::DbError(t.target.missed);
        return;
    }
    QStringList arrays, names, sets, where;
    QList<QPair<QString, QString>> params;
    const auto array = [&](const QString& name, const db::Name& column, const auto& elementOf) {
        const Type& type = t.types.value(column.text().toUpper());
        QString literal = QStringLiteral("{");
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (j)
                literal += u',';
            literal += elementOf(*rows[j]);
        }
        literal += u'}';
        arrays << QStringLiteral("CAST(:%1 AS %2[])").arg(name, QLatin1String(arrayType(type.kind)));
        names << name;
        params << qMakePair(name, literal);
    };
    for (qsizetype i = 0; i < t.target.keys.size(); ++i) {
        const QString name = QStringLiteral("k%1").arg(i);
        array(name, t.target.keys[i], [i](const Row& r) -> const QString& { return r.keyElements[i]; });
        where << QStringLiteral("target_row.") + t.target.keys[i].sql(d) + QStringLiteral("=batch_rows.") + name;
    }
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        array(name, shape[i].first, [i](const Row& r) -> const QString& { return r.valueElements[i]; });
        sets << shape[i].first.sql(d) + QStringLiteral("=batch_rows.") + name;
    }
    const bool counted = !t.target.missed.isEmpty();
    db::Query q(c_, db::ArraysUpdate(d, t.target.table, arrays, names, sets, where, counted));
    for (const auto& [name, literal] : params)
        q.bind(name, literal);
    q.exec();
    // Each row exactly once, as its own update's count would have been checked.
    if (counted && !db::RowsNotWrittenOnce(q, int(rows.size())).isEmpty())
        throw db::DbError(t.target.missed);
}

}  // namespace documents
