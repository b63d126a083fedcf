#include "db/RowSet.h"
#include "db/StockMark.h"

#include "db/DateTimeUtils.h"
#include "db/Driver.h"
#include "db/FixedPoint.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace {

QString guessType(int metaType)
{
    switch (metaType) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QStringLiteral("int");
    case QMetaType::Double: return QStringLiteral("numeric");
    case QMetaType::QDateTime:
    case QMetaType::QDate: return QStringLiteral("datetime");
    case QMetaType::QByteArray: return QStringLiteral("image");
    default: return QStringLiteral("varchar");
    }
}

// C0 controls but tab and line breaks, and DEL.
bool HoldsControlCharacter(const QString& text)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F)
            return true;
    }
    return false;
}

// Characters as a text column counts them (a pair of UTF-16 halves is one).
qsizetype characters(const QString& s)
{
    qsizetype n = s.size();
    for (const QChar c : s)
        if (c.isHighSurrogate())
            --n;
    return n;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

}  // namespace

// ---- a row's cells ----

// A block of rows' cells; it is freed when the last row in it is.
struct RowSet::Cells::Block {
    QAtomicInt live;  // rows in it still held, and one while a page fills it
};

namespace {
// Big enough that a read allocates rarely, small enough that the last block's unused tail is no
// matter; a row wider than a quarter of it gets an allocation of its own.
constexpr size_t kBlockBytes = 64 * 1024 - 64;

// A cell read back differs from the one given: the row's given cells are copied into 'values' at
// its first difference only, so a row stored as given is never copied.
void setReadBack(QVector<QVariant>& values, const RowSet::Cells& given, bool& changed, int column, QVariant v)
{
    if (!changed) {
        values.resize(given.size());
        for (int c = 0; c < given.size(); ++c)
            values[c] = given[c];
        changed = true;
    }
    values[column] = std::move(v);
}
}  // namespace

RowSet::Cells::Data* RowSet::Cells::allocate(const QVector<QVariant>* nulls, int size, int count)
{
    void* p = std::malloc(bytes(size, count));
    if (!p)
        throw std::bad_alloc();
    Data* d = new (p) Data;
    d->ref.storeRelaxed(1);
    d->size = size;
    d->nulls = nulls;
    std::fill_n(d->held(), words(size), 0);
    return d;
}

void RowSet::Cells::release(Data* d) noexcept
{
    if (!d || d->ref.deref())
        return;
    QVariant* v = d->values();
    for (int i = 0; i < d->count; ++i)
        v[i].~QVariant();
    Block* block = d->block;
    d->~Data();
    if (!block)
        std::free(d);
    else if (!block->live.deref())
        std::free(block);
}

bool RowSet::Cells::isNullOf(const QVector<QVariant>* nulls, int column, const QVariant& value)
{
    // An empty cell (most of a wide report's) without a look at its type.
    if (!value.isValid())
        return !(*nulls)[column].isValid();
    return value.isNull() && value.metaType() == (*nulls)[column].metaType();
}

RowSet::Cells::Cells(const QVector<QVariant>* nulls, const QVector<QVariant>& values)
{
    const int n = int(values.size());
    QVarLengthArray<bool, 128> held(n);
    int kept = 0;
    for (int c = 0; c < n; ++c) {
        held[c] = !isNullOf(nulls, c, values[c]);
        kept += held[c];
    }
    d_ = allocate(nulls, n, kept);
    QVariant* out = d_->values();
    for (int c = 0; c < n; ++c)
        if (held[c]) {
            new (out + d_->count) QVariant(values[c]);
            ++d_->count;
            d_->held()[c / 64] |= quint64(1) << (c % 64);
        }
}

int RowSet::Cells::slot(int column) const
{
    const quint64* held = d_->held();
    int at = 0;
    for (int w = 0; w < column / 64; ++w)
        at += std::popcount(held[w]);
    return at + std::popcount(held[column / 64] & ((quint64(1) << (column % 64)) - 1));
}

const QVariant& RowSet::Cells::operator[](int column) const
{
    if (!isHeld(column))
        return (*d_->nulls)[column];
    return d_->values()[slot(column)];
}

void RowSet::Cells::rebuild(int size, int column, const QVariant& value)
{
    const int old = d_->size;
    const bool held = column < old && isHeld(column);
    const bool keep = !isNullOf(d_->nulls, column, value);
    Data* d = allocate(d_->nulls, size, d_->count - int(held) + int(keep));
    QVariant* from = d_->values();
    QVariant* out = d->values();
    try {
        for (int c = 0; c < size; ++c) {
            const bool had = c < old && isHeld(c);
            if (c == column ? keep : had) {
                new (out + d->count) QVariant(c == column ? value : *from);
                ++d->count;
                d->held()[c / 64] |= quint64(1) << (c % 64);
            }
            if (had)
                ++from;
        }
    } catch (...) {
        release(d);
        throw;
    }
    release(std::exchange(d_, d));
}

void RowSet::Cells::set(int column, const QVariant& value)
{
    const bool held = isHeld(column);
    const bool null = isNullOf(d_->nulls, column, value);
    if (!held && null)
        return;
    if (held && !null && d_->ref.loadRelaxed() == 1)
        d_->values()[slot(column)] = value;
    else
        rebuild(d_->size, column, value);
}

void RowSet::Cells::append(const QVariant& value)
{
    const int column = d_->size;
    if (d_->ref.loadRelaxed() == 1 && column % 64 != 0 && isNullOf(d_->nulls, column, value))
        ++d_->size;  // no value to hold and the bits have room: the cells stay where they are
    else
        rebuild(column + 1, column, value);
}

RowSet::Cells::Page::~Page()
{
    drop();
}

void RowSet::Cells::Page::drop() noexcept
{
    // A row begun and not finished (an error while reading it) goes with its values.
    if (row_) {
        if (row_->block)
            row_->block->live.ref();  // as finish would have
        Cells gone;
        gone.d_ = std::exchange(row_, nullptr);
    }
    if (block_ && !block_->live.deref())
        std::free(block_);
    block_ = nullptr;
}

void RowSet::Cells::Page::start()
{
    const size_t need = bytes(size_, size_);
    if (need > kBlockBytes / 4) {
        row_ = allocate(nulls_, size_, size_);  // room for every cell, given back at finish
        return;
    }
    if (size_t(end_ - free_) < need) {
        Block* b = static_cast<Block*>(std::malloc(kBlockBytes));
        if (!b)
            throw std::bad_alloc();
        new (b) Block;
        b->live.storeRelaxed(1);
        drop();
        block_ = b;
        free_ = reinterpret_cast<char*>(b) + (sizeof(Block) + 15) / 16 * 16;
        end_ = reinterpret_cast<char*>(b) + kBlockBytes;
    }
    Data* d = new (free_) Data;
    d->ref.storeRelaxed(1);
    d->size = size_;
    d->nulls = nulls_;
    d->block = block_;
    std::fill_n(d->held(), words(size_), 0);
    row_ = d;
}

RowSet::Cells RowSet::Cells::Page::finish()
{
    Cells out;
    out.d_ = std::exchange(row_, nullptr);
    if (Block* b = out.d_->block) {
        b->live.ref();
        free_ += bytes(size_, out.d_->count);
    } else if (void* p = std::realloc(static_cast<void*>(out.d_), bytes(size_, out.d_->count))) {
        out.d_ = static_cast<Data*>(p);  // values move as bytes (QVariant is relocatable)
    }
    return out;
}

void RowSet::Open(const QString& sql, const QList<QPair<QString, QVariant>>& params, const db::Name& table,
                  const QStringList& keyColumns)
{
    Close();
    try {
        openRows(sql, params, table, keyColumns);
    } catch (...) {
        // A read that failed part-way leaves no rows: a shorter list would pass for the whole one.
        Close();
        throw;
    }
}

void RowSet::openRows(const QString& sql, const QList<QPair<QString, QVariant>>& params, const db::Name& table,
                      const QStringList& keyColumns)
{
    table_ = table;
    // The set's own catalogue types the columns and names the key; read before the rows, which
    // then stream in with no other statement in between.
    const QList<db::CatalogueColumn> catalogue = table.isEmpty() ? QList<db::CatalogueColumn>() : c_.catalogueColumns(table.text());
    db::Query q(c_, sql);
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.exec();
    // A column the database keeps by itself is neither shown nor written (db/StockMark.h).
    QVector<int> source;
    for (int i = 0; i < q.columnCount(); ++i) {
        if (db::KeptByTheDatabase(q.columnName(i)))
            continue;
        source << i;
        columns_ << Column{q.columnName(i), guessType(q.columnType(i)), 0, false};
    }
    if (!table.isEmpty()) {
        for (const db::CatalogueColumn& k : catalogue) {
            const int i = columnIndex(k.name);
            if (i < 0)
                continue;
            stored_ << i;
            columns_[i].name = k.name;  // the catalogue's spelling on both kinds
            columns_[i].LX = k.LX;
            columns_[i].XSW = k.XSW;
            columns_[i].KD = k.KD;
            columns_[i].SM = k.SM;
            columns_[i].catalogued = true;
            columns_[i].key = keyColumns.isEmpty() && !(k.allowNull.size() && QStringLiteral("TtYy").contains(k.allowNull.front()));
        }
        for (const QString& k : keyColumns) {
            const int i = columnIndex(k);
            if (i < 0)
                throw db::DbError(QStringLiteral("the key column %1 is not in the result").arg(k));
            columns_[i].key = true;
        }
    }
    std::sort(stored_.begin(), stored_.end());
    noteKinds();
    readRows(q, source);
    if (!table.isEmpty() && stored_.size() < columns_.size()) {
        // A column the catalogue does not list is still written when the table has it (one added
        // outside the catalogue); only joined and computed columns are shown and never written.
        const QStringList real = c_.columnsOf(table.text());
        for (int i = 0; i < columns_.size(); ++i)
            if (!std::binary_search(stored_.begin(), stored_.end(), i) && real.contains(columns_[i].name, Qt::CaseInsensitive))
                stored_ << i;
        std::sort(stored_.begin(), stored_.end());
    }
    rebuildVisible();
}

