// How a sales line follows an edit of one of its fields, kind by kind: the delivery note and the
// return price their quantity per dose (XS times the header's doses FS is SL), the order has its
// undelivered quantity, the replenishment request only a price and an amount. The document's
// guard (calcEnabled) stops the recalculation while a routine fills many fields at once.
#pragma once

#include <QString>

class GoodsDocument;
class QWidget;

namespace sales {

// The kinds' line recalculation (DocKind::lineCalculation): the calculators of the field, the
// packages, then the totals, each as the kind's table of fields says.
void SalesLineCalculation(GoodsDocument& doc, int row, const QString& field, QWidget* owner);
// The document's doses (FS, at least 1).
double DocumentDoses(const GoodsDocument& doc);
// A new doses count for every line: SL, JE, SE and HJ written afresh with the guard off; the
// caller runs the totals once.
void RecalculateDoses(GoodsDocument& doc, double doses, QWidget* owner);
// The caption of the quantity column for the doses: "数量", or "数量", a line break and
// "(n付)".
QString QuantityCaption(double doses);

}  // namespace sales
