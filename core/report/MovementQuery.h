// The approved stock movements of the given kinds inside a report's scope, one per document line
// (per header for a kind without lines), in the ledger's order: date, kind order, document
// number, production batch, line number. That order is total, so a page read after the last key
// of the page before it never repeats or drops a row; the sums of the rows before a key give the
// running balance a page carries in.
#pragma once

#include "report/MovementKind.h"
#include "report/ReportScope.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <optional>

class TFormDM;
namespace db {
class Connection;
}

namespace report {

struct MovementKey {
    QDate day;   // the date of the header's date-time
    int sort = 0;
    QString id;
    QString batch;  // SCPH, empty when missing
    int line = 0;   // 0 for a header alone

    // The order of the queries (texts by their characters, as the database compares their bytes).
    friend bool operator<(const MovementKey& a, const MovementKey& b);
    friend bool operator==(const MovementKey& a, const MovementKey& b) = default;
};

struct Movement {
    MovementKey key;
    const MovementKind* kind = nullptr;
    QString receiptBatch;  // RKPH
    QString summary;       // the kind's summary rule applied
    QString handler;
    // What came in and what went out: set for the side the movement is on (missing values as 0).
    std::optional<double> inQty, inPrice, inAmount, outQty, outPrice, outAmount;
};

struct MovementSums {
    double inQty = 0, inAmount = 0, outQty = 0, outAmount = 0;
    qint64 rows = 0;
    MovementSums& operator+=(const MovementSums& o);
};
MovementSums Total(const QMap<int, MovementSums>& bySort);

// One medicine's sums over the kinds, with the medicine's columns asked for.
struct ItemSums {
    QString item;  // BM_YP.BM
    QVariantList columns;
    MovementSums sums;
};

class MovementQuery {
public:
    // Every kind is read with the scope over its own columns; the scope's period is on the header's
    // date. kinds must outlive the query (the tables of MovementKind.h do).
    MovementQuery(db::Connection& connection, const TFormDM& rights, QList<const MovementKind*> kinds,
                  Valuation valuation, ReportScope scope);

    // In order, from the first row after the key (from the first row without one); limit 0: all.
    // beforeFirst, when given, gets the sums of every row before the first one read (zero when
    // none is read), from the same statement.
    QList<Movement> rowsAfter(const std::optional<MovementKey>& after, int limit = 0,
                              MovementSums* beforeFirst = nullptr) const;
    // The last limit rows before the key (before the end without one), in order.
    QList<Movement> rowsBefore(const std::optional<MovementKey>& before, int limit) const;
    // The sums of the rows before the key (of all without one), by kind order.
    QMap<int, MovementSums> sumsBefore(const std::optional<MovementKey>& before) const;
    // The sums of the rows before the key and of the rows from it on, by kind order, in one reading.
    struct SplitSums {
        QMap<int, MovementSums> before, from;
    };
    SplitSums sumsSplitAt(const MovementKey& key) const;
    // The sums of every row by medicine, in code order: the movements' items joined to their
    // medicine BM_YP as Y, which itemCondition tests (empty: every medicine with a row) and whose
    // itemColumns ("MC") come with each. Each kind is summed in its own statement part, so the
    // database returns a row per medicine.
    QList<ItemSums> sumsByItem(const SqlFilter& itemCondition = {}, const QStringList& itemColumns = {}) const;

private:
    struct Statement {
        QString sql;
        SqlFilter params;
    };
    // The union of every kind's rows, as a derived table T with the columns MV_*.
    Statement movements() const;
    // " from <header> Z [join <lines> M] where …": a kind's approved rows in the scope.
    QString kindSource(const MovementKind& k, SqlFilter& params) const;
    Statement keyed(const std::optional<MovementKey>& key, const char* op) const;
    // The rows of "T.*" (then, with beforeFirst, the first row's sums before it in the columns after).
    QList<Movement> read(const QString& sql, const SqlFilter& params, MovementSums* beforeFirst = nullptr) const;

    db::Connection& connection_;
    const TFormDM& rights_;
    QList<const MovementKind*> kinds_;
    Valuation valuation_;
    ReportScope scope_;
};

}  // namespace report
