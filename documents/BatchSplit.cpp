/*
 * Spreads a quantity over stock rows by walking the usable candidates and handing each share to
 * the caller's fill, whose returned amount lowers the remainder. The first share goes on the typed
 * line, later ones on inserted lines filled from a snapshot taken before fill changed anything.
 * The walk ends when nothing remains, when no line can be inserted, or after one share without a
 * batch.
 */
#include "BatchSplit.h"

#include "GoodsDocument.h"

#include "db/Db.h"
#include "docs/Rounding.h"

#include <algorithm>
#include <utility>

namespace documents {

QString OutgoingStockOrder(const db::Dialect& d)
{
    // False sorts before true, so a null YXQZ comes first and a null KCSL last within its batch.
    return QStringLiteral(" ORDER BY (YXQZ IS NOT NULL), YXQZ, ") + d.bytewise(QStringLiteral("SCPH")) +
           QStringLiteral(", (KCSL IS NULL), KCSL DESC");
}

QList<int> SplitOverBatches(GoodsDocument& doc, int row, double quantity, const QList<SplitBatch>& candidates,
                            const QString& ownBatch, const BatchSplitRules& rules,
                            const std::function<double(const BatchShare&)>& fill)
{
    RowSet& lines = doc.lines();
    QList<int> written;
    if (row < 0 || row >= lines.count() || quantity <= 0)
        return written;

    // The line as it was typed into: every further share starts as its copy.
    QList<std::pair<int, QVariant>> typedLine;
    for (int c = 0; c < lines.columns().size(); ++c) {
        const QString name = lines.columns()[c].name.toUpper();
        if (name != QLatin1String("ID") && name != QLatin1String("XH"))
            typedLine.append({c, lines.value(row, c)});
    }

    QList<int> used;
    for (int i = 0; i < candidates.size(); ++i)
        if (candidates[i].KYSL > 0)
            used.append(i);
    // The line's own batch alone when its first row covers the whole quantity.
    const auto own = std::find_if(used.cbegin(), used.cend(), [&](int i) { return candidates[i].SCPH == ownBatch; });
    // Only the batch's first usable row counts: with own rows of 4 and 6 and a quantity of 8, the
    // whole candidate list is walked in its order.
    if (own != used.cend() && candidates[*own].KYSL >= quantity)
        used = {*own};

    doc.calcEnabled = false;
    double remaining = quantity;
    int line = row;
    for (qsizetype next = 0; remaining > 0;) {
        if (!written.isEmpty()) {
            line = doc.InsertLine(line + 1);
            if (line < 0)
                break;
            for (const auto& [c, v] : typedLine)
                lines.setValue(line, c, v);
            for (const QString& field : rules.clearedOnCopies)
                if (lines.columnIndex(field) >= 0)
                    lines.setValue(line, field, QVariant());
        }
        // If fill takes each share whole, 10 over KYSL 4 and 3 gives shares of 4, 3 and a last 3
        // with batch -1.
        const bool covered = next < used.size();
        BatchShare share;
        share.line = line;
        share.quantity = remaining;
        if (covered) {
            share.batch = used[next++];
            share.quantity = std::min(candidates[share.batch].KYSL, remaining);
        }
        const double taken = fill(share);
        // fill may have turned the guard on, and the next InsertLine and copying must run with it
        // off.
        doc.calcEnabled = false;
        written.append(line);
        if (!covered)
            break;
        // Rounding drops the binary residue of the subtraction, which could otherwise stay above 0
        // and open another line.
        remaining = RoundChecked(nullptr, rules.qtyDecimals, QString(), remaining - taken);
    }
    doc.calcEnabled = true;
    return written;
}

}  // namespace documents
