#include "base/Lunar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace {

// ICU's Chinese calendar, read at noon in Beijing time so that a day is never taken for its
// neighbour.
class IcuChinese {
public:
    IcuChinese()
    {
        UErrorCode status = U_ZERO_ERROR;
        chinese_.reset(icu::Calendar::createInstance(icu::TimeZone::createTimeZone("Asia/Shanghai"),
                                                     icu::Locale("zh_CN@calendar=chinese"), status));
        ok_ = U_SUCCESS(status);
    }
    bool ok() const { return ok_; }

    struct Day {
        int year, month, day;
        bool leap;
    };
    Day at(const QDate& date)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Noon at UTC+8 is 04:00 UTC.
        const double noon = double(QDate(1970, 1, 1).daysTo(date)) * 86400000.0 + 4 * 3600000.0;
        chinese_->setTime(noon, status);
        // ICU counts years from 2637 BC.
        Day d{chinese_->get(UCAL_EXTENDED_YEAR, status) - 2637, chinese_->get(UCAL_MONTH, status) + 1,
              chinese_->get(UCAL_DATE, status), chinese_->get(UCAL_IS_LEAP_MONTH, status) != 0};
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        return d;
    }

private:
    std::unique_ptr<icu::Calendar> chinese_;
    bool ok_ = false;
};

const QDate kFirst(1901, 1, 1);
const QDate kLast(2101, 1, 28);  // the last day of lunar 2100

}  // namespace

// Every day of the range against ICU, and the month lengths and leap months of the tables against
// the days ICU puts in each month, except for the months that ICU's approximate moon and sun
// place a day off: each begins at a new moon, or lacks a principal term, within a quarter of an
// hour of midnight in Beijing, where the tables follow the ephemeris and the published calendars
// (NewYearsAndLeapMonths and DaysAtNearMidnightNewMoonsAndLeapMonths check those days).
TEST(Lunar, EveryDayAndEveryMonthAgreeWithIcu)
{
    IcuChinese icu;
    ASSERT_TRUE(icu.ok());
    ASSERT_EQ(icu.at(kLast.addDays(1)).year, 2101);
    const struct {
        QDate first;
        int days;
    } icuOff[] = {
        {{1917, 3, 23}, 29}, {{1922, 6, 25}, 29}, {{1954, 2, 3}, 30},  {{1955, 2, 22}, 30},
        {{1987, 7, 26}, 29}, {{1999, 1, 17}, 30}, {{2012, 8, 17}, 30}, {{2018, 11, 7}, 30},
        {{2027, 2, 6}, 30},  {{2030, 2, 2}, 30},  {{2057, 9, 28}, 30}, {{2070, 3, 12}, 30},
    };
    const auto off = [&icuOff](const QDate& d) {
        for (const auto& o : icuOff)
            if (d >= o.first && d < o.first.addDays(o.days))
                return true;
        return false;
    };
    QSet<int> offYears;  // lunar years whose months ICU counts otherwise
    for (const auto& o : icuOff)
        for (const QDate& d : {o.first.addDays(-1), o.first.addDays(o.days)}) {
            offYears << DaysToLunarDate(WholeDaysBetween(kFirst, d)).year;
            offYears << icu.at(d).year;
        }
    QMap<int, QMap<int, int>> days;  // lunar year -> month * 2 (+1 for the leap month) -> days
    int wrong = 0, differ = 0;
    for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
        const IcuChinese::Day l = icu.at(d);
        ++days[l.year][l.month * 2 + (l.leap ? 1 : 0)];
        const QString expected = QStringLiteral("%1%2%3")
                                     .arg(l.year, 4, 10, QLatin1Char('0'))
                                     .arg(l.month, 2, 10, QLatin1Char('0'))
                                     .arg(l.day, 2, 10, QLatin1Char('0'));
        const QString text = LunarDateText(d);
        const LunarDate ld = DaysToLunarDate(WholeDaysBetween(kFirst, d));
        EXPECT_EQ(QStringLiteral("%1%2%3")
                      .arg(ld.year, 4, 10, QLatin1Char('0'))
                      .arg(ld.month, 2, 10, QLatin1Char('0'))
                      .arg(ld.day, 2, 10, QLatin1Char('0')),
                  text)
            << "by day number";
        if (off(d)) {
            differ += text != expected;
            continue;
        }
        if (text != expected && ++wrong <= 10)
            ADD_FAILURE() << d.toString(Qt::ISODate).toStdString() << ": " << text.toStdString() << ", ICU "
                          << expected.toStdString();
    }
    EXPECT_EQ(wrong, 0);
    // ICU has each of those months otherwise, day by day.
    EXPECT_EQ(differ, 357);

    for (int y = 1901; y <= 2100; ++y) {
        if (offYears.contains(y))
            continue;
        SCOPED_TRACE(y);
        int leap = 0;
        for (auto it = days[y].cbegin(); it != days[y].cend(); ++it)
            if (it.key() % 2)
                leap = it.key() / 2;
        EXPECT_EQ(LunarLeapMonth(y), leap);
        int total = 0;
        for (int m = 1; m <= 12; ++m) {
            SCOPED_TRACE(m);
            const int both = LunarMonthDays(y, m);
            EXPECT_EQ(both & 0xFFFF, days[y].value(m * 2));
            EXPECT_EQ(both >> 16, m == leap ? days[y].value(m * 2 + 1) : 0);
            total += days[y].value(m * 2) + days[y].value(m * 2 + 1);
        }
        EXPECT_EQ(LunarYearDays(y), total);
    }
}

