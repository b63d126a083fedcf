#include "RowWrites.h"

#include "StockPosting.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <iterator>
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
    // Nearly always spelled as before: found without making the names' texts.
    for (Table& t : tables_)
        if (t.target.table == target.table)
            return t;
    for (Table& t : tables_)
        if (t.target.table.text().compare(target.table.text(), Qt::CaseInsensitive) == 0)
            return t;
    Table t;
    t.target = target;
    // The columns' types as last worked out from this very catalogue list (the connection keeps
    // its list until a table's shape or the catalogue changes): a posting takes them as they are.
    struct Known {
        QList<db::CatalogueColumn> columns;  // held, so its data stays the one compared
        QHash<QString, Type> types;
    };
    thread_local std::vector<Known> known;
    const QList<db::CatalogueColumn> columns = c_.catalogueColumns(target.table.text());
    const auto same = std::find_if(known.begin(), known.end(),
                                   [&](const Known& k) { return !columns.isEmpty() && k.columns.isSharedWith(columns); });
    if (same != known.end()) {
        t.types = same->types;
        tables_.push_back(std::move(t));
        return tables_.back();
    }
    for (const db::CatalogueColumn& column : columns) {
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
        type.step = std::pow(10.0, -type.scale);
        type.limit = std::pow(10.0, type.width - type.scale);
        t.types.insert(column.name.toUpper(), type);
    }
    if (!columns.isEmpty()) {
        // A posting writes a few tables: past 32 lists the oldest goes.
        if (known.size() >= 32)
            known.erase(known.begin());
        known.push_back(Known{columns, t.types});
    }
    tables_.push_back(std::move(t));
    return tables_.back();
}

const RowWrites::Type* RowWrites::typeOf(Table& t, const db::Name& column, std::size_t position)
{
    // The lines of a posting give their columns in the same order: first where the last row had it.
    if (position < t.hints.size() && t.hints[position] < t.named.size() && t.named[t.hints[position]].first == column) {
        const auto& type = t.named[t.hints[position]].second;
        return type ? &*type : nullptr;
    }
    if (position >= t.hints.size())
        t.hints.resize(position + 1, std::size_t(-1));
    for (std::size_t i = 0; i < t.named.size(); ++i)
        if (t.named[i].first == column) {
            t.hints[position] = i;
            return t.named[i].second ? &*t.named[i].second : nullptr;
        }
    const auto found = t.types.constFind(column.text().toUpper());
    t.named.emplace_back(column, found == t.types.cend() ? std::nullopt : std::optional<Type>(*found));
    t.hints[position] = t.named.size() - 1;
    return t.named.back().second ? &*t.named.back().second : nullptr;
}

