// The kinds of stock movement that approved documents make, as data: for each, the tables it is
// read from, which way it moves stock, the columns of its quantity, price and amount under each
// valuation, the columns of its department and warehouse, and how a report names it. A report
// that needs another valuation or kind adds a row here; the queries read nothing else.
#pragma once

#include "db/SqlText.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace report {

enum class Direction {
    In,
    Out,
    BySign,     // in when the quantity is above 0, else out with the quantity and amount negated
    AmountOut,  // the amount alone goes out: no quantity, no price
};

// How a report values a movement. Cost: what it moved the stock value by (the ledger's).
enum class Valuation { Cost };

struct ValuedColumns {
    Valuation valuation;
    // Columns of the line (of the header for a kind without lines); empty: none.
    db::Name quantity, price, amount;
};

// The summary a report shows: the header's ZY, then before + the name column + after.
struct SummaryRule {
    db::Name name;  // a header column ("Z.BMMC")
    const char* before;
    const char* after;
};

struct MovementKind {
    int sort;        // its order within one day; unique
    const char* lx;  // the kind's name, which also opens its document (WindowRegistry::OpenBillForm)
    db::Name header;
    db::Name lines;  // empty: the header alone holds the one medicine
    Direction direction;
    QList<ValuedColumns> values;
    db::Name department, warehouse;  // qualified by Z (header) or M (line)
    // A further fixed test of the header: column = value (empty column: none).
    db::Name extraColumn;
    const char* extraValue;
    SummaryRule summary;
    db::Name handler;     // the handler's name on the header; empty: none
    db::Name lineNumber;  // orders a document's lines of one batch; empty for a header alone

    QString name() const { return QString::fromUtf8(lx); }
    bool headerOnly() const { return lines.isEmpty(); }
    // The columns of the valuation, null when the kind has none for it.
    const ValuedColumns* valued(Valuation v) const;
    // A column of the movement's item: of the line, or of the header for a header alone ("M.YPBM").
    db::Name item(const db::Name& column) const;
};

// The stock ledger's kinds, in their order (SORT 1 to 15).
const QList<MovementKind>& LedgerKinds();
// The kind of that SORT among the ledger's, or null.
const MovementKind* LedgerKind(int sort);

// The indexes ("Create index …") the kinds' movements are read through. The table holding a kind's
// item (its lines, or the header of a kind without lines) has one on (YPBM, ID). On PostgreSQL it
// also carries every other column the kinds read from that table, and the header of a kind with
// lines gets one on ID carrying the header's columns they read: a medicine's movements and their
// sums then come from the indexes alone, without a visit to each line's and header's row.
// alsoCarried names further columns a table's index carries on PostgreSQL (table → columns).
QStringList MovementIndexes(const QList<MovementKind>& kinds, bool covering,
                            const QMap<QString, QStringList>& alsoCarried = {});

}  // namespace report
