// The writes of a posting's lines, gathered and sent together on PostgreSQL: each row as the last
// line left it, one UPDATE … FROM unnest(…) WITH ORDINALITY per table and set of columns (each
// column's values bound as one text array literal; a lone row by its plain update), so a posting
// of many lines costs a few statements rather than a few per line.
//
// Only for rows the posting holds already (read for update, in the one lock order) and works on
// in memory, so a later line sees an earlier one's change without reading the row again. A value
// that its column might refuse (too long, too large, null where none is allowed, or a column the
// set's catalogue does not describe) is not kept back: everything gathered so far is written, and
// the caller writes its row itself at once; a refusal then comes at the same line, in the
// database's words, as line by line. Nothing is written unless write() is called inside the
// posting's transaction, or set() sends a long run (kSendFrom rows) ahead.
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace documents {

// A table whose rows are written together, by its key columns. 'missed' is the db::DbError of a
// row that no row of the table matched; empty: such a row is left, as its own update would be.
struct RowTarget {
    db::Name table;
    QList<db::Name> keys;
    QString missed;
};

class RowWrites {
public:
    explicit RowWrites(db::Connection& connection) : c_(connection) {}
    RowWrites(const RowWrites&) = delete;
    RowWrites& operator=(const RowWrites&) = delete;

    // Keeps the values for the row of that key (a column set again takes the later value). False:
    // nothing kept, all kept before is written, and the caller writes this row itself now.
    // 'place': the row's ctid as its lock read it in this transaction, when no statement of the
    // transaction has written the row since (PostgreSQL); rows of a target whose missed text is
    // given and that all have one are written by it. From kSendFrom rows of a table on, what was
    // kept goes to the server while the caller goes on (as send() sends it).
    bool set(const RowTarget& target, const QVariantList& key, const QList<QPair<db::Name, QVariant>>& values,
             QLatin1StringView place = {});
    static constexpr std::size_t kSendFrom = 20000;
    // Writes all that was kept, table by table in the order they were first given.
    void write();
    // write() in two halves: send() may leave the last statement's answer on its way (on
    // PostgreSQL inside a transaction), so the caller can work while the server writes; wait()
    // takes it and raises what write() would. The caller calls wait() before it commits; a
    // statement of its own in between first takes that answer (a refusal then comes at wait()).
    void send();
    void wait();

    // Tests only: every set() answers false, so each row is written where the line is.
    static void SetWriteAtOnceForTests(bool atOnce);

private:
    struct Type {
        enum Kind { Text, Numeric, Integer, DateTime } kind = Text;
        int width = 0;  // characters, or digits of a number
        int scale = 0;
        bool nullable = true;
        // A number's bounds, worked out once: its least step and the first value too large.
        double step = 1, limit = 0;
    };
    // Array elements one after another in one text, with where each ends: a row's few texts
    // rather than one per cell.
    struct Cells {
        QString text;
        QVarLengthArray<int, 16> ends;
        QStringView at(qsizetype i) const
        {
            const int from = i ? ends[i - 1] : 0;
            return QStringView(text).mid(from, ends[i] - from);
        }
        void replace(qsizetype i, QStringView element);
    };
    struct Row {
        QVariantList key;
        QList<QPair<db::Name, QVariant>> values;
        // Each key part and value as its array element, made once when it was kept. The key's
        // elements together are the row's key in byKey.
        Cells keyCells, valueCells;
        // The place given with the row first, as its array element (quoted); none when size 0.
        quint8 placeSize = 0;
        char place[30] = {};
    };
    struct Table {
        RowTarget target;
        QHash<QString, Type> types;  // by upper-case column name
        // The columns asked for so far, by their names as given (none: not in the catalogue).
        std::vector<std::pair<db::Name, std::optional<Type>>> named;
        // By the place of a key part or value in set(): where in 'named' the last one there was.
        std::vector<std::size_t> hints;
        std::vector<Row> rows;
        // The rows by their key's elements, made only once a key comes out of order: while each
        // key comes after the last one (or each before it), none can be a key given earlier.
        QHash<QString, int> byKey;
        bool indexed = false;
        int order = 0;  // 1: each key after the one before, -1: each before it, 0: one row or none
    };
    // The statement sent last, whose answer wait() takes, and what it must have written.
    struct Pending {
        std::unique_ptr<db::Query> query;
        int rows = 0;
        QString missed;  // the refusal when a row was not written exactly once; empty: not counted
    };
    Table& tableOf(const RowTarget& target);
    static const Type* typeOf(Table& table, const db::Name& column, std::size_t position);
    void sendTable(Table& table);
    // Rows of several sets of columns in one statement: 'shape' has every column any of them
    // writes, where[j][i] the place of column i among row j's values (-1: not written there), and
    // bit i of 'partial' a column some row does not write.
    struct Merged {
        const QList<QPair<db::Name, QVariant>>* shape = nullptr;
        const std::vector<int>* where = nullptr;
        quint64 partial = 0;
    };
    void sendGroup(const Table& table, const Row* const* rows, std::size_t count, const Merged* merged = nullptr);
    // Where the row of that key is kept, or -1.
    int keptRow(Table& table, const QString& keyText);
    // The statement that writes rows of that shape: one row's plain update, or the update over
    // arrays; sharedKeys marks the key parts bound once (bit i: key part i).
    // With 'placed', the rows are found by their places instead.
    // 'partial': the columns (bit i: shape[i]) written only where a flag array says so.
    const QString& statementText(const Table& table, const QList<QPair<db::Name, QVariant>>& shape, bool single,
                                 quint64 sharedKeys, bool placed, quint64 partial = 0);

    db::Connection& c_;
    std::vector<Table> tables_;
    Pending pending_;
};

}  // namespace documents
