#include "base/Lunar.h"

#include <array>
#include <cstdint>
#include <numeric>

namespace {

constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2100;

// The months follow the new moons and principal solar terms in Beijing time (UTC+8), as the
// national rules of the calendar reckon them (a month begins on the day of its new moon; the
// winter solstice falls in the eleventh month; of thirteen months from one eleventh month to the
// next, the first without a principal term is the leap one); the years before 1929, when Beijing's
// local time was kept, as the calendars of the time were published. Near-midnight new moons decide
// 1954, 1955, 1998, 2012, 2018, 2027 and 2030 by minutes: check any change against an ephemeris.
//
// One word per year: bit 15 is month 1 and the bits run down; set means 30 days. The leap month
// takes the bit right after its own month, which moves the later months one bit down.
constexpr std::uint16_t kMonthMasks[kLastYear - kFirstYear + 1] = {
    0x4AE0, 0xA570, 0x5268, 0xD260, 0xD950, 0x6AA8, 0x56A0, 0x9AD0, 0x4AE8, 0x4AE0,  // 1901
    0xA4D8, 0xA4D0, 0xD250, 0xD528, 0xB540, 0xD6A0, 0x96D0, 0x95B0, 0x49B8, 0x4970,  // 1911
    0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA8, 0x2B60, 0x9570, 0x4978, 0x4970, 0x64B0,  // 1921
    0xD4A0, 0xEA50, 0x6D48, 0x5AD0, 0x2B60, 0x9370, 0x92E0, 0xC968, 0xC950, 0xD4A0,  // 1931
    0xDA50, 0xB550, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, 0xB4A8, 0x6CA0,  // 1941
    0xB550, 0x55A8, 0x4DA0, 0xA5B0, 0x52B8, 0x52B0, 0xA950, 0xE950, 0x6AA0, 0xAD50,  // 1951
    0xAB50, 0x4B60, 0xA570, 0xA570, 0x5260, 0xE930, 0xD950, 0x5AA8, 0x56A0, 0x96D0,  // 1961
    0x4AE8, 0x4AD0, 0xA4D0, 0xD268, 0xD250, 0xD528, 0xB540, 0xB6A0, 0x96D0, 0x95B0,  // 1971
    0x49B0, 0xA4B8, 0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA0, 0xAB60, 0x9570, 0x4978,  // 1981
    0x4970, 0x64B0, 0x6A50, 0xEA50, 0x6B28, 0x5AC0, 0xAB60, 0x9368, 0x92E0, 0xC960,  // 1991
    0xD4A8, 0xD4A0, 0xDA50, 0x5AA8, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950,  // 2001
    0xB4A0, 0xB550, 0xAD50, 0x55A8, 0x4BA0, 0xA5B0, 0x52B8, 0x52B0, 0xA930, 0x74A8,  // 2011
    0x6AA0, 0xAD50, 0x4DA8, 0x4B60, 0xA570, 0xA4E0, 0xD260, 0xE930, 0xD530, 0x5AA0,  // 2021
    0x6B50, 0x96D0, 0x4AE8, 0x4AD0, 0xA4D0, 0xD258, 0xD250, 0xD520, 0xDAA0, 0xB5A0,  // 2031
    0x56D0, 0x4AD8, 0x49B0, 0xA4B8, 0xA4B0, 0xAA50, 0xB528, 0x6D20, 0xADA0, 0x55B0,  // 2041
    0x9370, 0x4978, 0x4970, 0x64B0, 0x6A50, 0xEA50, 0x6AA0, 0xAB60, 0xAAE0, 0x92E0,  // 2051
    0xC970, 0xC960, 0xD4A8, 0xD4A0, 0xDA50, 0x5AA8, 0x56A0, 0xA6D0, 0x52E8, 0x52D0,  // 2061
    0xA958, 0xA950, 0xB4A0, 0xB550, 0xAD50, 0x55A0, 0xA5D0, 0xA5B0, 0x52B0, 0xA938,  // 2071
    0x6930, 0x7298, 0x6AA0, 0xAD50, 0x4DA8, 0x4B60, 0xA570, 0x5270, 0xD160, 0xE930,  // 2081
    0xD520, 0xDAA0, 0x6B50, 0x56D0, 0x4AE0, 0xA4E8, 0xA2D0, 0xD150, 0xD928, 0xD520,  // 2091
};

// Two years per byte, the earlier in the high nibble: the month after which the leap month comes.
constexpr std::uint8_t kLeapMonths[(kLastYear - kFirstYear + 2) / 2] = {
    0x00, 0x50, 0x04, 0x00, 0x20, 0x60, 0x05, 0x00, 0x20, 0x70, 0x05, 0x00, 0x40, 0x02, 0x06,  // 1901
    0x00, 0x50, 0x03, 0x07, 0x00, 0x60, 0x04, 0x00, 0x20, 0x70, 0x05, 0x00, 0x30, 0x80, 0x06,  // 1931
    0x00, 0x40, 0x03, 0x07, 0x00, 0x50, 0x04, 0x08, 0x00, 0x60, 0x04, 0x0A, 0x00, 0x60, 0x05,  // 1961
    0x00, 0x30, 0x80, 0x05, 0x00, 0x40, 0x02, 0x07, 0x00, 0x50, 0x04, 0x09, 0x00, 0x60, 0x04,  // 1991
    0x00, 0x20, 0x60, 0x05, 0x00, 0x30, 0xB0, 0x06, 0x00, 0x50, 0x02, 0x07, 0x00, 0x50, 0x03,  // 2021
    0x08, 0x00, 0x60, 0x04, 0x00, 0x30, 0x70, 0x05, 0x00, 0x40, 0x80, 0x06, 0x00, 0x40, 0x03,  // 2051
    0x07, 0x00, 0x50, 0x04, 0x08, 0x00, 0x60, 0x04, 0x00, 0x20,  // 2081
};

// 1901-01-01 is the eleventh day of the eleventh month of 1900; lunar 1901 begins 49 days later.
constexpr int kDaysOf1900 = 49;

// The days of each year, summed once.
const std::array<int, kLastYear - kFirstYear + 1>& yearDays()
{
    static const auto days = [] {
        std::array<int, kLastYear - kFirstYear + 1> d{};
        for (int y = kFirstYear; y <= kLastYear; ++y)
            d[std::size_t(y - kFirstYear)] = LunarYearDays(y);
        return d;
    }();
    return days;
}

int lastDay()
{
    static const int last = kDaysOf1900 + std::accumulate(yearDays().begin(), yearDays().end(), 0) - 1;
    return last;
}

}  // namespace