void RowSet::readRows(db::Query& q, const QVector<int>& source)
{
    const int n = int(columns_.size());
    nulls_.fill(QVariant(), n);
    QVector<bool> nullRead(n, false), dates(n, false);
    for (int i = 0; i < n; ++i)
        dates[i] = columns_[i].LX == QLatin1String("datetime");
    // Texts that repeat down a column (flags, categories, units) share one copy: a few recent
    // ones of each column are kept by hash.
    constexpr int kRecent = 64;
    struct Recent {
        size_t hash = 0;
        QString text;
    };
    QVector<Recent> recent(n * kRecent);
    Cells::Page page(&nulls_, n);
    while (q.next()) {
        page.start();
        for (int i = 0; i < n; ++i) {
            db::Cell cell;
            if (!dates[i]) {
                q.read(source[i], cell);
                switch (cell.kind) {
                case db::Cell::Text: {
                    // Compared as the bytes read, so a repeated text is neither converted nor copied.
                    const size_t hash = qHash(QByteArrayView(cell.data, cell.size));
                    Recent& seen = recent[i * kRecent + int(hash % kRecent)];
                    if (seen.text.isNull() || seen.hash != hash ||
                        !QAnyStringView::equal(QUtf8StringView(cell.data, cell.size), seen.text)) {
                        seen.text = QString::fromUtf8(cell.data, cell.size);
                        seen.hash = hash;
                    }
                    page.put(i, seen.text);
                    continue;
                }
                case db::Cell::Int: page.put(i, int(cell.integer)); continue;
                case db::Cell::LongLong: page.put(i, qlonglong(cell.integer)); continue;
                case db::Cell::Double: page.put(i, cell.real); continue;
                case db::Cell::Null:
                    if (nullRead[i])
                        continue;  // the column's null, as its first
                    break;
                case db::Cell::Other: break;
                }
            }
            QVariant v = q.value(source[i]);
            if (v.isNull()) {
                if (!nullRead[i]) {
                    nulls_[i] = v;
                    nullRead[i] = true;
                }
                if (v.metaType() == nulls_[i].metaType())
                    continue;  // the column's null: not stored
            } else if (dates[i]) {
                v = db::toDateTime(v);
            }
            page.put(i, std::move(v));
        }
        Row r;
        r.original = page.finish();
        r.current = r.original;
        r.serial = ++nextSerial_;
        rows_.append(std::move(r));
    }
}

void RowSet::Close()
{
    columns_.clear();
    kinds_.clear();
    nulls_.clear();
    rows_.clear();
    visible_.clear();
    appendPage_.reset();
    table_ = {};
    stored_.clear();
    sortColumn_ = -1;
    // A save still waiting for its transaction no longer concerns these rows.
    ++epoch_;
    saving_ = false;
}

RowSet::Row RowSet::newRow()
{
    Row r;
    r.original = Cells(&nulls_, QVector<QVariant>(columns_.size()));
    r.current = r.original;
    r.serial = ++nextSerial_;
    return r;
}

QVariant RowSet::fromDatabase(int column, const QVariant& v) const
{
    if (columns_[column].LX == QLatin1String("datetime") && !v.isNull())
        return db::toDateTime(v);
    return v;
}

int RowSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowSet::value(int row, int column) const
{
    return rows_[visible_[row]].current.value(column);
}

QVariant RowSet::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    return c < 0 ? QVariant() : value(row, c);
}

QVariant RowSet::originalValue(int row, const QString& column) const
{
    const int c = columnIndex(column);
    return c < 0 ? QVariant() : rows_[visible_[row]].original.value(c);
}

void RowSet::noteKinds()
{
    kinds_.resize(columns_.size());
    for (int i = 0; i < columns_.size(); ++i) {
        const QString& lx = columns_[i].LX;
        ValueKind k = ValueKind::Other;
        if (lx == QLatin1String("varchar"))
            k = ValueKind::Varchar;
        else if (lx == QLatin1String("numeric"))
            k = ValueKind::Numeric;
        else if (lx == QLatin1String("int") || lx == QLatin1String("identity"))
            k = ValueKind::Integer;
        else if (lx == QLatin1String("datetime"))
            k = ValueKind::DateTime;
        else if (lx == QLatin1String("image"))
            k = ValueKind::Image;
        kinds_[i] = k;
    }
}

QVariant RowSet::typed(int column, const QVariant& v) const
{
    const ValueKind kind = kinds_[column];
    if (v.isNull() || (kind != ValueKind::Varchar && v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return QVariant();
    const Column& c = columns_[column];
    // Every number the set writes is rounded here, by the one rule, so the stores never round.
    if (kind == ValueKind::Numeric)
        return RoundToScale(c.XSW, v.toDouble());
    if (kind == ValueKind::Integer)
        return v.toInt();
    if (kind == ValueKind::DateTime) {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime& at = *static_cast<const QDateTime*>(v.constData());
            // Already a local time to the second: kept as it is, since making a local time anew
            // costs the C library a look at the zone file (once per row of a long result).
            if (at.timeSpec() == Qt::LocalTime && at.time().msec() == 0)
                return v;
            return QDateTime(at.date(), QTime(at.time().hour(), at.time().minute(), at.time().second()));
        }
        const auto dt = DateTimeUtils::ParseDateTimeText(v.toString());
        return dt ? QVariant(*dt) : QVariant();
    }
    if (kind == ValueKind::Image)
        return v.toByteArray();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");  // flags are "T"/"F"
    return v.toString();
}

void RowSet::setValue(int row, int column, const QVariant& value)
{
    Row& r = rows_[visible_[row]];
    r.current.set(column, typed(column, value));
    if (!stores(column)) {
        // A shown value derived from the row changes nothing to save; on a row without changes
        // it is the row as read, so that cancelling edits keeps it.
        if (r.state == State::Unchanged)
            r.original = r.current;
        return;
    }
    if (r.state == State::Unchanged)
        r.state = State::Modified;
}

void RowSet::setValue(int row, const QString& column, const QVariant& value)
{
    const int c = columnIndex(column);
    if (c < 0)
        throw db::DbError(QStringLiteral("no column %1 in the row set").arg(column));
    setValue(row, c, value);
}

void RowSet::SetStoredValue(int row, const QString& column, const QVariant& value)
{
    const int c = columnIndex(column);
    if (c < 0)
        throw db::DbError(QStringLiteral("no column %1 in the row set").arg(column));
    Row& r = rows_[visible_[row]];
    const QVariant v = typed(c, value);
    r.current.set(c, v);
    if (r.state != State::Inserted)
        r.original.set(c, v);
}

RowSet::State RowSet::state(int row) const
{
    return rows_[visible_[row]].state;
}

quint64 RowSet::rowSerial(int row) const
{
    return rows_[visible_[row]].serial;
}

int RowSet::Append()
{
    Row r = newRow();
    r.state = State::Inserted;
    rows_ << r;
    visible_ << int(rows_.size()) - 1;
    return int(visible_.size()) - 1;
}

int RowSet::AppendValues(const QVector<QVariant>& values)
{
    if (values.size() != columns_.size())
        throw db::DbError(QStringLiteral("a row of %1 values for %2 columns").arg(values.size()).arg(columns_.size()));
    // The typed values go through a buffer kept from row to row, and every appended row shares
    // one all-null row as read (copied on a change): a row costs one storage, not three.
    appended_.resize(values.size());
    for (int c = 0; c < values.size(); ++c) {
        if (!values[c].isValid()) {  // typed as itself
            if (appended_[c].isValid())
                appended_[c] = QVariant();
            continue;
        }
        appended_[c] = typed(c, values[c]);
    }
    if (!blank_.isValid() || blank_.size() != columns_.size())
        blank_ = Cells(&nulls_, int(columns_.size()));
    Row r;
    r.original = blank_;
    r.current = Cells(&nulls_, appended_);
    r.serial = ++nextSerial_;
    r.state = State::Inserted;
    rows_.append(std::move(r));
    visible_ << int(rows_.size()) - 1;
    return int(visible_.size()) - 1;
}

int RowSet::AppendValuesFrom(QVector<QVariant>& values)
{
    const int n = int(columns_.size());
    if (values.size() != n)
        throw db::DbError(QStringLiteral("a row of %1 values for %2 columns").arg(values.size()).arg(n));
    if (!blank_.isValid() || blank_.size() != n)
        blank_ = Cells(&nulls_, n);
    if (!appendPage_ || appendPageSize_ != n) {
        appendPage_ = std::make_unique<Cells::Page>(&nulls_, n);
        appendPageSize_ = n;
    }
    Row r;
    try {
        appendPage_->start();
        for (int c = 0; c < n; ++c) {
            if (values[c].isNull())
                continue;  // most cells of a wide report row: left null, nothing to type
            QVariant v = std::exchange(values[c], QVariant());
            // A text already in a text column and a number in a number column are typed in place.
            const ValueKind kind = kinds_[c];
            const bool text = kind == ValueKind::Varchar && v.typeId() == QMetaType::QString && !v.isNull();
            if (kind == ValueKind::Numeric && v.typeId() == QMetaType::Double && !v.isNull())
                v = RoundToScale(columns_[c].XSW, v.toDouble());
            else if (!text)
                v = typed(c, v);
            appendPage_->putUnlessNull(c, std::move(v));
        }
        r.current = appendPage_->finish();
    } catch (...) {
        appendPage_.reset();  // with the row begun in it
        throw;
    }
    r.original = blank_;
    r.serial = ++nextSerial_;
    r.state = State::Inserted;
    rows_.append(std::move(r));
    visible_ << int(rows_.size()) - 1;
    return int(visible_.size()) - 1;
}

int RowSet::Insert(int row)
{
    if (row < 0 || row >= count())
        return Append();
    const int at = visible_[row];
    Row r = newRow();
    r.state = State::Inserted;
    rows_.insert(at, r);
    rebuildVisible();
    return int(visible_.indexOf(at));
}

void RowSet::Remove(int row)
{
    const int i = visible_[row];
    if (rows_[i].state == State::Inserted) {
        rows_.remove(i);
    } else {
        rows_[i].state = State::Deleted;
    }
    rebuildVisible();
}

void RowSet::RemoveFrom(int row)
{
    if (row >= count())
        return;
    QVector<bool> gone(rows_.size(), false);
    for (int i = std::max(row, 0); i < count(); ++i)
        gone[visible_[i]] = true;
    QVector<Row> kept;
    kept.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i) {
        if (gone[i] && rows_[i].state == State::Inserted)
            continue;
        if (gone[i])
            rows_[i].state = State::Deleted;
        kept << std::move(rows_[i]);
    }
    rows_ = std::move(kept);
    rebuildVisible();
}

