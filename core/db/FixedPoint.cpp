#include "db/FixedPoint.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

// The stored documents were rounded with the x87's 64-bit mantissa; another long double would
// round binary halves differently.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the rounding rule needs the 80-bit extended long double of x86-64");

namespace {

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactPowers = 22;  // 10^0 .. 10^22 are exact doubles

// The double nearest 10^-decimals: one division of an exact power gives it.
double decimalStep(int decimals)
{
    if (decimals <= kExactPowers)
        return 1.0 / kPowers[decimals];
    return std::strtod(("1e-" + std::to_string(decimals)).c_str(), nullptr);
}

// |value| rounded by the rule, as a whole number of steps (an integer in long double).
long double stepsOf(int decimals, double value)
{
    const long double m = decimalStep(decimals);
    return std::trunc(std::fabs(static_cast<long double>(value)) / m + 0.5L);
}

// Beyond 2^53 units a double has no digit left below the scale to round.
constexpr long double kExactUnits = 9007199254740992.0L;
// The largest count a FixedSum takes from one value, below the 64-bit limit.
constexpr long double kMostUnits = 4611686018427387904.0L;  // 2^62

// |value| in steps of 10^-decimals when a double product already settles it: below 2^48 the
// product lies within 1/8 of the extended quotient stepsOf takes, so a product within 1/4 of a
// whole number rounds to that number there too. Most stored amounts are such; the rest (halves,
// huge or odd values) return -1 and take the exact path.
double nearSteps(int decimals, double value)
{
    const double d = std::fabs(value) * kPowers[decimals];
    if (!(d < 281474976710656.0))  // 2^48; also NaN
        return -1;
    const double r = std::round(d);
    return std::fabs(d - r) < 0.25 ? r : -1;
}

}  // namespace

double RoundHalf(int decimals, double value)
{
    if (decimals == -1)
        return std::trunc(value) + 0.0;  // + 0.0: no negative zero
    if (decimals < 0 || value == 0 || !std::isfinite(value))
        return value;
    const long double m = decimalStep(decimals);
    const double rounded = static_cast<double>(stepsOf(decimals, value) * m);
    if (rounded == 0)
        return 0.0;
    return value < 0 ? -rounded : rounded;
}

double RoundToScale(int scale, double value)
{
    if (value == 0)
        return 0.0;
    if (scale < 0 || !std::isfinite(value))
        return value;
    if (scale > kExactPowers)
        return RoundHalf(scale, value);
    if (const double near = nearSteps(scale, value); near >= 0) {
        const double rounded = near / kPowers[scale];
        if (rounded == 0)
            return 0.0;
        return value < 0 ? -rounded : rounded;
    }
    const long double steps = stepsOf(scale, value);
    if (steps >= kExactUnits)
        return value;
    // A whole number below 2^53 over an exact power: one correctly rounded division.
    const double rounded = static_cast<double>(steps) / kPowers[scale];
    if (rounded == 0)
        return 0.0;
    return value < 0 ? -rounded : rounded;
}

FixedSum::FixedSum(int scale) : scale_(scale)
{
    if (scale < 0 || scale > kMaxScale)
        throw std::invalid_argument("FixedSum: a scale of 0 to 18 places");
}

void FixedSum::leaveExact()
{
    exact_ = false;
    inexact_ = static_cast<long double>(units_);
}

FixedSum& FixedSum::add(double value)
{
    if (exact_) {
        if (const double near = nearSteps(scale_, value); near >= 0) {
            const auto units = static_cast<qint64>(near);
            return addUnits(value < 0 ? -units : units);
        }
        const long double steps = std::isfinite(value) ? stepsOf(scale_, value) : kMostUnits;
        if (steps < kMostUnits) {
            const qint64 units = static_cast<qint64>(steps);
            return addUnits(value < 0 ? -units : units);
        }
        leaveExact();
    }
    inexact_ += static_cast<long double>(value) * kPowers[scale_];
    return *this;
}

FixedSum& FixedSum::addUnits(qint64 units)
{
    qint64 sum = 0;
    if (exact_ && !__builtin_add_overflow(units_, units, &sum)) {
        units_ = sum;
        return *this;
    }
    if (exact_)
        leaveExact();
    inexact_ += static_cast<long double>(units);
    return *this;
}

double FixedSum::value() const
{
    const double sum = exact_ ? static_cast<double>(units_) / kPowers[scale_]
                              : static_cast<double>(inexact_ / kPowers[scale_]);
    return sum == 0 ? 0.0 : sum;
}
