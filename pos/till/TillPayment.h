// The till's payment and customer display: what the window's payment (TTillSaleFrame::TakePayment,
// TillPayment.cpp) works out from the sale without a window.
#pragma once

class RowSet;

namespace till {

// The amount of the lines that allow no discount (DZ not starting with "T", any case): JE summed,
// by the rule the till's totals keep.
double NonDiscountAmount(const RowSet& lines);

}  // namespace till
