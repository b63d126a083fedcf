// The outbound split of a typed quantity over the batches in stock, without a window: the one walk
// that the delivery note, the till and the loss report share. The candidates come in the order
// the caller's stock query gives them (earliest expiry first); the line's own batch alone is taken
// when its first row covers the whole quantity, else every candidate in turn. The typed line takes
// the first share, each further share a new line right after the previous one that starts as a copy
// of the typed line (every field but ID and XH, and the caller's cleared fields emptied); what the
// candidates do not cover goes on one more such line (the typed one when no candidate was used).
// What a share writes onto its line (batch, dates, price) is the caller's: the kinds differ there.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class GoodsDocument;

namespace db {
class Dialect;
}

namespace documents {

// The order an outgoing line takes a medicine's stock rows in, as an ORDER BY clause (with its
// leading space): rows without an expiry date first on both kinds (PostgreSQL would put them last),
// then by expiry, by batch (its bytes), the larger stock quantity KCSL first.
QString OutgoingStockOrder(const db::Dialect& dialect);

// A candidate stock row as the walk sees it.
struct SplitBatch {
    QString SCPH;
    double KYSL = 0;
};

// One share of the quantity: the candidate's index (-1: the rest no candidate covers), the
// quantity it takes and the line that carries it.
struct BatchShare {
    int batch = -1;
    double quantity = 0;
    int line = -1;
};

struct BatchSplitRules {
    int qtyDecimals = 0;          // the remainder is rounded to these after each share
    QStringList clearedOnCopies;  // fields a new line does not copy (a sale's trace-code link UID)
};

// Spreads 'quantity' of the line 'row' over the candidates (those with KYSL above 0). 'fill'
// writes a share onto its line and returns the quantity the line took, by which the remainder
// goes down. The document's guard is off during the walk (fill may turn it on for its own
// calculation) and on afterwards; the totals are the caller's. Returns the lines written, the
// typed one first; nothing for a quantity of 0 or below.
QList<int> SplitOverBatches(GoodsDocument& doc, int row, double quantity, const QList<SplitBatch>& candidates,
                            const QString& ownBatch, const BatchSplitRules& rules,
                            const std::function<double(const BatchShare&)>& fill);

}  // namespace documents