bool RowSet::HasPendingUpdates() const
{
    return std::any_of(rows_.begin(), rows_.end(), [this](const Row& r) {
        if (r.state == State::Modified) {
            for (int i = 0; i < r.current.size(); ++i)
                if (stores(i) && !sameValue(r.current[i], r.original[i]))
                    return true;
            return false;
        }
        return r.state != State::Unchanged;
    });
}

bool RowSet::stores(int column) const
{
    // A set whose table the catalogue does not know writes every column it read.
    return stored_.isEmpty() || std::binary_search(stored_.begin(), stored_.end(), column);
}

QString RowSet::describeKey(const Row& r) const
{
    QStringList parts;
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].key)
            parts << columns_[i].name + u'=' + r.original[i].toString();
    return parts.join(QStringLiteral(", "));
}

QString RowSet::asRead(const Row& r, QList<QPair<QString, QVariant>>& params) const
{
    // The row as it was read: any column another user changed makes the statement miss it.
    const db::Dialect& d = c_.dialect();
    QStringList where;
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].LX == QLatin1String("image") || !stores(i))
            continue;
        const QString col = d.identifier(columns_[i].name);
        if (r.original[i].isNull()) {
            where << col + QStringLiteral(" IS NULL");
        } else {
            where << col + QStringLiteral("=:o%1").arg(i);
            params << qMakePair(QStringLiteral("o%1").arg(i), r.original[i]);
        }
    }
    return where.join(QStringLiteral(" AND "));
}

namespace {

ConcurrentChange changedMeanwhile(const QString& key)
{
    return ConcurrentChange(QStringLiteral("数据已被其他用户修改或删除[") + key + u']');
}

}  // namespace

void RowSet::writeRow(Row& r, QVector<Written>& written, const Cells* parkedAt)
{
    const db::Dialect& d = c_.dialect();
    const QString t = table_.sql(d);
    QList<QPair<QString, QVariant>> params;
    if (r.state == State::Deleted) {
        const int n = db::exec(c_, QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ") + asRead(r, params), params);
        if (n != 1)
            throw changedMeanwhile(describeKey(r));
        written << Written{r.serial, r.state, {}, {}};
        return;
    }
    if (r.state == State::Inserted) {
        QStringList cols, values, back;
        for (int i = 0; i < columns_.size(); ++i) {
            if (r.current[i].isNull() || !stores(i))
                continue;  // the database's default (or numbering) applies
            cols << d.identifier(columns_[i].name);
            values << QStringLiteral(":v%1").arg(i);
            params << qMakePair(QStringLiteral("v%1").arg(i), r.current[i]);
        }
        // The row as stored (generated key, defaults, rounding) becomes the row as read, so that
        // the next save finds it. PostgreSQL returns what it may have made otherwise than given;
        // SQLite's numbering triggers have run only after the insert, so the row is read again by
        // its row id.
        const bool pg = c_.kind() == db::Kind::PostgreSQL;
        QVector<int> backColumns = stored_;
        if (pg) {
            const QVector<int> given = filledColumns(r);
            backColumns = readBackColumns(given, keptColumns({&r}, given, serverTypes()));
        }
        for (int i : backColumns)
            back << d.identifier(columns_[i].name);
        QString sql = QStringLiteral("INSERT INTO ") + t +
                      (cols.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                      : QStringLiteral(" (") + cols.join(u',') + QStringLiteral(") VALUES (") +
                                            values.join(u',') + u')');
        if (pg && !back.isEmpty())
            sql += QStringLiteral(" RETURNING ") + back.join(u',');
        db::Query q(c_, sql);
        for (const auto& p : params)
            q.bind(p.first, p.second);
        q.exec();
        const Cells before = r.current;
        if (!back.isEmpty()) {
            std::optional<db::Query> reread;
            db::Query* from = &q;
            if (!pg) {
                reread.emplace(c_, QStringLiteral("SELECT ") + back.join(u',') + QStringLiteral(" FROM ") + t +
                                       QStringLiteral(" WHERE rowid=:r"));
                reread->bind(QStringLiteral("r"), q.lastInsertId()).exec();
                from = &*reread;
            }
            if (!from->next())
                throw db::DbError(QStringLiteral("the inserted row cannot be read back from ") + table_.text());
            for (int k = 0; k < backColumns.size(); ++k)
                r.current.set(backColumns[k], fromDatabase(backColumns[k], from->value(k)));
        }
        written << Written{r.serial, r.state, r.current, before};
        return;
    }
    written << Written{r.serial, r.state, r.current, {}};
    QStringList sets;
    for (int i = 0; i < columns_.size(); ++i) {
        if (!stores(i) || sameValue(r.current[i], r.original[i]))
            continue;
        sets << d.identifier(columns_[i].name) + QStringLiteral("=:v%1").arg(i);
        params << qMakePair(QStringLiteral("v%1").arg(i), r.current[i]);
    }
    if (sets.isEmpty())
        return;
    QString where;
    if (parkedAt) {
        QStringList at;
        for (int i = 0; i < columns_.size(); ++i) {
            if (!columns_[i].key)
                continue;
            at << d.identifier(columns_[i].name) + QStringLiteral("=:o%1").arg(i);
            params << qMakePair(QStringLiteral("o%1").arg(i), (*parkedAt)[i]);
        }
        where = at.join(QStringLiteral(" AND "));
    } else {
        where = asRead(r, params);
    }
    const int n = db::exec(c_, QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + sets.join(u',') +
                                   QStringLiteral(" WHERE ") + where,
                           params);
    if (n != 1)
        throw changedMeanwhile(describeKey(r));
}

namespace {
// Rows per statement over arrays: a bound on the text of one statement. The server may join the
// arrays to the table by hashing the whole table, once for each statement, so a long save goes in
// few of them.
constexpr int kArrayRows = 100000;
}  // namespace

void RowSet::writeModified(const QVector<int>& rows, QVector<Written>& written)
{
    QVector<int> keys;
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].key)
            keys << i;
    // PostgreSQL takes the rows that change the same columns in one UPDATE over arrays; SQLite
    // runs in the process, where one prepared statement run per row costs what the library does.
    const bool pg = c_.kind() == db::Kind::PostgreSQL;
    QHash<QString, QStringList> types;  // by lower-case name: as declared, and bare
    if (pg && rows.size() > 1 && !keys.isEmpty()) {
        const QStringList names = c_.columnsOf(table_.text());
        const QStringList declared = c_.columnTypesOf(table_.text(), true);
        const QStringList bare = c_.columnTypesOf(table_.text());
        for (qsizetype i = 0; i < names.size() && i < declared.size() && i < bare.size(); ++i)
            types.insert(names[i].toLower(), {declared[i], bare[i]});
    }
    // Whether each column's type is known, asked once rather than per row.
    QVector<bool> typed(columns_.size(), false);
    for (int i = 0; i < columns_.size(); ++i)
        typed[i] = types.contains(columns_[i].name.toLower());
    QMap<QVector<int>, QVector<int>> groups;  // the columns a row changes -> such rows
    QVector<int> moving;                      // rows that change their key
    for (int at : rows) {
        Row& r = rows_[at];
        QVector<int> changed;
        for (int i = 0; i < columns_.size(); ++i)
            if (stores(i) && !sameValue(r.current[i], r.original[i]))
                changed << i;
        if (std::any_of(keys.begin(), keys.end(), [&](int k) { return changed.contains(k); })) {
            moving << at;
            continue;
        }
        bool batch = !keys.isEmpty() && !changed.isEmpty() && (!pg || !types.isEmpty());
        for (int k : keys)
            batch = batch && !r.original[k].isNull();
        for (int i = 0; pg && batch && i < columns_.size(); ++i)
            batch = !stores(i) || typed[i];
        // Pictures go row by row: an array of them would be text of the whole bytes.
        for (int i : changed)
            batch = batch && !(pg && columns_[i].LX == QLatin1String("image"));
        if (batch) {
            groups[changed] << at;
            written << Written{r.serial, r.state, r.current, {}};
        } else {
            writeRow(r, written);
        }
    }
    for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
        if (!pg) {
            writeEach(g.value(), g.key());
            continue;
        }
        for (int from = 0; from < g.value().size(); from += kArrayRows)
            writeArrays(g.value().mid(from, kArrayRows), g.key(), types);
    }
    writeMoves(moving, keys, written);
}

