// The totals callback of the checkout payment dialog as it travels among a picker request's
// arguments ("OnTotals"): the callers outside the settlement library (the till's customer display)
// put it there and the dialog takes it out, so both must name the one metatype.
#pragma once

#include <QMetaType>
#include <functional>

// (kind, value): the checkout's kind 3 is the total received.
using CheckoutTotalsCallback = std::function<void(int kind, double value)>;

Q_DECLARE_METATYPE(CheckoutTotalsCallback)