namespace {

// The number as its decimal digits when it is exactly a decimal of at most 'scale' places and 15
// digits (then those digits are also its shortest text, the same value to the server); false
// otherwise, with nothing written.
bool appendDecimal(QString& out, double d, int scale)
{
    static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (scale < 0 || scale >= int(std::size(kPowers)))
        return false;
    const double power = kPowers[scale];
    const double scaled = std::round(d * power);
    if (!(std::abs(scaled) < 1e15) || scaled / power != d)
        return false;
    long long units = std::llround(scaled);
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, units < 0 ? -units : units).ptr;
    // The places after the point, without trailing zeros.
    int places = scale;
    while (places > 0 && end > digits && end[-1] == '0' && units != 0) {
        --end;
        --places;
        units /= 10;
    }
    const qsizetype length = end - digits;
    out += u'"';
    if (units < 0)
        out += u'-';
    if (places == 0 || units == 0) {
        out += QLatin1StringView(digits, units == 0 ? 1 : length);
    } else if (length > places) {
        out += QLatin1StringView(digits, length - places);
        out += u'.';
        out += QLatin1StringView(digits + length - places, places);
    } else {
        out += QLatin1String("0.");
        for (qsizetype i = length; i < places; ++i)
            out += u'0';
        out += QLatin1StringView(digits, length);
    }
    out += u'"';
    return true;
}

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
        if (!ok || !std::isfinite(d) || std::abs(d) + type.step >= type.limit)
            return false;
        if (v.typeId() == QMetaType::QString) {
            text = v.toString().trimmed();
            break;
        }
        // A figure already at the column's scale (as the postings keep them) is written as its
        // digits; any other number as its shortest text.
        if (appendDecimal(out, d, type.scale))
            return true;
        text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case Type::Integer: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || d != std::trunc(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return false;
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, qlonglong(d)).ptr;
        out += u'"';
        out += QLatin1StringView(digits, end - digits);
        out += u'"';
        return true;
    }
    case Type::DateTime: {
        const QDateTime t = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : db::toDateTime(v);
        if (!t.isValid())
            return false;
        const QDate day = t.date();
        const QTime time = t.time();
        int year = 0, month = 0, dayOfMonth = 0;
        day.getDate(&year, &month, &dayOfMonth);
        if (year >= 1000 && year <= 9999) {
            // yyyy-MM-dd hh:mm:ss.zzz, without parsing a format at every value.
            char16_t buffer[23];
            const auto put = [&buffer](int at, int value, int digits) {
                for (int i = digits - 1; i >= 0; --i, value /= 10)
                    buffer[at + i] = char16_t(u'0' + value % 10);
            };
            put(0, year, 4);
            buffer[4] = u'-';
            put(5, month, 2);
            buffer[7] = u'-';
            put(8, dayOfMonth, 2);
            buffer[10] = u' ';
            put(11, time.hour(), 2);
            buffer[13] = u':';
            put(14, time.minute(), 2);
            buffer[16] = u':';
            put(17, time.second(), 2);
            buffer[19] = u'.';
            put(20, time.msec(), 3);
            // No quote or backslash to escape.
            out += u'"';
            out.append(reinterpret_cast<const QChar*>(buffer), qsizetype(std::size(buffer)));
            out += u'"';
            return true;
        }
        text = t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        break;
    }
    }
    db::AppendArrayElement(out, text);
    return true;
}

}  // namespace

void RowWrites::Cells::replace(qsizetype i, QStringView element)
{
    const int from = i ? ends[i - 1] : 0;
    const int change = int(element.size()) - (ends[i] - from);
    text.replace(from, ends[i] - from, element.data(), element.size());
    for (qsizetype j = i; j < ends.size(); ++j)
        ends[j] += change;
}

int RowWrites::keptRow(Table& t, const QString& keyText)
{
    if (t.rows.empty())
        return -1;
    if (!t.indexed) {
        const int c = keyText.compare(t.rows.back().keyCells.text);
        if (c == 0)
            return int(t.rows.size()) - 1;
        const int order = c < 0 ? -1 : 1;
        if (t.order == 0 || t.order == order) {
            t.order = order;
            return -1;
        }
        // Out of order: from here on the rows are found by their key.
        t.byKey.reserve(qsizetype(t.rows.size()) * 2);
        for (std::size_t i = 0; i < t.rows.size(); ++i)
            t.byKey.insert(t.rows[i].keyCells.text, int(i));
        t.indexed = true;
    }
    return t.byKey.value(keyText, -1);
}