namespace {

// A key as text, for finding which row holds a key: numbers by value, whatever type they were read as.
template <class Values>
QString keyText(const Values& values, const QVector<int>& keys)
{
    QString text;
    for (int k : keys) {
        const QVariant& v = values[k];
        if (v.isNull())
            text += QChar(1);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                 v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong)
            text += QString::number(v.toDouble(), 'g', 17);
        else if (v.typeId() == QMetaType::QDateTime)
            text += v.toDateTime().toString(Qt::ISODateWithMs);
        else
            text += v.toString();
        text += QChar(31);
    }
    return text;
}

}  // namespace

void RowSet::writeMoves(const QVector<int>& rows, const QVector<int>& keys, QVector<Written>& written)
{
    // A row may take a key only once the row that held it has left it: each row waits for the
    // one whose old key it takes, so the rows are written from the end of each such chain. A ring
    // (a swap, a rotation) has no end: its first row is parked under a key no row holds, which
    // frees its old key for the ring, and takes its own new key last.
    QMultiHash<QString, int> holder;  // old key -> position in rows
    for (int j = 0; j < rows.size(); ++j)
        holder.insert(keyText(rows_[rows[j]].original, keys), j);
    QVector<int> waitsFor(rows.size(), -1);
    for (int j = 0; j < rows.size(); ++j) {
        const Row& r = rows_[rows[j]];
        for (int h : holder.values(keyText(r.current, keys)))
            if (h != j && std::all_of(keys.begin(), keys.end(), [&](int k) {
                    return sameValue(rows_[rows[h]].original[k], r.current[k]);
                }))
                waitsFor[j] = h;
    }
    enum : char { Waiting, OnPath, Done };
    QVector<char> state(rows.size(), Waiting);
    for (int s = 0; s < rows.size(); ++s) {
        QVector<int> path;
        int x = s;
        while (x >= 0 && state[x] == Waiting) {
            state[x] = OnPath;
            path << x;
            x = waitsFor[x];
        }
        // Two rows that take one key are no ring: the second write meets the key's unique index.
        std::optional<Cells> parked;
        const int ring = x >= 0 && state[x] == OnPath ? x : -1;
        if (ring >= 0)
            parked = park(rows_[rows[ring]], keys);
        for (auto j = path.crbegin(); j != path.crend(); ++j) {
            writeRow(rows_[rows[*j]], written, *j == ring ? &*parked : nullptr);
            state[*j] = Done;
        }
    }
}

RowSet::Cells RowSet::park(const Row& r, const QVector<int>& keys)
{
    // The parking key is the old key with one changing column set to a value no row of the table
    // holds there: below the least number or date, or a short text found free.
    const db::Dialect& d = c_.dialect();
    const QString t = table_.sql(d);
    const auto ordered = [this](int k) {
        const QString& lx = columns_[k].LX;
        return lx == QLatin1String("int") || lx == QLatin1String("identity") || lx == QLatin1String("numeric") ||
               lx == QLatin1String("datetime");
    };
    int column = -1;
    for (int k : keys) {
        if (sameValue(r.current[k], r.original[k]))
            continue;
        if (column < 0 || ordered(k))
            column = k;
        if (ordered(k))
            break;
    }
    const QString col = d.identifier(columns_[column].name);
    const QString& lx = columns_[column].LX;
    QVariant free;
    if (!ordered(column)) {
        // Short texts first, so that any column length takes them.
        static const QString marks = QStringLiteral("~#!$&*+=?@^|");
        for (qsizetype n = 0; free.isNull(); ++n) {
            QString text;
            for (qsizetype m = n; text.isEmpty() || m > 0; m /= marks.size())
                text += marks[m % marks.size()];
            if (db::scalar(c_, QStringLiteral("SELECT COUNT(*) FROM ") + t + QStringLiteral(" WHERE ") + col +
                                   QStringLiteral("=:v"),
                           {{QStringLiteral("v"), text}})
                    .toInt() == 0)
                free = text;
        }
    } else {
        const QVariant least =
            fromDatabase(column, db::scalar(c_, QStringLiteral("SELECT MIN(") + col + QStringLiteral(") FROM ") + t));
        if (lx == QLatin1String("datetime"))
            free = (least.isNull() ? QDateTime(QDate(2000, 1, 1), QTime(0, 0)) : least.toDateTime()).addDays(-1);
        else if (lx == QLatin1String("numeric"))
            free = std::floor(least.toDouble()) - 1;
        else
            free = least.toLongLong() - 1;
    }
    // Parking writes the row as read, so that is where it is checked; the move from the parking
    // key later finds it by that key alone.
    Row parked = r;
    parked.current = r.original;
    parked.current.set(column, typed(column, free));
    QVector<Written> unused;
    writeRow(parked, unused);
    return parked.current;
}

namespace {

// A value as one element of a PostgreSQL array literal, in the text each type reads: quoted, so
// that any character of a text stands for itself.
void appendElement(QString& out, const QVariant& v)
{
    if (v.isNull()) {
        out += QLatin1String("NULL");
        return;
    }
    QString text;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        break;
    case QMetaType::QDate:
        text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case QMetaType::Double: {
        const double d = v.toDouble();
        text = std::isnan(d)   ? QStringLiteral("NaN")
               : std::isinf(d) ? (d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity"))
                               : QString::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case QMetaType::Bool:
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    default:
        text = v.toString();
    }
    db::AppendArrayElement(out, text);
}

}  // namespace

void RowSet::writeArrays(const QVector<int>& rows, const QVector<int>& changed, const QHash<QString, QStringList>& types)
{
    // Each row is matched by its key and updated only if every column is still as read; the
    // statement returns the position of each row it updated, so a missing one is named as in the
    // row-by-row write. Each column's values travel as one array literal in a bound text.
    const db::Dialect& d = c_.dialect();
    QList<int> compared;
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].LX != QLatin1String("image") && stores(i))
            compared << i;
    QStringList arrays, names, sets, where;
    QList<QPair<QString, QVariant>> params;
    const auto array = [&](const QString& name, int column, const QString& type, bool asRead) {
        QString literal;
        literal += u'{';
        for (int j = 0; j < rows.size(); ++j) {
            if (j)
                literal += u',';
            const Row& r = rows_[rows[j]];
            appendElement(literal, asRead ? r.original[column] : r.current[column]);
        }
        literal += u'}';
        arrays << QStringLiteral("CAST(:%1 AS %2[])").arg(name, type);
        names << name;
        params << qMakePair(name, QVariant(literal));
    };
    // Values as read take the column's own type (a number read back compares at its scale); new
    // values the bare type, so the column's length and scale checks apply on assignment.
    for (int i : compared)
        array(QStringLiteral("o%1").arg(i), i, types.value(columns_[i].name.toLower())[0], true);
    for (int i : changed)
        array(QStringLiteral("v%1").arg(i), i, types.value(columns_[i].name.toLower())[1], false);
    for (int i : changed)
        sets << d.identifier(columns_[i].name) + QStringLiteral("=batch_rows.v%1").arg(i);
    for (int i : compared) {
        const QString col = QStringLiteral("target_row.") + d.identifier(columns_[i].name);
        where << col + (columns_[i].key ? QStringLiteral("=") : QStringLiteral(" IS NOT DISTINCT FROM ")) +
                     QStringLiteral("batch_rows.o%1").arg(i);
    }
    db::Query q(c_, db::ArraysUpdate(d, table_, arrays, names, sets, where, true));
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.exec();
    if (const QList<int> missed = db::RowsNotWrittenOnce(q, int(rows.size())); !missed.isEmpty())
        throw changedMeanwhile(describeKey(rows_[rows[missed.front()]]));
}

void RowSet::writeEach(const QVector<int>& rows, const QVector<int>& changed)
{
    // One text for every row, so the statement is prepared once: a column as read compares
    // null-safe (IS), the key by equality.
    const db::Dialect& d = c_.dialect();
    QStringList sets, where;
    QList<int> compared;
    for (int i : changed)
        sets << d.identifier(columns_[i].name) + QStringLiteral("=:v%1").arg(i);
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].LX == QLatin1String("image") || !stores(i))
            continue;
        compared << i;
        where << d.identifier(columns_[i].name) + (columns_[i].key ? QStringLiteral("=") : QStringLiteral(" IS ")) +
                     QStringLiteral(":o%1").arg(i);
    }
    QStringList changedNames, comparedNames;  // as placeholders, so binding row after row builds no text
    for (int i : changed)
        changedNames << QStringLiteral(":v%1").arg(i);
    for (int i : compared)
        comparedNames << QStringLiteral(":o%1").arg(i);
    db::Query q(c_, QStringLiteral("UPDATE ") + table_.sql(d) + QStringLiteral(" SET ") + sets.join(u',') +
                        QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    for (int at : rows) {
        const Row& r = rows_[at];
        for (int k = 0; k < changed.size(); ++k)
            q.bind(changedNames[k], r.current[changed[k]]);
        for (int k = 0; k < compared.size(); ++k)
            q.bind(comparedNames[k], r.original[compared[k]]);
        q.exec();
        if (q.rowsAffected() != 1)
            throw changedMeanwhile(describeKey(r));
    }
}

