#include "base/Lunar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QMap>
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
const QDate kLast(2051, 2, 10);  // the last day of lunar 2050

}  // namespace

// Every day of the range against ICU, and the month lengths and leap months of the tables against
// the days ICU puts in each month.
TEST(Lunar, EveryDayAndEveryMonthAgreeWithIcu)
{
    IcuChinese icu;
    ASSERT_TRUE(icu.ok());
    ASSERT_EQ(icu.at(kLast.addDays(1)).year, 2051);
    QMap<int, QMap<int, int>> days;  // lunar year -> month * 2 (+1 for the leap month) -> days
    int wrong = 0;
    for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
        const IcuChinese::Day l = icu.at(d);
        ++days[l.year][l.month * 2 + (l.leap ? 1 : 0)];
        const QString expected = QStringLiteral("%1%2%3")
                                     .arg(l.year, 4, 10, QLatin1Char('0'))
                                     .arg(l.month, 2, 10, QLatin1Char('0'))
                                     .arg(l.day, 2, 10, QLatin1Char('0'));
        const QString text = LunarDateText(d);
        if (text != expected && ++wrong <= 10)
            ADD_FAILURE() << d.toString(Qt::ISODate).toStdString() << ": " << text.toStdString() << ", ICU "
                          << expected.toStdString();
        const LunarDate ld = DaysToLunarDate(WholeDaysBetween(kFirst, d));
        if ((ld.year != l.year || ld.month != l.month || ld.day != l.day) && ++wrong <= 10)
            ADD_FAILURE() << d.toString(Qt::ISODate).toStdString() << ": by day number";
    }
    EXPECT_EQ(wrong, 0);

    for (int y = 1901; y <= 2050; ++y) {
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
        {{2023, 4, 20}, "20230301"},  {{2051, 2, 10}, "20501229"},  {{2051, 2, 11}, ""},
        {{1900, 12, 31}, ""},         {{1, 1, 1}, ""},              {{9999, 12, 31}, ""},
        {QDate(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LunarDateText(c.date), QString::fromLatin1(c.text)) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(DaysToLunarDate(-1).isValid());
    EXPECT_FALSE(DaysToLunarDate(int(kFirst.daysTo(kLast)) + 1).isValid());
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