bool RowWrites::set(const RowTarget& target, const QVariantList& key, const QList<QPair<db::Name, QVariant>>& values,
                    QLatin1StringView place)
{
    if (writeAtOnce()) {
        write();
        return false;
    }
    Table& t = tableOf(target);
    // Each value is made into its element as it will travel, so one the column might refuse is
    // found here; the element is kept for the write. Room as the row before took, about.
    Cells keyCells, valueCells;
    const Row* last = t.rows.empty() ? nullptr : &t.rows.back();
    keyCells.text.reserve(last ? last->keyCells.text.size() + 8 : 16 * key.size());
    valueCells.text.reserve(last ? last->valueCells.text.size() + 16 : 12 * values.size());
    bool fits = key.size() == t.target.keys.size();
    for (qsizetype i = 0; fits && i < key.size(); ++i) {
        const Type* type = typeOf(t, t.target.keys[i], std::size_t(i));
        fits = type && !key[i].isNull() && appendElement(keyCells.text, *type, key[i]);
        keyCells.ends.append(int(keyCells.text.size()));
    }
    for (qsizetype i = 0; fits && i < values.size(); ++i) {
        const Type* type = typeOf(t, values[i].first, std::size_t(key.size() + i));
        fits = type && appendElement(valueCells.text, *type, values[i].second);
        valueCells.ends.append(int(valueCells.text.size()));
    }
    if (!fits) {
        write();
        return false;
    }
    // The key's elements stand for the key: each quoted, so that their run is the key's alone.
    const int found = keptRow(t, keyCells.text);
    if (found < 0) {
        if (t.indexed)
            t.byKey.insert(keyCells.text, int(t.rows.size()));
        Row& row = t.rows.emplace_back(Row{key, values, std::move(keyCells), std::move(valueCells)});
        // A ctid's text: digits in parentheses, nothing to quote.
        if (!place.isEmpty() && place.size() + 2 <= qsizetype(sizeof row.place) &&
            std::all_of(place.begin(), place.end(), [](char ch) { return (ch >= '0' && ch <= '9') || ch == '(' || ch == ')' || ch == ','; })) {
            row.place[0] = '"';
            std::copy_n(place.data(), place.size(), row.place + 1);
            row.place[place.size() + 1] = '"';
            row.placeSize = quint8(place.size() + 2);
        }
        if (t.rows.size() >= kSendFrom)
            send();
        return true;
    }
    Row& row = t.rows[std::size_t(found)];
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto& [column, value] = values[i];
        const auto same = std::find_if(row.values.begin(), row.values.end(),
                                       [&](const QPair<db::Name, QVariant>& v) { return v.first == column; });
        if (same == row.values.end()) {
            row.values.append({column, value});
            row.valueCells.text += valueCells.at(i);
            row.valueCells.ends.append(int(row.valueCells.text.size()));
        } else {
            same->second = value;
            row.valueCells.replace(same - row.values.begin(), valueCells.at(i));
        }
    }
    return true;
}

void RowWrites::write()
{
    send();
    wait();
}

void RowWrites::send()
{
    for (Table& t : tables_) {
        if (t.rows.empty())
            continue;
        sendTable(t);
        // What was kept goes while the server writes.
        t.rows.clear();
        t.byKey.clear();
        t.indexed = false;
        t.order = 0;
    }
}

void RowWrites::wait()
{
    if (!pending_.query)
        return;
    Pending p = std::move(pending_);
    pending_ = Pending{};
    p.query->wait();
    // Each row exactly once, as its own update's count would have been checked.
    if (!p.missed.isEmpty() && !db::RowsNotWrittenOnce(*p.query, p.rows).isEmpty())
        throw db::DbError(p.missed);
}

