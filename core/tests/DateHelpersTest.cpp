/*
 * Checks how a named preset becomes a pair of dates, how dates turn into text and back, and how a
 * date box takes keystrokes. Most tests walk a table of cases and put the failing input in the
 * message, so a new rule usually means a new row. The session date is passed in as an argument,
 * which keeps the expected ranges fixed whatever day the tests run. The widget tests need a
 * running QApplication, and the typing test also needs a platform that can activate a window.
 */
#include "base/DateHelpers.h"
#include "db/DateTimeUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace DateHelpers;

TEST(DatePresets, RangesFromTheSessionDate)
{
    struct Case { QDate session; const char* preset; QDate from, to; };
    // Both ends are inclusive. 本周, 本月 and 今年 stop at the session date, while 上旬, 中旬 and 下旬 give
    // their whole part of the month even if it lies ahead: session 5 February 2024 with 下旬 gives
    // 21 to 29 February. 近一个月 goes back thirty days, not a calendar month: from 3 March 2024 that
    // is 2 February, where a month back would be 3 February.
    const std::vector<Case> cases = {
        {{2024, 5, 15}, "今天", {2024, 5, 15}, {2024, 5, 15}},
        {{2024, 3, 1}, "昨天", {2024, 2, 29}, {2024, 2, 29}},
        {{2024, 1, 2}, "前天", {2023, 12, 31}, {2023, 12, 31}},
        {{2024, 5, 19}, "本周", {2024, 5, 13}, {2024, 5, 19}},  // a Sunday: Monday six days before
        {{2024, 5, 13}, "本周", {2024, 5, 13}, {2024, 5, 13}},  // a Monday: today alone
        {{2024, 5, 15}, "上周", {2024, 5, 6}, {2024, 5, 12}},
        {{2024, 1, 3}, "上周", {2023, 12, 25}, {2023, 12, 31}},
        {{2024, 5, 15}, "本月", {2024, 5, 1}, {2024, 5, 15}},
        {{2024, 3, 31}, "上月", {2024, 2, 1}, {2024, 2, 29}},
        {{2024, 1, 15}, "上月", {2023, 12, 1}, {2023, 12, 31}},
        {{2024, 5, 15}, "上旬", {2024, 5, 1}, {2024, 5, 10}},
        {{2024, 5, 15}, "中旬", {2024, 5, 11}, {2024, 5, 20}},
        {{2024, 2, 5}, "下旬", {2024, 2, 21}, {2024, 2, 29}},
        {{2024, 12, 5}, "下旬", {2024, 12, 21}, {2024, 12, 31}},
        {{2024, 3, 3}, "近七天", {2024, 2, 25}, {2024, 3, 3}},
        {{2024, 3, 3}, "近一个月", {2024, 2, 2}, {2024, 3, 3}},
        {{2024, 5, 15}, "今年", {2024, 1, 1}, {2024, 5, 15}},
        {{2024, 1, 1}, "去年", {2023, 1, 1}, {2023, 12, 31}},
    };
    for (const Case& c : cases) {
        QDate from, to;
        // A refused preset ends the test here, since from and to would then hold nothing worth
        // comparing.
        ASSERT_TRUE(PresetRange(QString::fromUtf8(c.preset), c.session, from, to)) << c.preset;
        EXPECT_EQ(from, c.from) << c.preset << " " << c.session.toString().toStdString();
        EXPECT_EQ(to, c.to) << c.preset << " " << c.session.toString().toStdString();
    }
}

TEST(DatePresets, ComboAndPickers)
{
    QComboBox combo;
    FillDatePresets(&combo);
    // The prompt at index 0 plus the fourteen presets that the table above covers.
    ASSERT_EQ(combo.count(), 15);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("时段选择"));
    EXPECT_EQ(combo.itemText(14), QStringLiteral("去年"));
    EXPECT_EQ(combo.currentIndex(), 0);

    // Start dates outside the ranges used below, so a picker that was written to shows up.
    QDateEdit from(QDate(2000, 1, 1)), to(QDate(2000, 1, 2));
    // Neither the prompt nor a name that is no preset (明天) may move the pickers.
    GetPresetDateRange(QStringLiteral("时段选择"), QDate(2024, 5, 15), &from, &to);
    GetPresetDateRange(QStringLiteral("明天"), QDate(2024, 5, 15), &from, &to);
    EXPECT_EQ(from.date(), QDate(2000, 1, 1));
    EXPECT_EQ(to.date(), QDate(2000, 1, 2));
    GetPresetDateRange(QStringLiteral("本月"), QDate(2024, 5, 15), &from, &to);
    EXPECT_EQ(from.date(), QDate(2024, 5, 1));
    EXPECT_EQ(to.date(), QDate(2024, 5, 15));
}