// The first days of the eleventh month of 1900 and of 1901, a month and its leap month, and the
// ends of the range.
TEST(Lunar, DateTexts)
{
    const struct {
        QDate date;
        const char* text;
    } cases[] = {
        {{1901, 1, 1}, "19001111"},   {{1901, 1, 19}, "19001129"},  {{1901, 1, 20}, "19001201"},
        {{1901, 2, 18}, "19001230"},  {{1901, 2, 19}, "19010101"},  {{2023, 2, 20}, "20230201"},
        {{2023, 3, 21}, "20230230"},  {{2023, 3, 22}, "20230201"},  {{2023, 4, 19}, "20230229"},
        {{2023, 4, 20}, "20230301"},  {{2051, 2, 10}, "20501229"},  {{2051, 2, 11}, "20510101"},
        {{2101, 1, 28}, "21001229"},  {{2101, 1, 29}, ""},
        {{1900, 12, 31}, ""},         {{1, 1, 1}, ""},              {{9999, 12, 31}, ""},
        {QDate(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LunarDateText(c.date), QString::fromLatin1(c.text)) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(DaysToLunarDate(-1).isValid());
    EXPECT_FALSE(DaysToLunarDate(int(kFirst.daysTo(kLast)) + 1).isValid());
}

// The first day of every lunar year 1901-2100 and of its leap month, as reckoned from an ephemeris's
// new moons and principal terms in Beijing time and checked against published calendars.
TEST(Lunar, NewYearsAndLeapMonths)
{
    const struct {
        int year, newYear, leap, leapStart;  // days as mmdd of the year's own solar year
    } years[] = {
    {1901, 219, 0, 0}, {1902, 208, 0, 0}, {1903, 129, 5, 625}, {1904, 216, 0, 0}, {1905, 204, 0, 0},
    {1906, 125, 4, 523}, {1907, 213, 0, 0}, {1908, 202, 0, 0}, {1909, 122, 2, 322}, {1910, 210, 0, 0},
    {1911, 130, 6, 726}, {1912, 218, 0, 0}, {1913, 206, 0, 0}, {1914, 126, 5, 623}, {1915, 214, 0, 0},
    {1916, 203, 0, 0}, {1917, 123, 2, 323}, {1918, 211, 0, 0}, {1919, 201, 7, 825}, {1920, 220, 0, 0},
    {1921, 208, 0, 0}, {1922, 128, 5, 625}, {1923, 216, 0, 0}, {1924, 205, 0, 0}, {1925, 124, 4, 522},
    {1926, 213, 0, 0}, {1927, 202, 0, 0}, {1928, 123, 2, 322}, {1929, 210, 0, 0}, {1930, 130, 6, 726},
    {1931, 217, 0, 0}, {1932, 206, 0, 0}, {1933, 126, 5, 623}, {1934, 214, 0, 0}, {1935, 204, 0, 0},
    {1936, 124, 3, 421}, {1937, 211, 0, 0}, {1938, 131, 7, 825}, {1939, 219, 0, 0}, {1940, 208, 0, 0},
    {1941, 127, 6, 724}, {1942, 215, 0, 0}, {1943, 205, 0, 0}, {1944, 125, 4, 522}, {1945, 213, 0, 0},
    {1946, 202, 0, 0}, {1947, 122, 2, 323}, {1948, 210, 0, 0}, {1949, 129, 7, 824}, {1950, 217, 0, 0},
    {1951, 206, 0, 0}, {1952, 127, 5, 622}, {1953, 214, 0, 0}, {1954, 203, 0, 0}, {1955, 124, 3, 422},
    {1956, 212, 0, 0}, {1957, 131, 8, 924}, {1958, 218, 0, 0}, {1959, 208, 0, 0}, {1960, 128, 6, 724},
    {1961, 215, 0, 0}, {1962, 205, 0, 0}, {1963, 125, 4, 523}, {1964, 213, 0, 0}, {1965, 202, 0, 0},
    {1966, 121, 3, 421}, {1967, 209, 0, 0}, {1968, 130, 7, 824}, {1969, 217, 0, 0}, {1970, 206, 0, 0},
    {1971, 127, 5, 623}, {1972, 215, 0, 0}, {1973, 203, 0, 0}, {1974, 123, 4, 522}, {1975, 211, 0, 0},
    {1976, 131, 8, 924}, {1977, 218, 0, 0}, {1978, 207, 0, 0}, {1979, 128, 6, 724}, {1980, 216, 0, 0},
    {1981, 205, 0, 0}, {1982, 125, 4, 523}, {1983, 213, 0, 0}, {1984, 202, 10, 1123}, {1985, 220, 0, 0},
    {1986, 209, 0, 0}, {1987, 129, 6, 726}, {1988, 217, 0, 0}, {1989, 206, 0, 0}, {1990, 127, 5, 623},
    {1991, 215, 0, 0}, {1992, 204, 0, 0}, {1993, 123, 3, 422}, {1994, 210, 0, 0}, {1995, 131, 8, 925},
    {1996, 219, 0, 0}, {1997, 207, 0, 0}, {1998, 128, 5, 624}, {1999, 216, 0, 0}, {2000, 205, 0, 0},
    {2001, 124, 4, 523}, {2002, 212, 0, 0}, {2003, 201, 0, 0}, {2004, 122, 2, 321}, {2005, 209, 0, 0},
    {2006, 129, 7, 824}, {2007, 218, 0, 0}, {2008, 207, 0, 0}, {2009, 126, 5, 623}, {2010, 214, 0, 0},
    {2011, 203, 0, 0}, {2012, 123, 4, 521}, {2013, 210, 0, 0}, {2014, 131, 9, 1024}, {2015, 219, 0, 0},
    {2016, 208, 0, 0}, {2017, 128, 6, 723}, {2018, 216, 0, 0}, {2019, 205, 0, 0}, {2020, 125, 4, 523},
    {2021, 212, 0, 0}, {2022, 201, 0, 0}, {2023, 122, 2, 322}, {2024, 210, 0, 0}, {2025, 129, 6, 725},
    {2026, 217, 0, 0}, {2027, 206, 0, 0}, {2028, 126, 5, 623}, {2029, 213, 0, 0}, {2030, 203, 0, 0},
    {2031, 123, 3, 422}, {2032, 211, 0, 0}, {2033, 131, 11, 1222}, {2034, 219, 0, 0}, {2035, 208, 0, 0},
    {2036, 128, 6, 723}, {2037, 215, 0, 0}, {2038, 204, 0, 0}, {2039, 124, 5, 622}, {2040, 212, 0, 0},
    {2041, 201, 0, 0}, {2042, 122, 2, 322}, {2043, 210, 0, 0}, {2044, 130, 7, 823}, {2045, 217, 0, 0},
    {2046, 206, 0, 0}, {2047, 126, 5, 623}, {2048, 214, 0, 0}, {2049, 202, 0, 0}, {2050, 123, 3, 421},
    {2051, 211, 0, 0}, {2052, 201, 8, 923}, {2053, 219, 0, 0}, {2054, 208, 0, 0}, {2055, 128, 6, 724},
    {2056, 215, 0, 0}, {2057, 204, 0, 0}, {2058, 124, 4, 522}, {2059, 212, 0, 0}, {2060, 202, 0, 0},
    {2061, 121, 3, 420}, {2062, 209, 0, 0}, {2063, 129, 7, 824}, {2064, 217, 0, 0}, {2065, 205, 0, 0},
    {2066, 126, 5, 623}, {2067, 214, 0, 0}, {2068, 203, 0, 0}, {2069, 123, 4, 521}, {2070, 211, 0, 0},
    {2071, 131, 8, 924}, {2072, 219, 0, 0}, {2073, 207, 0, 0}, {2074, 127, 6, 724}, {2075, 215, 0, 0},
    {2076, 205, 0, 0}, {2077, 124, 4, 522}, {2078, 212, 0, 0}, {2079, 202, 0, 0}, {2080, 122, 3, 420},
    {2081, 209, 0, 0}, {2082, 129, 7, 824}, {2083, 217, 0, 0}, {2084, 206, 0, 0}, {2085, 126, 5, 622},
    {2086, 214, 0, 0}, {2087, 203, 0, 0}, {2088, 124, 4, 521}, {2089, 210, 0, 0}, {2090, 130, 8, 924},
    {2091, 218, 0, 0}, {2092, 207, 0, 0}, {2093, 127, 6, 723}, {2094, 215, 0, 0}, {2095, 205, 0, 0},
    {2096, 125, 4, 522}, {2097, 212, 0, 0}, {2098, 201, 0, 0}, {2099, 121, 2, 322}, {2100, 209, 0, 0},
    };
    int year = 1901;
    for (const auto& y : years) {
        SCOPED_TRACE(y.year);
        ASSERT_EQ(y.year, year++);
        const QDate first(y.year, y.newYear / 100, y.newYear % 100);
        EXPECT_EQ(LunarDateText(first), QString::number(y.year) + QStringLiteral("0101"));
        const QString eve = LunarDateText(first.addDays(-1));
        EXPECT_TRUE(eve.startsWith(QString::number(y.year - 1) + QStringLiteral("12"))) << eve.toStdString();
        EXPECT_EQ(LunarLeapMonth(y.year), y.leap);
        if (!y.leap)
            continue;
        // A leap month carries the number of the month before it, which ends the day before.
        const QDate leapFirst(y.year, y.leapStart / 100, y.leapStart % 100);
        const QString month = QString::number(y.year) + QStringLiteral("%1").arg(y.leap, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(LunarDateText(leapFirst), month + QStringLiteral("01"));
        const QString before = LunarDateText(leapFirst.addDays(-1));
        EXPECT_TRUE(before == month + QStringLiteral("29") || before == month + QStringLiteral("30")) << before.toStdString();
    }
    EXPECT_EQ(year, 2101);
}

// Days that a table of the calendar got wrong: new moons minutes from midnight and leap months
// numbered as the month after them.
TEST(Lunar, DaysAtNearMidnightNewMoonsAndLeapMonths)
{
    const struct {
        QDate date;
        const char* text;
    } cases[] = {
        {{1917, 3, 22}, "19170229"}, {{1917, 3, 23}, "19170201"}, {{1922, 6, 25}, "19220501"},
        {{1954, 2, 2}, "19531229"},  {{1954, 2, 3}, "19540101"},
        {{1955, 2, 22}, "19550201"}, {{1987, 7, 26}, "19870601"}, {{1999, 1, 16}, "19981129"},
        {{1999, 1, 17}, "19981201"}, {{2012, 8, 17}, "20120701"}, {{2018, 11, 7}, "20180930"},
        {{2018, 11, 8}, "20181001"}, {{2027, 2, 5}, "20261229"},  {{2027, 2, 6}, "20270101"},
        {{2030, 2, 2}, "20291230"},  {{2030, 2, 3}, "20300101"},  {{2033, 12, 22}, "20331101"},
        {{2057, 9, 28}, "20570901"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LunarDateText(c.date), QString::fromLatin1(c.text)) << c.date.toString(Qt::ISODate).toStdString();
}

// Whole days: dates by the calendar, date-times with the part of a day dropped.
TEST(Lunar, WholeDaysBetweenDropsThePartOfADay)
{
    EXPECT_EQ(WholeDaysBetween(QDate(2024, 5, 1), QDate(2024, 5, 7)), 6);
    EXPECT_EQ(WholeDaysBetween(QDate(2024, 2, 28), QDate(2024, 3, 1)), 2);
    const struct {
        QDateTime from, to;
        int days;
    } cases[] = {
        {QDateTime(QDate(2024, 5, 1), QTime(10, 0)), QDateTime(QDate(2024, 5, 7), QTime(0, 0)), 5},
        {QDateTime(QDate(2024, 5, 1), QTime(10, 0)), QDateTime(QDate(2024, 5, 7), QTime(10, 0)), 6},
        {QDateTime(QDate(2024, 5, 7), QTime(0, 0)), QDateTime(QDate(2024, 5, 7), QTime(23, 59, 59)), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeDaysBetween(c.from, c.to), c.days) << c.from.toString(Qt::ISODate).toStdString();
}
