// The row set: rows read by one query, held and edited in memory, written back together.
// Edits, inserts and deletes stay pending until ApplyUpdates writes them in one transaction;
// a row is written by its original key, and only when nobody changed or deleted it meanwhile
// (otherwise nothing is written and the pending edits stay). The pending changes become the rows
// as read only when the outermost transaction commits: a save that joined a caller's transaction
// which then rolled back leaves them pending, to be saved again. Values are typed by the set's
// column catalogue (GG_TB_MX): numbers rounded to their scale, date-times, text flags. A save
// first checks every value it would write against that catalogue (a number's precision and
// scale, a text's width and no control character but tab and line breaks, a date within year
// 9999) and refuses one that does not fit with
// ValueOutOfRange naming the column's caption, before anything is written: the same refusal on
// both kinds, where SQLite would store it and PostgreSQL fail with its own words.
// Filter and sort work in memory on the rows shown.
// The table written back is a db::Name; the column names it writes come from the result's own
// record and the table's column catalogue, and stay plain text inside the database layer.
// Only the table's own columns, those its catalogue lists, are written, compared for a change by
// another user and count as pending: a column the query joins or computes (a lookup's name) is
// shown and may be refreshed in memory, and never reaches the table.
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QAbstractTableModel>
#include <QAtomicInt>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

// Another user changed or deleted a row that this set was about to write.
class ConcurrentChange : public db::DbError {
public:
    explicit ConcurrentChange(const QString& message) : db::DbError(message) {}
};

// A value that its column cannot hold; the message names the column's caption.
class ValueOutOfRange : public db::DbError {
public:
    explicit ValueOutOfRange(const QString& message) : db::DbError(message) {}
};

class RowSet {
public:
    enum class State { Unchanged, Modified, Inserted, Deleted };
    struct Column {
        QString name;
        QString LX;       // varchar, numeric, datetime, int, image, identity (guessed when not catalogued)
        int XSW = 0;      // scale of a numeric
        bool key = false;
        int KD = 0;       // most characters of a text, digits of a numeric (0: no limit; from the catalogue)
        // How a window shows the column (a row set read by a query shows its names as they are).
        struct Display {
            QString caption;  // empty: the name
            int width = 0;    // characters; 0: the grid's own
            bool visible = true;
            QString format;   // Qt date/time pattern of a date-time column; empty: "yyyy-MM-dd hh:mm:ss"
        };
        Display display{};
        QString SM = {};  // the catalogue's caption, named when a value does not fit
        bool catalogued = false;  // LX, XSW and KD come from the table's catalogue
    };

    explicit RowSet(db::Connection& connection) : c_(connection) {}
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;
    // Expires when the set is destroyed (a set is never moved, so it lives exactly as long).
    std::weak_ptr<const int> lifetime() const { return life_; }

    // Reads the rows. With a table the set can write back; its key columns default to the
    // catalogue's key (not-null) columns of that table.
    void Open(const QString& sql, const QList<QPair<QString, QVariant>>& params = {}, const db::Name& table = {},
              const QStringList& keyColumns = {});
    void Close();

    const QList<Column>& columns() const { return columns_; }
    db::Connection& connection() const { return c_; }
    // A set built without a query: columns are added one by one (rows already held get a null in
    // the new column). Such a set has no table; its rows stay in memory. Added to a set read from
    // a catalogued table, a column is one shown beside the table's own and never written. Throws
    // for an empty or repeated name.
    void AddColumn(const Column& column);
    void SetDisplay(int column, const Column::Display& display);
    int columnIndex(const QString& name) const;  // -1 when absent (case-insensitive)
    const db::Name& table() const { return table_; }

    // Rows shown (after filter and sort); deleted rows are not shown.
    int count() const { return int(visible_.size()); }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;
    // A column that is not the table's own (joined, computed, added) changes no row's state.
    void setValue(int row, const QString& column, const QVariant& value);
    void setValue(int row, int column, const QVariant& value);
    // As setValue, but a value the column cannot hold (a text that is no number or date for such a
    // column, a text longer than KD) is refused: false, and the row keeps its value.
    bool TrySetValue(int row, int column, const QVariant& value);
    // A value the stored row took from another writer (a side dialog's save): as read and as
    // current, so a later save neither writes it nor misses the row; the row's state stays.
    void SetStoredValue(int row, const QString& column, const QVariant& value);
    State state(int row) const;
    // The value as read (null on a new row): what a save finds the stored row by.
    QVariant originalValue(int row, const QString& column) const;
    // Names a row (among those shown) for as long as the set holds it, across edits, sorts and
    // saves: what a window keeps about a row that has no stored key yet.
    quint64 rowSerial(int row) const;