namespace {
// Rows per multi-row insert: past a few hundred, a longer statement saves no more round trips
// worth its text; its values stay under the server's 65535 parameters of one statement.
constexpr int kInsertRows = 500;
constexpr int kServerParameters = 65535;
// Rows per insert that carries one array per column: the server reads an array in one pass, so
// only the size of one statement's text bounds it.
constexpr int kArrayInsertRows = 10000;

// The server's types whose values an array carries as the same text a parameter would.
bool carriedByArray(const QString& type)
{
    static const QSet<QString> types{QStringLiteral("character varying"),
                                     QStringLiteral("character"),
                                     QStringLiteral("bpchar"),
                                     QStringLiteral("text"),
                                     QStringLiteral("numeric"),
                                     QStringLiteral("integer"),
                                     QStringLiteral("smallint"),
                                     QStringLiteral("bigint"),
                                     QStringLiteral("double precision"),
                                     QStringLiteral("real"),
                                     QStringLiteral("boolean"),
                                     QStringLiteral("date"),
                                     QStringLiteral("timestamp without time zone"),
                                     QStringLiteral("timestamp with time zone"),
                                     QStringLiteral("time without time zone")};
    return types.contains(type);
}

// How a server column stores a value written to it, as far as reading a new row back goes.
struct ServerType {
    enum Kind : quint8 { Other, Text, Varchar, Integer, BigInt, Float8, Numeric, Timestamp } kind = Other;
    int limit = -1;  // a varchar's characters, a numeric's scale; -1: none
};

// The first number in parentheses after 'from' in a declared type, or -1.
int declaredNumber(const QString& declared, qsizetype from)
{
    const qsizetype open = declared.indexOf(u'(', from);
    if (open < 0)
        return -1;
    qsizetype end = open + 1;
    while (end < declared.size() && declared[end].isDigit())
        ++end;
    bool ok = false;
    const int n = declared.mid(open + 1, end - open - 1).toInt(&ok);
    return ok ? n : -1;
}

ServerType serverType(const QString& declared)
{
    ServerType t;
    if (declared == QLatin1String("text")) {
        t.kind = ServerType::Text;
    } else if (declared.startsWith(QLatin1String("character varying"))) {
        t.kind = ServerType::Varchar;
        t.limit = declaredNumber(declared, 0);
    } else if (declared == QLatin1String("integer") || declared == QLatin1String("smallint")) {
        t.kind = ServerType::Integer;
    } else if (declared == QLatin1String("bigint")) {
        t.kind = ServerType::BigInt;
    } else if (declared == QLatin1String("double precision")) {
        t.kind = ServerType::Float8;
    } else if (declared.startsWith(QLatin1String("numeric"))) {
        t.kind = ServerType::Numeric;
        const qsizetype comma = declared.indexOf(u',');
        t.limit = comma >= 0 ? declaredNumber(QStringLiteral("(") + declared.mid(comma + 1), 0)
                             : declared.contains(u'(') ? 0 : -1;
    } else if (declared.startsWith(QLatin1String("timestamp")) && declared.endsWith(QLatin1String("without time zone"))) {
        // Whole seconds are what the set writes; any precision keeps them.
        t.kind = ServerType::Timestamp;
    }
    // character (padded), real (rounded), boolean ("t"), date and time (cut), with time zone
    // (read back in the session's zone), domains and others: read back.
    return t;
}

// Whether the server stores the value as given and reads it back as the same value of the same
// type, so that reading it back tells nothing. 'text' is the value as sent, if at hand (only a
// number's is looked at).
bool keptAsGiven(const QVariant& v, const QByteArray* text, const ServerType& t)
{
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        // A null text travels as NULL, a lone surrogate as a replacement character.
        if ((t.kind != ServerType::Text && t.kind != ServerType::Varchar) || s.isNull() || !s.isValidUtf16())
            return false;
        if (t.kind == ServerType::Text || t.limit < 0)
            return true;
        // Longer: refused, or cut where only spaces pass the width.
        return s.size() <= t.limit || characters(s) <= t.limit;
    }
    case QMetaType::Int: return t.kind == ServerType::Integer;
    case QMetaType::LongLong: return t.kind == ServerType::BigInt;
    case QMetaType::Double: {
        const double d = *static_cast<const double*>(v.constData());
        if (!std::isfinite(d) || (t.kind != ServerType::Float8 && t.kind != ServerType::Numeric))
            return false;
        // The shortest text that reads back as the same double: a double column keeps it, a
        // numeric one unless it has more places than its scale.
        if (t.kind == ServerType::Float8 || t.limit < 0)
            return true;
        const QByteArray own = text ? QByteArray() : db::driver::PgParameterText(v).text;
        const QByteArray& sent = text ? *text : own;
        if (sent.contains('e'))
            return false;
        const qsizetype point = sent.indexOf('.');
        return point < 0 || sent.size() - point - 1 <= t.limit;
    }
    case QMetaType::QDateTime: {
        const QDateTime& at = *static_cast<const QDateTime*>(v.constData());
        return t.kind == ServerType::Timestamp && at.isValid() && at.timeSpec() == Qt::LocalTime &&
               at.time().msec() == 0;
    }
    default: return false;
    }
}
}  // namespace

QVector<RowSet::ServerTypeSlot> RowSet::serverTypes() const
{
    QVector<ServerTypeSlot> out(columns_.size());
    const QStringList names = c_.columnsOf(table_.text());
    const QStringList declared = c_.columnTypesOf(table_.text(), true);
    QHash<QString, QString> byName;
    for (qsizetype i = 0; i < names.size() && i < declared.size(); ++i)
        byName.insert(names[i].toUpper(), declared[i]);
    for (int i = 0; i < columns_.size(); ++i) {
        const ServerType t = serverType(byName.value(columns_[i].name.toUpper()));
        out[i] = ServerTypeSlot{quint8(t.kind), t.limit};
    }
    return out;
}

QVector<int> RowSet::readBackColumns(const QVector<int>& cols, const QVector<bool>& kept) const
{
    // Only what the server may have made otherwise: a column not given (its default, its
    // numbering), one whose type changes a value given, or all of a table that rewrites rows.
    const bool rewrites = c_.rewritesRows(table_.text());
    QVector<int> back;
    for (int i : stored_) {
        const qsizetype k = cols.indexOf(i);
        if (rewrites || k < 0 || !kept[k])
            back << i;
    }
    return back;
}

QVector<bool> RowSet::keptColumns(const QVector<const Row*>& rows, const QVector<int>& cols,
                                  const QVector<ServerTypeSlot>& types) const
{
    QVector<bool> kept(cols.size(), true);
    for (int k = 0; k < cols.size(); ++k) {
        const ServerType t{ServerType::Kind(types[cols[k]].kind), types[cols[k]].limit};
        for (const Row* r : rows) {
            if (!keptAsGiven(r->current[cols[k]], nullptr, t)) {
                kept[k] = false;
                break;
            }
        }
    }
    return kept;
}

namespace {
// The cell as stored is the value given, of the same type: a text as its bytes, a number as such.
// Most cells of a new row come back so, and need no value built.
// Both null, or both the same local date-time of the same kind.
bool sameDateTime(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull() && a.typeId() == b.typeId();
    if (a.typeId() != QMetaType::QDateTime || b.typeId() != QMetaType::QDateTime)
        return false;
    const QDateTime& x = *static_cast<const QDateTime*>(a.constData());
    const QDateTime& y = *static_cast<const QDateTime*>(b.constData());
    return x.timeSpec() == y.timeSpec() && x == y;
}

bool storedAsGiven(db::Query& q, int at, const QVariant& given)
{
    db::Cell cell;
    switch (given.typeId()) {
    case QMetaType::QString:
        q.read(at, cell);
        return cell.kind == db::Cell::Text &&
               QAnyStringView::equal(QUtf8StringView(cell.data, cell.size), *static_cast<const QString*>(given.constData()));
    case QMetaType::Double:
        q.read(at, cell);
        return cell.kind == db::Cell::Double && cell.real == *static_cast<const double*>(given.constData());
    case QMetaType::Int:
        q.read(at, cell);
        return cell.kind == db::Cell::Int && cell.integer == *static_cast<const int*>(given.constData());
    default: return false;
    }
}
}  // namespace

QVector<int> RowSet::filledColumns(const Row& r) const
{
    QVector<int> cols;
    for (int i = 0; i < columns_.size(); ++i)
        if (!r.current[i].isNull() && stores(i))
            cols << i;
    return cols;
}

