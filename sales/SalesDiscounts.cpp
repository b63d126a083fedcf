/*
 * Writes a document discount into ZK and recomputes the lines, leaving the totals to run once in
 * the caller. The document form wraps the row-set form with the calculation guard, and
 * DiscountTypable decides in the spread, as in a cell entry, which lines take the value.
 */
#include "SalesDiscounts.h"

#include "GoodsDocument.h"

#include "db/RowSet.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"

namespace sales {

bool SpreadDocumentDiscount(GoodsDocument& doc, double discount, QWidget* owner)
{
    // Keeps the value found rather than assuming true, so a caller that had already cleared the
    // guard finds it still cleared.
    const bool guard = doc.calcEnabled;
    doc.calcEnabled = false;
    const bool spread = SpreadDiscountOverLines(doc.lines(), discount, doc.context().lineSettings, owner);
    doc.calcEnabled = guard;
    return spread;
}

bool SpreadDiscountOverLines(RowSet& lines, double discount, const LineSettings& settings, QWidget* owner)
{
    if (lines.count() == 0)
        return false;
    for (int r = 0; r < lines.count(); ++r) {
        if (DiscountTypable(lines.value(r, QStringLiteral("DZ")).toString().trimmed()))
            lines.setValue(r, QStringLiteral("ZK"), discount);
        RowSetLineFields fields(lines, r);
        CalcPurchaseLine(owner, QStringLiteral("ZK_XS"), fields, 0, 0, 0, settings);
    }
    return true;
}

bool DiscountTypable(const QString& dz) { return dz == QLatin1String("T"); }

bool DiscountSteppable(const QString& dz) { return dz != QLatin1String("F"); }

double DocumentDiscountFromText(const QString& typed, QWidget* owner)
{
    bool ok = false;
    const double value = typed.trimmed().toDouble(&ok);
    return ok ? RoundAmountChecked(owner, QStringLiteral("整单折扣"), value) : 100;
}

}  // namespace sales