int LunarLeapMonth(int year)
{
    if (year < kFirstYear || year > kLastYear)
        return 0;
    const int i = year - kFirstYear;
    const std::uint8_t b = kLeapMonths[i / 2];
    return i % 2 == 0 ? b >> 4 : b & 0x0F;
}

int LunarMonthDays(int year, int month)
{
    if (year < kFirstYear)
        return 30;
    if (year > kLastYear || month < 1 || month > 12)
        return 0;
    const std::uint16_t mask = kMonthMasks[year - kFirstYear];
    const int leap = LunarLeapMonth(year);
    const int bit = 16 - month - (leap > 0 && month > leap ? 1 : 0);
    const int days = (mask >> bit) & 1 ? 30 : 29;
    const int leapDays = month == leap ? ((mask >> (bit - 1)) & 1 ? 30 : 29) : 0;
    return days | (leapDays << 16);
}

int LunarYearDays(int year)
{
    int days = 0;
    for (int m = 1; m <= 12; ++m) {
        const int d = LunarMonthDays(year, m);
        days += (d & 0xFFFF) + (d >> 16);
    }
    return days;
}

LunarDate DaysToLunarDate(int days)
{
    if (days < 0 || days > lastDay())
        return {};
    if (days < kDaysOf1900)
        return days < 19 ? LunarDate{1900, 11, days + 11} : LunarDate{1900, 12, days - 18};
    int k = days - kDaysOf1900;
    int year = kFirstYear;
    while (yearDays()[std::size_t(year - kFirstYear)] <= k)
        k -= yearDays()[std::size_t(year++ - kFirstYear)];
    const int leap = LunarLeapMonth(year);
    int month = 1;
    for (;; ++month) {
        const int d = LunarMonthDays(year, month);
        if ((d & 0xFFFF) > k)
            break;
        k -= d & 0xFFFF;
        if (month == leap) {
            if ((d >> 16) > k)
                break;  // in the leap month, which keeps the month's number
            k -= d >> 16;
        }
    }
    return {year, month, k + 1};
}

int WholeDaysBetween(const QDateTime& from, const QDateTime& to)
{
    return int(from.msecsTo(to) / (24LL * 60 * 60 * 1000));
}

QString LunarDateText(const QDate& date)
{
    const qint64 days = QDate(kFirstYear, 1, 1).daysTo(date);  // 0 for an invalid date
    if (!date.isValid() || days < 0 || days > lastDay())
        return {};
    const LunarDate d = DaysToLunarDate(int(days));
    return QStringLiteral("%1%2%3")
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'));
}