    int Append();  // the new row's index among the rows shown (always shown, at the end)
    // A new row of these values, one per column in the columns' order (typed as setValue does),
    // made at once: a result of many rows costs one storage per row, not one per value set.
    int AppendValues(const QVector<QVariant>& values);
    // The same row, its values taken out of 'values' (each cell comes back null, the size kept)
    // and the row's cells put into blocks of many rows: a report writes a hundred thousand rows,
    // and a copy and an allocation per row cost more than the rest of its writing.
    int AppendValuesFrom(QVector<QVariant>& values);
    // A new row placed before the shown row 'row' (at the end when row is past the last); its
    // index among the rows shown, which a sort in force may move.
    int Insert(int row);
    void Remove(int row);
    // Removes every shown row from 'row' on, as Remove one by one would, in one pass (an import
    // taken back).
    void RemoveFrom(int row);
    bool HasPendingUpdates() const;
    // Writes every pending change in one transaction (joining the caller's when there is one).
    // Throws ValueOutOfRange (checked before any statement), ConcurrentChange or db::DbError; the
    // pending changes then stay as they were. The
    // changes are merged when the outermost transaction commits; an inserted row then holds the
    // values the database gave it (its generated key, defaults) as read and as current. Rows may
    // take each other's keys (a swap, a renumbering): the save ends as if they moved one at a time.
    void ApplyUpdates();
    // A document's save: the sets (header first, then lines …), all on one connection, written in
    // one transaction (joining the caller's) in the order given. All or nothing: on any failure
    // every set keeps its pending changes.
    static void ApplyUpdatesTogether(const QList<RowSet*>& sets);
    // For a set of new rows built to be sent once (a bulk written piece by piece): writes them as
    // ApplyUpdates does (the same checks, joining the caller's transaction) and then drops them,
    // whatever the transaction's outcome, so nothing of them is kept until it ends. Only new rows:
    // another pending change throws std::logic_error before anything is written.
    void SendAndDrop();
    void CancelUpdates();
    // The rows as they are now become the rows as read: nothing is written, nothing stays pending
    // (for sets filled in memory, whose appended rows are not inserts to be written).
    void MergeChangeLog();

    // The row (among those shown) whose key, as read from the database, is the given one; -1 when none.
    int FindByOriginalKey(const QVariantList& key) const;

    // New rows pass unless keepNew is false (a filter that must hold for every row shown).
    void SetFilter(std::function<bool(const RowSet&, int row)> accept, bool keepNew = true);
    void ClearFilter() { SetFilter({}); }
    void Sort(const QString& column, Qt::SortOrder order);

public:
    // Implementation types; public only so their type traits can be declared below.
    // A row's values, kept lean: a cell that holds its column's null (as the driver reads it, see
    // nulls_) is not stored, so a row of a wide, mostly empty table costs about its filled cells.
    // Copies share their values until one of them is changed. The rows of one read are packed
    // into blocks of many rows (Page), so a read does not allocate once per row.
    class Cells {
    public:
        Cells() = default;
        // The values given, each against nulls (the set's null of each column, which outlives the cells).
        Cells(const QVector<QVariant>* nulls, const QVector<QVariant>& values);
        // A row of size cells, all null.
        Cells(const QVector<QVariant>* nulls, int size) : d_(allocate(nulls, size, 0)) {}
        Cells(const Cells& other) noexcept : d_(other.d_)
        {
            if (d_)
                d_->ref.ref();
        }
        Cells(Cells&& other) noexcept : d_(std::exchange(other.d_, nullptr)) {}
        Cells& operator=(const Cells& other) noexcept
        {
            Cells(other).swap(*this);
            return *this;
        }
        Cells& operator=(Cells&& other) noexcept
        {
            swap(other);
            return *this;
        }
        ~Cells() { release(d_); }
        void swap(Cells& other) noexcept { std::swap(d_, other.d_); }

        int size() const { return d_ ? d_->size : 0; }
        bool isValid() const { return d_ != nullptr; }
        const QVariant& operator[](int column) const;
        QVariant value(int column) const { return column >= 0 && column < size() ? (*this)[column] : QVariant(); }
        void set(int column, const QVariant& value);
        void append(const QVariant& value);  // a cell of a new last column
        // The very same cells (one copy of the other, neither changed since).
        bool isSharedWith(const Cells& other) const { return d_ == other.d_; }