void RowSet::writeInserts(const QVector<int>& rows, QVector<Written>& written)
{
    // PostgreSQL takes consecutive new rows that fill the same columns in one INSERT and returns
    // them as stored, in that order. SQLite runs in the process, where one prepared insert per row
    // costs what the library does, and its numbering triggers make the row read back by its row
    // id, which one statement of many rows does not give.
    if (stored_.isEmpty()) {
        for (int at : rows)
            writeRow(rows_[at], written);
        return;
    }
    if (c_.kind() != db::Kind::PostgreSQL) {
        writeEachInsert(rows, written);
        return;
    }
    const auto filled = [this](const Row& r) { return filledColumns(r); };
    QHash<QString, QString> typeOf;  // by upper-case name
    {
        const QStringList names = c_.columnsOf(table_.text());
        const QStringList types = c_.columnTypesOf(table_.text());
        for (qsizetype i = 0; i < names.size() && i < types.size(); ++i)
            typeOf.insert(names[i].toUpper(), types[i]);
    }
    // An insert sent and not yet answered: the next one's arrays are made meanwhile, then its rows
    // are taken before anything else runs.
    struct Sent {
        QVector<int> rows, back;
        std::unique_ptr<db::Query> q;
    };
    std::optional<Sent> sent;
    const auto takeSent = [&] {
        if (!sent)
            return;
        sent->q->wait();
        takeInserted(*sent->q, sent->rows, written, sent->back);
        sent.reset();
    };
    QVector<ServerTypeSlot> slots;
    for (int from = 0; from < rows.size();) {
        const QVector<int> cols = filled(rows_[rows[from]]);
        int to = from + 1;
        while (to < rows.size() && filled(rows_[rows[to]]) == cols)
            ++to;
        if (to - from == 1 || cols.isEmpty()) {
            takeSent();
            for (; from < to; ++from)
                writeRow(rows_[rows[from]], written);
            continue;
        }
        QStringList types;
        for (int i : cols) {
            const QString type = typeOf.value(columns_[i].name.toUpper());
            if (!carriedByArray(type)) {
                types.clear();
                break;
            }
            types << type;
        }
        while (from < to) {
            const int arrayEnd = std::min(to, from + kArrayInsertRows);
            ArrayInsert next;
            if (!types.isEmpty()) {
                if (slots.isEmpty())
                    slots = serverTypes();
                if (makeInsertArrays(rows.mid(from, arrayEnd - from), cols, types, slots, next)) {
                    takeSent();
                    sent.emplace(next.rows, next.back, std::make_unique<db::Query>(c_, next.sql));
                    for (const auto& [name, literal] : next.bound)
                        sent->q->bind(name, literal);
                    sent->q->send();
                    from = arrayEnd;
                    continue;
                }
            }
            takeSent();
            // A type or a value (bytes) no array carries: the rows as a list of values.
            const int end = std::min(to, from + std::min(kInsertRows, kServerParameters / int(cols.size())));
            writeInsertRun(rows.mid(from, end - from), cols, written);
            from = end;
        }
    }
    takeSent();
}

bool RowSet::makeInsertArrays(const QVector<int>& rows, const QVector<int>& cols, const QStringList& types,
                              const QVector<ServerTypeSlot>& slots, ArrayInsert& out) const
{
    // Each column's values as one array literal of the server's type, each element the text its
    // parameter would have carried.
    // Whether each column comes back as given is learnt from the same texts.
    std::vector<QByteArray> literals(cols.size(), QByteArray("{"));
    std::vector<ServerType> serverOf(cols.size());
    for (int k = 0; k < cols.size(); ++k)
        serverOf[std::size_t(k)] = ServerType{ServerType::Kind(slots[cols[k]].kind), slots[cols[k]].limit};
    QVector<bool> kept(cols.size(), true);
    for (int j = 0; j < rows.size(); ++j) {
        const Row& r = rows_[rows[j]];
        for (int k = 0; k < cols.size(); ++k) {
            const QVariant& v = r.current[cols[k]];
            const db::driver::ParameterText t = db::driver::PgParameterText(v);
            if (t.binary)
                return false;
            if (kept[k] && !keptAsGiven(v, &t.text, serverOf[std::size_t(k)]))
                kept[k] = false;
            QByteArray& literal = literals[std::size_t(k)];
            if (j)
                literal += ',';
            if (t.null) {
                literal += "NULL";
                continue;
            }
            literal += '"';
            for (const char ch : t.text) {
                if (ch == '"' || ch == '\\')
                    literal += '\\';
                literal += ch;
            }
            literal += '"';
        }
    }
    const db::Dialect& d = c_.dialect();
    QStringList names, arrays, aliases, back;
    for (int k = 0; k < cols.size(); ++k) {
        names << d.identifier(columns_[cols[k]].name);
        arrays << QStringLiteral("CAST(:a%1 AS %2[])").arg(k).arg(types[k]);
        aliases << QStringLiteral("a%1").arg(k);
    }
    const QVector<int> backColumns = readBackColumns(cols, kept);
    for (int i : backColumns)
        back << d.identifier(columns_[i].name);
    out.sql = QStringLiteral("INSERT INTO ") + table_.sql(d) + QStringLiteral(" (") + names.join(u',') +
              QStringLiteral(") SELECT ") + aliases.join(u',') + QStringLiteral(" FROM unnest(") + arrays.join(u',') +
              QStringLiteral(") WITH ORDINALITY AS new_rows(") + aliases.join(u',') + QStringLiteral(",n) ORDER BY n") +
              (back.isEmpty() ? QString() : QStringLiteral(" RETURNING ") + back.join(u','));
    out.bound.clear();
    for (int k = 0; k < cols.size(); ++k) {
        literals[std::size_t(k)] += '}';
        out.bound.append({aliases[k], QString::fromUtf8(literals[std::size_t(k)])});
    }
    out.rows = rows;
    out.back = backColumns;
    return true;
}