void RowWrites::sendTable(Table& t)
{
    const auto sameColumns = [](const Row& a, const Row& b) {
        return std::equal(a.values.begin(), a.values.end(), b.values.begin(), b.values.end(),
                          [](const auto& x, const auto& y) { return x.first == y.first; });
    };
    // Rows that write other sets of columns (a row made by the posting dated too, an emptied one
    // without its average cost) still go in one statement: each column any of them writes, and
    // where a row does not write it, a flag that keeps the row's own value there. A statement
    // fewer is a round trip fewer.
    const Row& first = t.rows.front();
    if (!std::all_of(t.rows.begin(), t.rows.end(), [&](const Row& r) { return sameColumns(r, first); })) {
        QList<QPair<db::Name, QVariant>> shape;
        for (const Row& row : t.rows)
            for (const auto& [column, value] : row.values)
                if (std::none_of(shape.begin(), shape.end(), [&](const auto& c) { return c.first == column; }))
                    shape.append({column, QVariant()});
        if (shape.size() <= 64) {
            std::vector<const Row*> rows;
            std::vector<std::vector<int>> where(t.rows.size(), std::vector<int>(std::size_t(shape.size()), -1));
            quint64 partial = 0;
            for (std::size_t j = 0; j < t.rows.size(); ++j) {
                const Row& row = t.rows[j];
                rows.push_back(&row);
                for (qsizetype i = 0; i < shape.size(); ++i) {
                    const auto at = std::find_if(row.values.begin(), row.values.end(),
                                                 [&](const auto& v) { return v.first == shape[i].first; });
                    if (at == row.values.end())
                        partial |= quint64(1) << i;
                    else
                        where[j][std::size_t(i)] = int(at - row.values.begin());
                }
            }
            for (std::size_t from = 0; from < rows.size(); from += kArrayRows) {
                const std::size_t count = std::min(rows.size() - from, kArrayRows);
                if (count == 1) {
                    sendGroup(t, rows.data() + from, 1);
                } else {
                    const Merged merged{&shape, where.data() + from, partial};
                    sendGroup(t, rows.data() + from, count, &merged);
                }
            }
            return;
        }
    }
    // The rows that write the same columns go in one statement, in the order they were first given.
    std::vector<std::vector<const Row*>> groups;
    for (const Row& row : t.rows) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return sameColumns(*group.front(), row); });
        if (g == groups.end()) {
            groups.emplace_back().reserve(t.rows.size());
            g = groups.end() - 1;
        }
        g->push_back(&row);
    }
    for (const auto& rows : groups)
        for (std::size_t from = 0; from < rows.size(); from += kArrayRows)
            sendGroup(t, rows.data() + from, std::min(rows.size() - from, kArrayRows));
}

namespace {

// ":k0", ":k1" … and the like, made once.
const QString& boundName(QChar prefix, qsizetype i)
{
    thread_local std::vector<QString> names[3];
    std::vector<QString>& of = names[prefix == u'k' ? 0 : prefix == u'v' ? 1 : 2];
    while (qsizetype(of.size()) <= i)
        of.push_back(QStringLiteral(":") + prefix + QString::number(of.size()));
    return of[std::size_t(i)];
}

}  // namespace