    private:
        struct Block;
        // A row's header, followed by a bit per column (its value is held) and the held values
        // in column order; in a page's block or an allocation of its own (block null).
        struct Data {
            QAtomicInt ref;
            int size = 0;
            int count = 0;
            Block* block = nullptr;
            const QVector<QVariant>* nulls = nullptr;
            quint64* held() { return reinterpret_cast<quint64*>(this + 1); }
            QVariant* values() { return reinterpret_cast<QVariant*>(held() + words(size)); }
        };
        static int words(int size) { return (size + 63) / 64; }
        static size_t bytes(int size, int count)
        {
            return sizeof(Data) + sizeof(quint64) * size_t(words(size)) + sizeof(QVariant) * size_t(count);
        }
        static Data* allocate(const QVector<QVariant>* nulls, int size, int count);
        static void release(Data* d) noexcept;
        // The column's null as the driver reads it: a cell not held.
        static bool isNullOf(const QVector<QVariant>* nulls, int column, const QVariant& value);
        bool isHeld(int column) const { return d_->held()[column / 64] & (quint64(1) << (column % 64)); }
        int slot(int column) const;  // index in values of a held column's value
        // The cells with 'column' (the last one when size grows) set to value.
        void rebuild(int size, int column, const QVariant& value);

        Data* d_ = nullptr;

    public:
        // Builds the cells of rows read one after another, each row's in the current block.
        class Page {
        public:
            Page(const QVector<QVariant>* nulls, int size) : nulls_(nulls), size_(size) {}
            ~Page();
            Page(const Page&) = delete;
            Page& operator=(const Page&) = delete;
            void start();  // a new row, every cell null
            // The next held value, in column order.
            template <class... Args>
            void put(int column, Args&&... args)
            {
                row_->held()[column / 64] |= quint64(1) << (column % 64);
                new (row_->values() + row_->count) QVariant(std::forward<Args>(args)...);
                ++row_->count;
            }
            Cells finish();
            // The next value in column order, unless it is the column's null (then not held).
            void putUnlessNull(int column, QVariant&& value)
            {
                if (!isNullOf(nulls_, column, value))
                    put(column, std::move(value));
            }

        private:
            void drop() noexcept;
            const QVector<QVariant>* nulls_;
            int size_;
            Block* block_ = nullptr;  // held while rows go into it
            char* free_ = nullptr;
            char* end_ = nullptr;
            Data* row_ = nullptr;  // the row being read
        };
    };
    struct Row {
        Cells original;
        Cells current;
        State state = State::Unchanged;
        quint64 serial = 0;  // identifies the row across edits while a save awaits its transaction
    };

private:
    // A row as this save wrote it, settled when the outermost transaction ends.
    struct Written {
        quint64 serial;
        State state;
        Cells stored;  // the values now in the database
        Cells before;  // an inserted row's values before the database filled it in
    };
    QVariant typed(int column, const QVariant& value) const;
    // Each column's LX as typed() reads it, made whenever the columns change (a string compare
    // per value set cost more than the value).
    enum class ValueKind : quint8 { Other, Varchar, Numeric, Integer, DateTime, Image };
    QVector<ValueKind> kinds_;
    void noteKinds();
    // Throws ValueOutOfRange for the first value to be written that its column cannot hold.
    void checkFit() const;
    // ApplyUpdates, its values checked first unless the caller has checked them already.
    void applyUpdates(bool check);
    QVariant fromDatabase(int column, const QVariant& value) const;
    void openRows(const QString& sql, const QList<QPair<QString, QVariant>>& params, const db::Name& table,
                  const QStringList& keyColumns);
    Row newRow();
    // Result column source[i] is column i.
    void readRows(db::Query& q, const QVector<int>& source);
    void rebuildVisible();
    // Whether the column is one of the table's own (the catalogue's): only those are written and
    // compared at a save; a joined or computed column is shown and edited but never written.
    bool stores(int column) const;
    QString describeKey(const Row& r) const;
    QString asRead(const Row& r, QList<QPair<QString, QVariant>>& params) const;
    // A row parked by writeMoves is found by its parking key instead of as read (checked there).
    void writeRow(Row& r, QVector<Written>& written, const Cells* parkedAt = nullptr);
    void writeModified(const QVector<int>& rows, QVector<Written>& written);
    // PostgreSQL: each column's server type as a new row's read-back needs it (by column).
    struct ServerTypeSlot {
        quint8 kind = 0;
        int limit = -1;
    };
    // New rows in their order: runs of them that fill the same columns in one statement each
    // (PostgreSQL), or row by row.
    void writeInserts(const QVector<int>& rows, QVector<Written>& written);
    // PostgreSQL: new rows as one insert of an array per column, its text and bound values
    // made before it is sent (while the run's insert before it is on the server).
    struct ArrayInsert {
        QString sql;
        QList<QPair<QString, QString>> bound;  // name, array literal
        QVector<int> rows;
        QVector<int> back;  // the columns it returns
    };
    // False when a value cannot travel in an array (bytes): nothing made.
    bool makeInsertArrays(const QVector<int>& rows, const QVector<int>& cols, const QStringList& types,
                          const QVector<ServerTypeSlot>& slots, ArrayInsert& out) const;
    void writeInsertRun(const QVector<int>& rows, const QVector<int>& cols, QVector<Written>& written);
    // SQLite: each new row by its own insert and read back by its row id, as writeRow does.
    void writeEachInsert(const QVector<int>& rows, QVector<Written>& written);
    // The columns a new row gives values for (the others take the database's default).
    QVector<int> filledColumns(const Row& r) const;
    // 'back' are the columns the insert returned, in its order.
    void takeInserted(db::Query& q, const QVector<int>& rows, QVector<Written>& written, const QVector<int>& back);
    QVector<ServerTypeSlot> serverTypes() const;
    // For each given column (cols), whether the server keeps every row's value as given.
    QVector<bool> keptColumns(const QVector<const Row*>& rows, const QVector<int>& cols,
                              const QVector<ServerTypeSlot>& types) const;
    // The stored columns a new row is read back by: those not given, not kept, or all of a
    // table that rewrites rows.
    QVector<int> readBackColumns(const QVector<int>& cols, const QVector<bool>& kept) const;
    void writeMoves(const QVector<int>& rows, const QVector<int>& keys, QVector<Written>& written);
    Cells park(const Row& r, const QVector<int>& keys);
    // Rows changing the same columns: one statement over arrays (PostgreSQL), one prepared
    // statement run per row (SQLite); each row still checked as read.
    void writeArrays(const QVector<int>& rows, const QVector<int>& changed, const QHash<QString, QStringList>& types);
    void writeEach(const QVector<int>& rows, const QVector<int>& changed);
    void settle(const QVector<Written>& written, bool committed);

