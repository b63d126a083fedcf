// The discounts of the note, the return and the order without a window: the document discount
// (ZDZK) spread onto the lines, and which lines take a typed discount or a step of the button.
#pragma once

#include <QString>

class GoodsDocument;
class QWidget;
class RowSet;
struct LineSettings;

namespace sales {

// ZK := discount on every line whose DZ is exactly "T", then every line recomputed from its
// discount ("ZK_XS"), with the guard off; false (nothing touched) when there are no lines. The
// caller runs the totals once.
bool SpreadDocumentDiscount(GoodsDocument& doc, double discount, QWidget* owner);
// The same over lines held by a window of its own (the caller clears its guard).
bool SpreadDiscountOverLines(RowSet& lines, double discount, const LineSettings& settings, QWidget* owner);
// A typed discount needs DZ "T"; the up/down button refuses only DZ "F" (an empty DZ steps).
bool DiscountTypable(const QString& dz);
bool DiscountSteppable(const QString& dz);
// The prompt's text as the document discount: a number rounded to cents, anything else 100.
double DocumentDiscountFromText(const QString& typed, QWidget* owner);

}  // namespace sales