const QString& RowWrites::statementText(const Table& t, const QList<QPair<db::Name, QVariant>>& shape, bool single,
                                        quint64 sharedKeys, bool placed, quint64 partial)
{
    // The same few tables and columns at every posting: each statement's text is made once a
    // thread (a posting runs on its thread's own connection), by its table, columns and their
    // array types.
    struct Known {
        db::Kind kind;
        bool single, counted, placed;
        quint64 sharedKeys, partial;
        db::Name table;
        QList<db::Name> keys;
        std::vector<db::Name> values;
        std::vector<int> types;
        QString sql;
    };
    thread_local std::vector<Known> known;
    const db::Dialect& d = c_.dialect();
    const bool counted = !t.target.missed.isEmpty();
    std::vector<int> types;
    if (!single) {
        types.reserve(std::size_t(t.target.keys.size() + shape.size()));
        const auto typeOf = [&t](const db::Name& column) { return int(t.types.value(column.text().toUpper()).kind); };
        for (const db::Name& key : t.target.keys)
            types.push_back(typeOf(key));
        for (const auto& value : shape)
            types.push_back(typeOf(value.first));
    }
    const auto sameValues = [&shape](const std::vector<db::Name>& values) {
        return std::equal(values.begin(), values.end(), shape.begin(), shape.end(),
                          [](const db::Name& a, const QPair<db::Name, QVariant>& b) { return a == b.first; });
    };
    for (const Known& k : known)
        if (k.kind == d.kind() && k.single == single && k.counted == counted && k.placed == placed &&
            k.sharedKeys == sharedKeys && k.partial == partial &&
            k.table == t.target.table &&
            k.keys == t.target.keys && k.types == types && sameValues(k.values))
            return k.sql;

    QString sql;
    if (single) {
        // One row: its plain update, which the server plans for less than a join over arrays.
        QStringList sets, where;
        for (qsizetype i = 0; i < shape.size(); ++i)
            sets << shape[i].first.sql(d) + u'=' + PostedValueName(int(i));
        for (qsizetype i = 0; i < t.target.keys.size(); ++i)
            where << t.target.keys[i].sql(d) + u'=' + boundName(u'k', i);
        sql = QStringLiteral("UPDATE ") + t.target.table.sql(d) + QStringLiteral(" SET ") + sets.join(u',') +
              QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    } else {
        QStringList arrays, names, sets, where;
        std::size_t type = 0;
        const auto array = [&](const QString& name) {
            arrays << QStringLiteral("CAST(:%1 AS %2[])").arg(name, QLatin1String(arrayType(types[type++])));
            names << name;
        };
        if (placed) {
            // Each row by the place its lock read it at.
            arrays << QStringLiteral("CAST(:p AS tid[])");
            names << QStringLiteral("p");
            where << QStringLiteral("target_row.ctid=batch_rows.p");
        }
        for (qsizetype i = 0; !placed && i < t.target.keys.size(); ++i) {
            const QString& name = boundName(u'k', i);
            if (sharedKeys & (quint64(1) << i)) {
                // The same in every row: one value, so the server can look the rows up by it.
                ++type;
                where << QStringLiteral("target_row.") + t.target.keys[i].sql(d) + u'=' + name;
                continue;
            }
            array(name.mid(1));
            where << QStringLiteral("target_row.") + t.target.keys[i].sql(d) + QStringLiteral("=batch_rows.") + name.mid(1);
        }
        if (placed)
            type = std::size_t(t.target.keys.size());
        for (qsizetype i = 0; i < shape.size(); ++i) {
            const QString name = boundName(u'v', i).mid(1);
            array(name);
            const QString column = shape[i].first.sql(d);
            if (!(partial & (quint64(1) << i))) {
                sets << column + QStringLiteral("=batch_rows.") + name;
                continue;
            }
            // Written where the row's flag says so; elsewhere the row keeps its own value.
            const QString flag = boundName(u'h', i).mid(1);
            arrays << QStringLiteral("CAST(:%1 AS boolean[])").arg(flag);
            names << flag;
            sets << column + QStringLiteral("=CASE WHEN batch_rows.") + flag + QStringLiteral(" THEN batch_rows.") + name +
                        QStringLiteral(" ELSE target_row.") + column + QStringLiteral(" END");
        }
        sql = db::ArraysUpdate(d, t.target.table, arrays, names, sets, where, counted);
    }
    // A handful of tables and shapes; a long run of new ones drops the oldest.
    if (known.size() >= 64)
        known.erase(known.begin());
    std::vector<db::Name> values;
    values.reserve(std::size_t(shape.size()));
    for (const auto& value : shape)
        values.push_back(value.first);
    known.push_back(Known{d.kind(), single, counted, placed, sharedKeys, partial, t.target.table, t.target.keys, std::move(values),
                          std::move(types), std::move(sql)});
    return known.back().sql;
}

