// The Chinese lunar calendar for the lunar years 1901 to 2100, from two tables of the month lengths
// and leap months. A lunar date is written "yyyymmdd"; a day of a leap month carries
// the number of the month it follows, so the text does not tell the two apart. Days before
// 1901-02-19 (the first day of lunar 1901) fall in the eleventh and twelfth months of 1900.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

struct LunarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool isValid() const { return year > 0; }
};

// The lunar date of a solar date as "yyyymmdd"; empty before 1901-01-01, after the last day of
// lunar 2100 (2101-01-28) and for an invalid date.
QString LunarDateText(const QDate& date);
// The month after which the year's leap month comes, 0 for none (and for years outside the table).
int LunarLeapMonth(int year);
// Low 16 bits: the days of the month (29 or 30); high 16 bits: the days of the leap month that
// follows it, 0 when none does. Years before 1901 give 30; months outside 1..12 and years after
// 2100 give 0.
int LunarMonthDays(int year, int month);
// The days of the lunar year, leap month included.
int LunarYearDays(int year);
// The lunar date of the day that many days after 1901-01-01; invalid outside the table.
LunarDate DaysToLunarDate(int days);
// Whole days from one date to a later one; of date-times the difference truncated.
inline int WholeDaysBetween(const QDate& from, const QDate& to) { return int(from.daysTo(to)); }
int WholeDaysBetween(const QDateTime& from, const QDateTime& to);