void RowSet::writeEachInsert(const QVector<int>& rows, QVector<Written>& written)
{
    // As writeRow does it, but a run of rows that fill the same columns builds its text once and
    // keeps its statement (the text and the statement looked up per row cost more than the
    // library's insert), and the rows are read back a thousand at a time by their row ids rather
    // than one statement each.
    const db::Dialect& d = c_.dialect();
    QStringList columns;
    for (int i : stored_)
        columns << d.identifier(columns_[i].name);
    const QString back = columns.join(u',');
    const QString t = table_.sql(d);
    std::vector<std::pair<int, qint64>> made;  // the row (its place in rows_) and its row id, in insert order
    constexpr std::size_t kReadBackRows = 1000;
    made.reserve(std::min(std::size_t(rows.size()), kReadBackRows));
    // Reads the rows just inserted back as stored and settles each.
    const auto readBack = [&] {
        qint64 low = made.front().second, high = low;
        for (const auto& m : made) {
            low = std::min(low, m.second);
            high = std::max(high, m.second);
        }
        // The ids a write transaction hands out one after another are dense; a scattered few (ids
        // given by the rows themselves) are read one by one instead of over their whole range.
        const bool dense = high - low < 2 * qint64(made.size());
        std::vector<int> at(dense ? std::size_t(high - low + 1) : 0, -1);  // row id - low -> place in made
        for (std::size_t j = 0; dense && j < made.size(); ++j)
            at[std::size_t(made[j].second - low)] = int(j);
        std::vector<std::optional<Cells>> stored(made.size());
        // The cells as stored, made once: set one by one, each default learned would copy the row.
        QVector<QVariant> values;
        const auto take = [&](db::Query& q, std::size_t j) {
            const Cells& given = rows_[made[j].first].current;
            bool changed = false;
            for (int k = 0; k < stored_.size(); ++k) {
                const int i = stored_[k];
                // A date-time comes back as a value of its own type, whatever was given; one given
                // as that very value stays.
                QVariant back;
                if (columns_[i].LX != QLatin1String("datetime")) {
                    if (storedAsGiven(q, k + 1, given[i]))
                        continue;
                    back = fromDatabase(i, q.value(k + 1));
                } else {
                    back = fromDatabase(i, q.value(k + 1));
                    if (sameDateTime(back, given[i]))
                        continue;
                }
                setReadBack(values, given, changed, i, std::move(back));
            }
            stored[j] = changed ? Cells(&nulls_, values) : given;
        };
        if (dense) {
            db::Query q(c_, QStringLiteral("SELECT rowid,") + back + QStringLiteral(" FROM ") + t +
                                QStringLiteral(" WHERE rowid>=:low AND rowid<=:high"));
            q.bind(QStringLiteral("low"), low).bind(QStringLiteral("high"), high).exec();
            while (q.next()) {
                const qint64 id = q.value(0).toLongLong();
                if (id >= low && id <= high && at[std::size_t(id - low)] >= 0)
                    take(q, std::size_t(at[std::size_t(id - low)]));
            }
        } else {
            db::Query q(c_, QStringLiteral("SELECT rowid,") + back + QStringLiteral(" FROM ") + t +
                                QStringLiteral(" WHERE rowid=:r"));
            for (std::size_t j = 0; j < made.size(); ++j) {
                q.bind(QStringLiteral("r"), made[j].second).exec();
                if (q.next())
                    take(q, j);
            }
        }
        for (std::size_t j = 0; j < made.size(); ++j) {
            if (!stored[j])
                throw db::DbError(QStringLiteral("the inserted row cannot be read back from ") + table_.text());
            Row& r = rows_[made[j].first];
            const Cells before = r.current;
            r.current = std::move(*stored[j]);
            written << Written{r.serial, r.state, r.current, before};
        }
    };
    const auto settleMade = [&] {
        if (made.empty())
            return;
        readBack();
        made.clear();
    };
    for (int from = 0; from < rows.size();) {
        const QVector<int> cols = filledColumns(rows_[rows[from]]);
        int to = from + 1;
        while (to < rows.size() && filledColumns(rows_[rows[to]]) == cols)
            ++to;
        if (cols.isEmpty()) {
            settleMade();
            for (; from < to; ++from)
                writeRow(rows_[rows[from]], written);
            continue;
        }
        QStringList names, values;
        for (int i : cols) {
            names << d.identifier(columns_[i].name);
            values << QStringLiteral(":v%1").arg(i);
        }
        db::Query insert(c_, QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (") + names.join(u',') +
                                 QStringLiteral(") VALUES (") + values.join(u',') + u')');
        for (; from < to; ++from) {
            const Row& r = rows_[rows[from]];
            for (qsizetype k = 0; k < cols.size(); ++k)
                insert.bind(values[k], r.current[cols[k]]);
            insert.exec();
            made.emplace_back(rows[from], insert.lastInsertId().toLongLong());
            // Read back while their pages are still in the cache.
            if (made.size() >= kReadBackRows)
                settleMade();
        }
    }
    settleMade();
}

void RowSet::writeInsertRun(const QVector<int>& rows, const QVector<int>& cols, QVector<Written>& written)
{
    const db::Dialect& d = c_.dialect();
    QStringList names, back;
    for (int i : cols)
        names << d.identifier(columns_[i].name);
    QVector<const Row*> given;
    given.reserve(rows.size());
    for (int at : rows)
        given << &rows_[at];
    const QVector<int> backColumns = readBackColumns(cols, keptColumns(given, cols, serverTypes()));
    for (int i : backColumns)
        back << d.identifier(columns_[i].name);
    QString sql = QStringLiteral("INSERT INTO ") + table_.sql(d) + QStringLiteral(" (") + names.join(u',') +
                  QStringLiteral(") VALUES ");
    QStringList placeholders;
    placeholders.reserve(rows.size() * cols.size());
    for (int j = 0; j < rows.size(); ++j) {
        sql += j ? QStringLiteral(",(") : QStringLiteral("(");
        for (int k = 0; k < cols.size(); ++k) {
            placeholders << QStringLiteral(":v%1r%2").arg(cols[k]).arg(j);
            if (k)
                sql += u',';
            sql += placeholders.last();
        }
        sql += u')';
    }
    if (!back.isEmpty())
        sql += QStringLiteral(" RETURNING ") + back.join(u',');
    db::Query q(c_, sql);
    for (int j = 0; j < rows.size(); ++j) {
        const Row& r = rows_[rows[j]];
        for (int k = 0; k < cols.size(); ++k)
            q.bind(placeholders[j * cols.size() + k], r.current[cols[k]]);
    }
    q.exec();
    takeInserted(q, rows, written, backColumns);
}


void RowSet::takeInserted(db::Query& q, const QVector<int>& rows, QVector<Written>& written, const QVector<int>& back)
{
    // The rows come back in the order they were given; each is settled as writeRow would.
    // Nothing asked back: every row was stored as given.
    QVector<Cells> stored;
    stored.reserve(rows.size());
    if (back.isEmpty() && q.rowsAffected() != rows.size())
        throw db::DbError(QStringLiteral("the inserted rows were not all written to ") + table_.text());
    // A row whose defaults come back is built once with all of them: set one by one, each
    // would copy the row's cells again.
    QVector<QVariant> values;
    for (int at : rows) {
        const Cells& given = rows_[at].current;
        if (back.isEmpty()) {
            stored << given;
            continue;
        }
        if (!q.next())
            throw db::DbError(QStringLiteral("the inserted row cannot be read back from ") + table_.text());
        bool changed = false;
        for (int k = 0; k < back.size(); ++k) {
            const int i = back[k];
            // A null of the very type PostgreSQL reads the column as (most cells a new row leaves to
            // the database) stays as it is.
            if (given[i].isNull()) {
                db::Cell cell;
                q.read(k, cell);
                if (cell.kind == db::Cell::Null && given[i].typeId() == q.columnType(k))
                    continue;
            }
            if (storedAsGiven(q, k, given[i]))
                continue;
            setReadBack(values, given, changed, i, fromDatabase(i, q.value(k)));
        }
        stored << (changed ? Cells(&nulls_, values) : given);
    }
    for (int j = 0; j < rows.size(); ++j) {
        Row& r = rows_[rows[j]];
        const Cells before = r.current;
        r.current = stored[j];
        written << Written{r.serial, r.state, r.current, before};
    }
}

void RowSet::checkFit() const
{
    // A number column's bound, worked out once rather than per value.
    QVector<double> bounds(columns_.size(), 0);
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].LX == QLatin1String("numeric") && columns_[i].KD > 0)
            bounds[i] = std::pow(10.0, columns_[i].KD - columns_[i].XSW);
    for (const Row& r : rows_) {
        if (r.state != State::Inserted && r.state != State::Modified)
            continue;
        for (int i = 0; i < columns_.size(); ++i) {
            const Column& c = columns_[i];
            const QVariant& v = r.current[i];
            if (v.isNull() || !stores(i) || (r.state == State::Modified && sameValue(v, r.original[i])))
                continue;
            const QString caption = !c.SM.isEmpty() ? c.SM : !c.display.caption.isEmpty() ? c.display.caption : c.name;
            // PostgreSQL cuts a text at a NUL and SQLite keeps it; an export or a ticket would show
            // other control characters as nothing or as garbage. Tab and line breaks are text.
            if (v.typeId() == QMetaType::QString && c.LX != QLatin1String("image") &&
                HoldsControlCharacter(*static_cast<const QString*>(v.constData())))
                throw ValueOutOfRange(QStringLiteral("[%1]含有不能保存的控制字符！").arg(caption));
            if (c.LX == QLatin1String("varchar")) {
                if (c.KD > 0 && v.typeId() == QMetaType::QString) {
                    const QString& text = *static_cast<const QString*>(v.constData());
                    if (text.size() > c.KD && characters(text) > c.KD)
                        throw ValueOutOfRange(QStringLiteral("[%1]的长度超出允许范围[最多%2个字符]！").arg(caption).arg(c.KD));
                }
            } else if (c.LX == QLatin1String("numeric")) {
                const double d = v.toDouble();
                if (!std::isfinite(d) || (c.KD > 0 && std::abs(d) >= bounds[i]))
                    throw ValueOutOfRange(QStringLiteral("[%1]的值[%2]超出允许范围！")
                                              .arg(caption, QString::number(d, 'f', std::max(0, c.XSW))));
            } else if (c.LX == QLatin1String("datetime")) {
                // Both kinds keep four-digit years: a later date is stored as a text SQLite cannot
                // read back, or not at all.
                const QDateTime at = v.toDateTime();
                if (at.isValid() && at.date().year() > 9999)
                    throw ValueOutOfRange(QStringLiteral("[%1]的值[%2]超出允许范围！")
                                              .arg(caption, at.date().toString(QStringLiteral("yyyy-MM-dd"))));
            }
        }
    }
}

void RowSet::ApplyUpdates()
{
    applyUpdates(true);
}

void RowSet::applyUpdates(bool check)
{
    if (table_.isEmpty())
        throw db::DbError(QStringLiteral("the row set has no table to write to"));
    if (saving_)
        throw db::DbError(QStringLiteral("the row set was saved in this transaction already"));
    if (check)
        checkFit();
    db::Transaction t(c_);
    QVector<Written> written;
    try {
        // Deletes first, so that a key freed by one row can be taken by another.
        for (Row& r : rows_)
            if (r.state == State::Deleted)
                writeRow(r, written);
        QVector<int> modified;
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].state == State::Modified)
                modified << i;
        writeModified(modified, written);
        QVector<int> inserted;
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].state == State::Inserted)
                inserted << i;
        writeInserts(inserted, written);
    } catch (...) {
        settle(written, false);
        throw;
    }
    saving_ = true;
    const std::weak_ptr<int> life = life_;
    const quint64 epoch = epoch_;
    auto end = [this, life, epoch, written](bool committed) {
        if (life.expired() || epoch != epoch_)
            return;
        saving_ = false;
        settle(written, committed);
    };
    t.onCommit([end] { end(true); });
    t.onRollback([end] { end(false); });
    t.commit();
}

void RowSet::SendAndDrop()
{
    if (table_.isEmpty())
        throw db::DbError(QStringLiteral("the row set has no table to write to"));
    if (saving_)
        throw db::DbError(QStringLiteral("the row set was saved in this transaction already"));
    QVector<int> inserted;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].state == State::Inserted)
            inserted << i;
        else if (rows_[i].state != State::Unchanged)
            throw std::logic_error("SendAndDrop: the set holds changes other than new rows");
    }
    checkFit();
    db::Transaction t(c_);
    QVector<Written> written;
    try {
        writeInserts(inserted, written);
    } catch (...) {
        // The rows stay as they were built, to be mended and sent again.
        settle(written, false);
        throw;
    }
    t.commit();
    rows_.clear();
    ++epoch_;
    rebuildVisible();
}

void RowSet::ApplyUpdatesTogether(const QList<RowSet*>& sets)
{
    if (sets.isEmpty())
        return;
    db::Connection& c = sets.front()->connection();
    for (const RowSet* s : sets)
        if (&s->connection() != &c)
            throw db::DbError(QStringLiteral("row sets saved together must share one connection"));
    // Every set's values are checked before anything is written, once.
    for (const RowSet* s : sets)
        s->checkFit();
    db::Transaction t(c);
    for (RowSet* s : sets)
        s->applyUpdates(false);
    t.commit();
}