void RowWrites::sendGroup(const Table& t, const Row* const* rows, std::size_t count, const Merged* given)
{
    const Merged merged = given && count > 1 ? *given : Merged{};
    const QList<QPair<db::Name, QVariant>>& shape = merged.shape ? *merged.shape : rows[0]->values;
    const bool counted = !t.target.missed.isEmpty();
    // A key part bound alone matches the rows its array element would: a text key's null string
    // is the empty text there, where a bound null would match no row.
    const auto keyPart = [&t](const Row& row, qsizetype i) {
        const QVariant& v = row.key[i];
        if (v.typeId() == QMetaType::QString && v.toString().isNull() &&
            t.types.value(t.target.keys[i].text().toUpper()).kind == Type::Text)
            return QVariant(QStringLiteral(""));
        return v;
    };
    if (count == 1) {
        wait();
        db::Query q(c_, statementText(t, shape, true, 0, false));
        for (qsizetype i = 0; i < shape.size(); ++i)
            q.bind(PostedValueName(int(i)), shape[i].second);
        for (qsizetype i = 0; i < t.target.keys.size(); ++i)
            q.bind(boundName(u'k', i), keyPart(*rows[0], i));
        q.exec();
        if (counted && q.rowsAffected() != 1)
            throw db::DbError(t.target.missed);
        return;
    }
    // Rows that all carry the place their lock read them at (and only where each must be met
    // exactly once, so a place gone stale is a refusal, never a row left out) go by it: the server
    // finds each without comparing keys, and no key travels.
    const bool placed = counted && c_.kind() == db::Kind::PostgreSQL &&
                        std::all_of(rows, rows + count, [](const Row* r) { return r->placeSize > 0; });
    // A key part the same in every row (the document's ID of its lines, the department of its
    // stock rows) goes as one bound value rather than an array of copies.
    quint64 shared = 0;
    for (qsizetype i = 0; !placed && i < t.target.keys.size() && i < 64; ++i) {
        // Only a text or whole number travels the same way bound alone as in an array.
        const Type::Kind kind = t.types.value(t.target.keys[i].text().toUpper()).kind;
        const int given = rows[0]->key[i].typeId();
        if (!(kind == Type::Text && given == QMetaType::QString) &&
            !(kind == Type::Integer && (given == QMetaType::Int || given == QMetaType::LongLong)))
            continue;
        const QStringView first = rows[0]->keyCells.at(i);
        bool same = true;
        for (std::size_t j = 1; same && j < count; ++j)
            same = rows[j]->keyCells.at(i) == first;
        if (same)
            shared |= quint64(1) << i;
    }
    // Each column's values as one array literal, made while the statement before may still be on
    // the server.
    std::vector<std::pair<QString, QVariant>> bound;
    // elementOf(j): the element of row j.
    const auto array = [&](const QString& name, const auto& elementOf) {
        qsizetype length = 2;
        for (std::size_t j = 0; j < count; ++j)
            length += elementOf(j).size() + 1;
        QString literal;
        literal.reserve(length);
        literal += u'{';
        for (std::size_t j = 0; j < count; ++j) {
            if (j)
                literal += u',';
            literal += elementOf(j);
        }
        literal += u'}';
        bound.emplace_back(name, std::move(literal));
    };
    if (placed) {
        array(QStringLiteral("p"), [&](std::size_t j) {
            return QLatin1StringView(rows[j]->place, rows[j]->placeSize);
        });
    }
    for (qsizetype i = 0; !placed && i < t.target.keys.size(); ++i) {
        if (shared & (quint64(1) << i))
            bound.emplace_back(boundName(u'k', i), keyPart(*rows[0], i));
        else
            array(boundName(u'k', i), [&, i](std::size_t j) { return rows[j]->keyCells.at(i); });
    }
    const quint64 partial = merged.shape ? merged.partial : 0;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        if (!merged.shape) {
            array(boundName(u'v', i), [&, i](std::size_t j) { return rows[j]->valueCells.at(i); });
            continue;
        }
        static const QString none = QStringLiteral("NULL");
        array(boundName(u'v', i), [&, i](std::size_t j) {
            const int at = merged.where[j][std::size_t(i)];
            return at < 0 ? QStringView(none) : rows[j]->valueCells.at(at);
        });
        if (partial & (quint64(1) << i)) {
            static const QString yes = QStringLiteral("t"), no = QStringLiteral("f");
            array(boundName(u'h', i), [&, i](std::size_t j) {
                return QStringView(merged.where[j][std::size_t(i)] < 0 ? no : yes);
            });
        }
    }
    // A statement of the same text still on its way makes this one prepare its own, which first
    // takes that one's answer.
    auto sent = std::make_unique<db::Query>(c_, statementText(t, shape, false, shared, placed, partial));
    for (const auto& [name, value] : bound)
        sent->bind(name, value);
    wait();
    sent->send();
    pending_ = Pending{std::move(sent), int(count), counted ? t.target.missed : QString()};
}

}  // namespace documents
