// The price correction's line rule and totals, without a window. A line names one stock batch,
// its quantity SL, its old cost YJ and its new price XJ; its difference DJ and amount JE follow:
//   DJ = YJ − XJ (positive when the price falls), exact at the cents;
//   JE = SL × DJ, rounded by the one rule of stored amounts (out of range: 0, after its message).
// A typed DJ recomputes JE only; a typed JE stands until SL, YJ, XJ or DJ changes again. The
// header keeps ZSL and ZJE, the lines' exact sums, and while unapproved the amounts to settle
// (YJS = ZJE, WJS = YJS − XJS, EJS = XJS). Nothing follows while the document's recalculation
// guard is off (a routine writing several fields of a line): it recomputes once it is done.
#pragma once

#include "GoodsDocument.h"

class QWidget;

namespace purchasing {

// The rule after a change of the line's field (upper case): YJ or XJ sets DJ and JE, SL or DJ
// sets JE, JE stands; then the totals. Other fields change nothing here.
void PriceCorrectionLineChanged(GoodsDocument& document, int row, const QString& field, QWidget* owner);

// ZSL and ZJE from the lines (each written only when it changes), then the amounts to settle
// unless the document is approved.
void CalcPriceCorrectionTotals(GoodsDocument& document, QWidget* owner);

// Both as the kind's line calculation and totals.
void UsePriceCorrectionLines(DocKind& kind);

}  // namespace purchasing