void RowSet::settle(const QVector<Written>& written, bool committed)
{
    QHash<quint64, int> at;
    for (int i = 0; i < rows_.size(); ++i)
        at.insert(rows_[i].serial, i);
    QSet<quint64> gone;
    for (const Written& w : written) {
        const int i = at.value(w.serial, -1);
        if (i < 0)
            continue;
        Row& r = rows_[i];
        if (!committed) {
            // The database's values of an insert that did not last are not the row's.
            if (w.state == State::Inserted)
                for (int c = 0; c < r.current.size() && c < w.stored.size(); ++c)
                    if (sameValue(r.current[c], w.stored[c]))
                        r.current.set(c, w.before[c]);
            continue;
        }
        if (w.state == State::Deleted) {
            gone.insert(w.serial);
            continue;
        }
        r.original = w.stored;
        // A row written as it stands shares its cells with what was stored.
        bool same = true;
        for (int c = 0; same && !r.current.isSharedWith(r.original) && c < r.current.size(); ++c)
            same = sameValue(r.current[c], r.original[c]);
        // Edits made after the save (within its transaction) stay pending.
        r.state = same ? State::Unchanged : State::Modified;
    }
    if (!gone.isEmpty())
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const Row& r) { return gone.contains(r.serial); }),
                    rows_.end());
    rebuildVisible();
}

void RowSet::CancelUpdates()
{
    QVector<Row> kept;
    for (Row& r : rows_) {
        if (r.state == State::Inserted)
            continue;
        r.current = r.original;
        r.state = State::Unchanged;
        kept << r;
    }
    rows_ = kept;
    rebuildVisible();
}

int RowSet::FindByOriginalKey(const QVariantList& key) const
{
    QList<int> keys;
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].key)
            keys << i;
    for (int v = 0; v < visible_.size(); ++v) {
        const Row& r = rows_[visible_[v]];
        if (r.state == State::Inserted)
            continue;
        bool match = keys.size() == key.size();
        for (int k = 0; match && k < keys.size(); ++k)
            match = sameValue(typed(keys[k], key[k]), r.original[keys[k]]);
        if (match)
            return v;
    }
    return -1;
}

void RowSet::SetFilter(std::function<bool(const RowSet&, int)> accept, bool keepNew)
{
    filter_ = std::move(accept);
    filterKeepsNew_ = keepNew;
    rebuildVisible();
}

void RowSet::Sort(const QString& column, Qt::SortOrder order)
{
    sortColumn_ = columnIndex(column);
    sortOrder_ = order;
    rebuildVisible();
}

void RowSet::rebuildVisible()
{
    visible_.clear();
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].state != State::Deleted)
            visible_ << i;
    if (filter_) {
        // The filter sees each row through the shown-row interface.
        QVector<int> all = visible_;
        QVector<int> kept;
        for (int i : all) {
            visible_ = {i};
            if ((filterKeepsNew_ && rows_[i].state == State::Inserted) || filter_(*this, 0))
                kept << i;
        }
        visible_ = kept;
    }
    if (sortColumn_ >= 0) {
        const int c = sortColumn_;
        const bool up = sortOrder_ == Qt::AscendingOrder;
        std::stable_sort(visible_.begin(), visible_.end(), [&](int a, int b) {
            const QVariant& x = rows_[a].current[c];
            const QVariant& y = rows_[b].current[c];
            const int cmp = QVariant::compare(x, y) == QPartialOrdering::Less ? -1 : (QVariant::compare(x, y) == QPartialOrdering::Greater ? 1 : 0);
            return up ? cmp < 0 : cmp > 0;
        });
    }
}

// ---- sets built in memory ----

namespace {

// The value as the column would hold it, or nothing when the column cannot hold it.
std::optional<QVariant> fitted(const RowSet::Column& c, const QVariant& v)
{
    if (v.isNull())
        return QVariant();
    const bool isText = v.typeId() == QMetaType::QString;
    const QString text = isText ? v.toString().trimmed() : QString();
    if (c.LX != QLatin1String("varchar") && isText && text.isEmpty())
        return QVariant();
    bool ok = false;
    if (c.LX == QLatin1String("int") || c.LX == QLatin1String("identity")) {
        const int n = isText ? text.toInt(&ok) : v.toInt(&ok);
        return ok ? std::optional<QVariant>(n) : std::nullopt;
    }
    if (c.LX == QLatin1String("numeric")) {
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return std::nullopt;
        const double d = isText ? text.toDouble(&ok) : v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        if (c.KD > 0 && std::abs(d) >= std::pow(10.0, c.KD - c.XSW))
            return std::nullopt;  // more whole digits than the column has
        return d;
    }
    if (c.LX == QLatin1String("datetime")) {
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return v.toDateTime().isValid() ? std::optional<QVariant>(v) : std::nullopt;
        if (!isText)
            return std::nullopt;
        const auto dt = DateTimeUtils::ParseDateTimeText(text);
        return dt ? std::optional<QVariant>(*dt) : std::nullopt;
    }
    if (c.LX == QLatin1String("image"))
        return v.toByteArray();
    QString s;
    if (v.typeId() == QMetaType::QDateTime)
        s = v.toDateTime().toString(fmt::LongDate);
    else if (v.typeId() == QMetaType::QDate)
        s = v.toDate().toString(fmt::ShortDate);
    else if (v.typeId() == QMetaType::Bool)
        s = v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    else if (v.typeId() == QMetaType::Double)
        s = QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    else if (v.canConvert<QString>())
        s = v.toString();
    else
        return std::nullopt;
    if (c.KD > 0 && s.size() > c.KD && characters(s) > c.KD)
        return std::nullopt;
    return s;
}

}  // namespace

void RowSet::AddColumn(const Column& column)
{
    if (column.name.isEmpty())
        throw db::DbError(QStringLiteral("a row-set column needs a name"));
    if (columnIndex(column.name) >= 0)
        throw db::DbError(QStringLiteral("the row set has a column %1 already").arg(column.name));
    columns_ << column;
    noteKinds();
    nulls_.append(QVariant());
    for (Row& r : rows_) {
        r.original.append(QVariant());
        // A row without changes holds its values once, as read and as current: so it stays,
        // rather than each side growing a copy of its own.
        if (r.state == State::Unchanged)
            r.current = r.original;
        else
            r.current.append(QVariant());
    }
}

void RowSet::SetDisplay(int column, const Column::Display& display)
{
    columns_[column].display = display;
}

bool RowSet::TrySetValue(int row, int column, const QVariant& value)
{
    const std::optional<QVariant> v = fitted(columns_[column], value);
    if (!v)
        return false;
    setValue(row, column, *v);
    return true;
}

void RowSet::MergeChangeLog()
{
    QVector<Row> kept;
    for (Row& r : rows_) {
        if (r.state == State::Deleted)
            continue;
        r.original = r.current;
        r.state = State::Unchanged;
        kept << r;
    }
    rows_ = kept;
    rebuildVisible();
}

// ---- model ----

void RowSetModel::setCheckColumn(int column, bool check)
{
    if (check)
        checkColumns_.insert(column);
    else
        checkColumns_.remove(column);
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || gone())
        return {};
    if (checkColumns_.contains(index.column())) {
        if (role == Qt::CheckStateRole) {
            const QString v = rows_.value(index.row(), index.column()).toString();
            return !v.isEmpty() && QStringLiteral("TtYy").contains(v.front()) ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole)
            return {};
    }
    if (role == Qt::ForegroundRole && rowForeground)
        return rowForeground(index.row());
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant v = isCalculated(index.column())
                           ? calculated_[index.column() - rows_.columns().size()].second(index.row())
                           : rows_.value(index.row(), index.column());
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(fmt::LongDate);
    return v;
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (gone())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < rows_.columns().size())
        return titles_.value(section, rows_.columns()[section].name);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && isCalculated(section))
        return titles_.value(section, calculatedName(section));
    if (orientation == Qt::Horizontal && role == kColumnScaleRole && section >= 0 && section < rows_.columns().size()) {
        const RowSet::Column& c = rows_.columns()[section];
        return c.catalogued && c.LX == QLatin1String("numeric") ? QVariant(c.XSW) : QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex& index) const
{
    if (gone())
        return Qt::NoItemFlags;
    if (checkColumns_.contains(index.column()))
        return QAbstractTableModel::flags(index) | Qt::ItemIsUserCheckable;
    if (isCalculated(index.column()))
        return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool RowSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return false;
    titles_.insert(section, value.toString());
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

bool RowSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || gone() || isCalculated(index.column()))
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole && checkColumns_.contains(index.column()))
        v = value.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F");
    else if (role != Qt::EditRole)
        return false;
    if (beforeEdit && !beforeEdit(index.row(), index.column(), v))
        return false;
    rows_.setValue(index.row(), index.column(), v);
    Q_EMIT dataChanged(index, index);
    return true;
}

void RowSetModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int RowSetModel::addCalculatedColumn(const QString& name, std::function<QVariant(int row)> value)
{
    const int column = columnCount();
    beginInsertColumns(QModelIndex(), column, column);
    calculated_.append({name, std::move(value)});
    endInsertColumns();
    return column;
}

QString RowSetModel::calculatedName(int column) const
{
    return isCalculated(column) ? calculated_[column - rows_.columns().size()].first : QString();
}
