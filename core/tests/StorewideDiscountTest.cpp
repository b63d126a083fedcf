/*
 * Checks the text forms of the discount's weekdays, month days and departments, the merge done
 * when an operator sees only some departments, and the decision whether the discount applies to a
 * department on a date. The cases lean on near misses, such as 5 against 15 or 01 against 0101,
 * where a plain substring search would give the wrong answer.
 */
#include "docs/StorewideDiscount.h"

#include <gtest/gtest.h>

using namespace Storewide;

// The stored forms the sales read, each way.
TEST(StorewideDiscount, StoredForms)
{
    const std::array<bool, 7> none{};
    std::array<bool, 7> sundayMonday{};
    // Index 0 is Monday, written as 1, and index 6 is Sunday, written as 0; "10" is therefore two
    // days, not the number ten.
    sundayMonday[0] = sundayMonday[6] = true;
    std::array<bool, 7> all;
    all.fill(true);
    EXPECT_EQ(WeekDaysText(sundayMonday), "10") << "Monday's digit first";
    EXPECT_EQ(WeekDaysText(all), "1234560");
    EXPECT_EQ(WeekDaysText(none), "");
    EXPECT_EQ(WeekDaysOf("10"), sundayMonday);
    EXPECT_EQ(WeekDaysOf(""), none);

    EXPECT_EQ(DepartmentsText({"01", "03"}), "'01','03'");
    EXPECT_EQ(DepartmentsText({}), "");
    EXPECT_EQ(DepartmentCodes("'01','0101'"), QStringList({"01", "0101"}));
    EXPECT_EQ(DepartmentCodes(""), QStringList());
    EXPECT_EQ(DepartmentCodes(" '01' ,,'03'"), QStringList({"01", "03"}));
    // 06 is read as 6, x and 40 are dropped, and the order of the text is kept without sorting.
    EXPECT_EQ(MonthDaysOf("06, 1,x,15,40"), QList<int>({6, 1, 15}));
}

// A limited operator's save keeps what it was not shown; the rest follows the ticks in list order.
TEST(StorewideDiscount, DepartmentsNotShownKeepTheirPlace)
{
    // Ticked codes come first in the order of ticked, then the stored codes that were not shown.
    // In the third case 0101 was shown but not ticked and goes, while the unseen 0202 stays.
    const struct {
        const char* name;
        const char* stored;
        QStringList shown, ticked;
        const char* saved;
    } cases[] = {
        {"everything shown", "'03'", {"01", "03"}, {"01", "03"}, "'01','03'"},
        {"nothing ticked", "'01'", {"01", "03"}, {}, ""},
        {"a department not shown stays", "'0101','0202'", {"0101"}, {}, "'0202'"},
        {"and so with ticks", "'0202'", {"0101", "03"}, {"03", "0101"}, "'03','0101','0202'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MergedDepartments(c.stored, c.shown, c.ticked), c.saved);
    }
}

// 2026-12-15 is a Tuesday (digit 2).
TEST(StorewideDiscount, TheDayRule)
{
    Settings s;
    s.enabled = true;
    s.departments = "'01','03'";
    const QDate fifteenth(2026, 12, 15);
    ASSERT_EQ(fifteenth.dayOfWeek(), 2);
    // An empty day list sets no limit: "1,15" applies with no weekdays given, and weekday 2 with
    // no month days. In the last row everything but the switch matches, so the switch alone
    // decides.
    const struct {
        const char* name;
        const char* dept;
        const char* weekDays;
        const char* monthDays;
        bool enabled;
        bool applies;
    } cases[] = {
        {"the 6th", "01", "", "06", true, false},
        {"the 1st and the 15th", "01", "", "1,15", true, true},
        {"the 5th is not the 15th", "01", "", "5", true, false},
        {"Tuesday", "03", "2", "", true, true},
        {"other weekdays", "03", "134560", "", true, false},
        {"0101 is not 01", "0101", "2", "15", true, false},
        {"0 is no department", "0", "2", "15", true, false},
        {"switched off", "01", "2", "15", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes its own copy, so nothing carries over to the next.
        Settings x = s;
        x.weekDays = c.weekDays;
        x.monthDays = c.monthDays;
        x.enabled = c.enabled;
        EXPECT_EQ(AppliesOn(x, c.dept, fifteenth), c.applies);
    }
}
