// The one rounding rule of stored amounts, and sums that never drift. The rule is the one the
// stored documents were rounded with (RoundChecked's): halves away from zero, on the binary value
// as it is divided in extended precision by the double nearest 10^-scale, so 0.125 and 2.675 go
// down to 0.12 and 2.67. Every number written to a numeric column is rounded by it to the
// column's scale first, so neither store rounds anything (both would round 0.125 up).
// A FixedSum adds amounts as whole units of the last place: the exact decimal sum, in any order.
#pragma once

#include <QtGlobal>

// The catalogue's places of amounts (numeric(12,2)): line amounts, totals, balances, settlement.
constexpr int kAmountScale = 2;

// The rule with RoundChecked's very result: 'decimals' places (-1: cut to the integer part;
// other negative counts, 0, infinities and NaN: unchanged). Its double is the one the stored
// documents were computed with, which may lie a bit off the nearest double of the decimal.
double RoundHalf(int decimals, double value);

// The same decimal as RoundHalf, given as the double nearest it: what a store holds and reads
// back, so a value already at the scale comes back unchanged. Never -0; scales below 0 and
// values too large for the scale to matter are returned as they are.
double RoundToScale(int scale, double value);

// A sum at a fixed number of places, kept as an integer count of 10^-scale: exact, whatever the
// order. Each value added is taken as RoundToScale makes it (one at the scale adds as it is).
// A value or a sum beyond the 64-bit count (some 10^14 at four places), or no finite number,
// turns it into a plain sum of the values as given, as doubles would have added them.
class FixedSum {
public:
    static constexpr int kMaxScale = 18;  // 10^18 units still fit 64 bits

    // Throws std::invalid_argument for a scale outside 0..kMaxScale.
    explicit FixedSum(int scale);

    FixedSum& add(double value);
    FixedSum& subtract(double value) { return add(-value); }
    FixedSum& operator+=(double value) { return add(value); }
    FixedSum& operator-=(double value) { return add(-value); }
    // A count of units already at this scale (a server's exact sum).
    FixedSum& addUnits(qint64 units);

    int scale() const { return scale_; }
    bool exact() const { return exact_; }
    // The sum as the double nearest it (never -0).
    double value() const;

private:
    void leaveExact();

    int scale_;
    qint64 units_ = 0;
    bool exact_ = true;
    long double inexact_ = 0;  // the sum in units once it is no longer exact
};