TEST(DateTexts, FormsNormalisingAndUnixTimes)
{
    // Single-digit parts, so that a lost leading zero would show.
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(FormatDateDash(t), "2024-03-05");
    EXPECT_EQ(FormatDateCompact(t), "20240305");
    EXPECT_EQ(FormatDateTimeCompact(t), "20240305070809");

    struct Case { const char* in; const char* out; };
    // A year and month gain "-01", even when the text is just "-". Eight bare digits gain dashes
    // and a time is cut off, but "2023-1-5" is not padded. "2023" and the slashed date give an
    // empty text.
    for (const Case& c : std::vector<Case>{{"2023-07", "2023-07-01"}, {"2023-07-", "2023-07-"}, {"20230705", "2023-07-05"},
                                           {"2023-07-05 10:11:12", "2023-07-05"}, {"2023-1-5", "2023-1-5"},
                                           {"2023", ""}, {"2023/07/05", ""}, {"-", "--01"}})
        EXPECT_EQ(NormalizeDateText(c.in), QString(c.out)) << c.in;

    // The epoch reads as 08:00, eight hours ahead of UTC. Milliseconds are dropped, not rounded:
    // 1999 gives one second.
    EXPECT_EQ(UnixMillisToDateTime(0), QDateTime(QDate(1970, 1, 1), QTime(8, 0, 0)));
    EXPECT_EQ(UnixMillisToDateTime(1999), QDateTime(QDate(1970, 1, 1), QTime(8, 0, 1)));
}

// A date box in the program's form takes the date as the user types it, separators or not.
TEST(DateBoxes, TakeTheProgramsFormAndBareDigitsTyped)
{
    struct Case {
        const char* format;
        const char* typed;
        QDateTime expected;
    };
    const QDate june(2026, 6, 1);
    for (const Case& c : std::vector<Case>{{"yyyy-MM-dd", "2026-06-01", QDateTime(june, QTime(0, 0))},
                                           {"yyyy-MM-dd", "20260601", QDateTime(june, QTime(0, 0))},
                                           {"yyyy-MM-dd", "2026-6-3", QDateTime(QDate(2026, 6, 3), QTime(0, 0))},
                                           {"yyyy-MM-dd", "2026-1-15", QDateTime(QDate(2026, 1, 15), QTime(0, 0))},
                                           {"yyyy-MM-dd HH:mm", "2026-06-01 10:30", QDateTime(june, QTime(10, 30))}}) {
        SCOPED_TRACE(c.typed);
        // Starts on a date no case expects, so ignored keystrokes cannot pass.
        QDateTimeEdit box(QDateTime(QDate(2025, 11, 26), QTime(0, 0)));
        box.setDisplayFormat(c.format);
        box.show();
        box.activateWindow();
        // The keys go to the application's focus widget, which exists only once the window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        box.setFocus();
        // Typing has to begin in the year, the first section of both formats.
        box.setSelectedSection(QDateTimeEdit::YearSection);
        for (const QChar ch : QString::fromLatin1(c.typed))
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        // Return ends the entry, so the last section is taken in before the value is read.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(box.dateTime(), c.expected) << box.text().toStdString();
    }
}

// Dates in sheets of other programs: "/" or "." between the parts, one separator throughout; what
// is typed keeps to "-".
TEST(DateTexts, ImportedTextDates)
{
    const QDateTime day(QDate(2025, 12, 1), QTime(0, 0));
    struct Case {
        const char* text;
        QDateTime imported;
    };
    // An empty expected value means refusal: mixed separators, a day the month lacks, backslashes,
    // or a year that does not come first.
    for (const Case& c : std::vector<Case>{{"2025/12/1", day},
                                           {"2025.12.1", day},
                                           {"2025-12-1", day},
                                           {" 2025/12/01 10:11:12 ", QDateTime(QDate(2025, 12, 1), QTime(10, 11, 12))},
                                           {"2025.12.1 8:05", QDateTime(QDate(2025, 12, 1), QTime(8, 5))},
                                           {"2025/12-1", {}},
                                           {"2025/2/30", {}},
                                           {"2025\\12\\1", {}},
                                           {"12/1/2025", {}}}) {
        const auto read = DateTimeUtils::ParseImportedDateText(c.text);
        // A refusal becomes an invalid QDateTime, which equals the empty expected value.
        EXPECT_EQ(read.value_or(QDateTime()), c.imported) << c.text;
    }
    // Both calls give the same date with a one-digit day, so the separator alone decides.
    EXPECT_FALSE(DateTimeUtils::ParseDateTimeText("2025/12/1"));
    EXPECT_EQ(DateTimeUtils::ParseDateTimeText("2025-12-1"), day);
}