    db::Connection& c_;
    db::Name table_;
    QList<Column> columns_;
    // Each column's null as the driver reads it (the first null read; an invalid QVariant until
    // then): the value a cell of that column is not stored for.
    QVector<QVariant> nulls_;
    QVector<Row> rows_;
    QVector<int> visible_;
    std::function<bool(const RowSet&, int)> filter_;
    bool filterKeepsNew_ = true;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QVector<int> stored_;  // the columns the table's catalogue knows, read back after an insert
    quint64 nextSerial_ = 0;
    // A save's hooks outlive neither the set nor the rows it was opened with.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    quint64 epoch_ = 0;
    bool saving_ = false;
    // AppendValues' typed values, and the all-null row its rows share as read.
    QVector<QVariant> appended_;
    Cells blank_;
    // AppendValuesFrom's rows go into its blocks (made again for another number of columns).
    std::unique_ptr<Cells::Page> appendPage_;
    int appendPageSize_ = -1;
};

// A row is its two cell pointers and two numbers: the list of rows grows by moving bytes.
Q_DECLARE_TYPEINFO(RowSet::Cells, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(RowSet::Row, Q_RELOCATABLE_TYPE);

// headerData of a RowSetModel in this role: the decimal places of a number column as its
// catalogue declares them (an int); nothing for other columns. The Excel export formats by it.
constexpr int kColumnScaleRole = Qt::UserRole + 0x5C1;

// A table model over a row set for the grid: one column per row-set column, edits go to the set.
class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowSetModel(RowSet& rows, QObject* parent = nullptr)
        : QAbstractTableModel(parent), rows_(rows), alive_(rows.lifetime())
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || gone() ? 0 : rows_.count();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || gone() ? 0 : int(rows_.columns().size() + calculated_.size());
    }
    // The set went before the model: a window's members die before the grids its base deletes,
    // and a grid hidden then still asks its model.
    bool gone() const { return alive_.expired(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Text flag columns ("T"/"F") shown as check boxes.
    void setCheckColumn(int column, bool check);
    // Asked before an edit from the grid is taken; false refuses it (the cell keeps its value).
    std::function<bool(int row, int column, const QVariant& value)> beforeEdit;
    // The text colour of a row's cells (a QColor; a null variant: the view's own).
    std::function<QVariant(int row)> rowForeground;
    // Column titles shown by the grid (the field name until set).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    // After the set was reopened, filtered or sorted.
    void refresh();
    RowSet& rowSet() { return rows_; }
    // A calculated column, after the set's own: its value for a row is computed whenever it is
    // read, so it follows whatever it is computed from; never stored, never edited. Its index.
    int addCalculatedColumn(const QString& name, std::function<QVariant(int row)> value);
    bool isCalculated(int column) const { return column >= rows_.columns().size() && column < columnCount(); }
    QString calculatedName(int column) const;

private:
    RowSet& rows_;
    std::weak_ptr<const int> alive_;
    QList<QPair<QString, std::function<QVariant(int row)>>> calculated_;
    QMap<int, QString> titles_;
    QSet<int> checkColumns_;
};
