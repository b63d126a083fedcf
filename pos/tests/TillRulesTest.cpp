/*
 * Checks the till's display, discount and page-total rules by calling free functions with literal
 * inputs, with no window or database involved. Most tests walk a table of cases and name the
 * current one with SCOPED_TRACE, so a failure points to its row. The tests share no state and can
 * run in any order. Expected values are written out by hand, so a changed threshold or rounding in
 * the rules shows up here first.
 */
#include "TillRules.h"

#include <gtest/gtest.h>

using namespace till;

TEST(TillRules, ScreenWidthDecidesInfoAndScale)
{
    // The threshold is 1024: 1023 still hides the info, 1024 shows it. Narrower screens keep scale
    // 1 instead of shrinking, wider ones get width / 1024, so 2048 gives 2.
    const struct {
        int width;
        bool hidden;
        double scale;
    } cases[] = {{800, true, 1}, {1023, true, 1}, {1024, false, 1}, {1025, false, 1025 / 1024.0}, {2048, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const ScreenFit f = FitToScreen(c.width);
        EXPECT_EQ(f.hideInfo, c.hidden);
        EXPECT_DOUBLE_EQ(f.scale, c.scale);
    }
}

// Scaled by the screen's width, the till still fits the screen's free height (a title bar above).
TEST(TillRules, TheScaledWindowStaysOnTheScreen)
{
    // Expected heights leave 40 pixels for the title bar: 1000 - 40 = 960 and 600 - 40 = 560.
    // Width is capped at the full screen width, as in 1000 to 800. The fraction of 1000 * 1.5625 =
    // 1562.5 is dropped.
    const struct {
        QSize available;
        double scale;
        QSize size;
    } cases[] = {{{1600, 1000}, 1600 / 1024.0, {1562, 960}},  // 1,093 high at the scale
                 {{1024, 768}, 1, {1000, 700}},
                 {{2048, 1536}, 2, {2000, 1400}},
                 {{800, 600}, 1, {800, 560}},
                 {{}, 1.5, {1500, 1050}}};  // no screen known: the scale alone
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available.width());
        EXPECT_EQ(SizeOnScreen({1000, 700}, c.scale, c.available), c.size);
    }
}

TEST(TillRules, BannerTitleAndUnreadableFont)
{
    const QFont base;
    const struct {
        const char* word;
        const char* size;
        const char* colour;
        const char* title;
    } cases[] = {
        {"", "", "", " - 仁和大药房"},          // no word: the company
        {"欢迎光临", "18", "clRed", " - 欢迎光临"},
        {"欢迎光临", "", "255", " - 欢迎光临"},   // a Windows colour number
        {"欢迎光临", "大", "", ""},               // a size that is no number
        {"欢迎光临", "0", "", ""},
        {"欢迎光临", "", "clNoSuchColour", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + std::string("/") + c.size + "/" + c.colour);
        // An empty size is passed as an invalid QVariant, meaning no size set, which is accepted;
        // text such as "大" or "0" is a set but unusable size and empties the title.
        const Banner b = MakeBanner(QString::fromUtf8(c.word), QStringLiteral("仁和大药房"), QString(),
                                    QString::fromLatin1(c.size).isEmpty() ? QVariant() : QVariant(QString::fromUtf8(c.size)),
                                    QString::fromLatin1(c.colour), base);
        EXPECT_EQ(b.title, QString::fromUtf8(c.title));
    }
    EXPECT_EQ(MakeBanner("a", "b", {}, {}, "clRed", base).colour, QColor(Qt::red));
    // Windows colour numbers hold red in the lowest byte, so 255 is pure red, not the blue an RGB
    // reading would give.
    EXPECT_EQ(MakeBanner("a", "b", {}, {}, "255", base).colour, QColor(255, 0, 0));
    EXPECT_EQ(MakeBanner("a", "b", {}, 18, {}, base).font.pointSize(), 18);
}

TEST(TillRules, NoticeShowsTheRegistrationInThreeDistricts)
{
    EXPECT_EQ(NoticeLines("山西", "今日特价", "H1", "一院", "Y1", "王"), QStringList{"今日特价"});
    EXPECT_EQ(NoticeLines("吉林", "今日特价", "H1", "一院", "Y1", "王"),
              (QStringList{"医疗机构编码：H1", "医疗机构名称：一院", "医保药师编码：Y1", "医保药师名称：王"}));
}

// 2026-12-27 is a Sunday (digit 0), the 27th of its month.
TEST(TillRules, StoreWideDiscountByDepartmentAndDay)
{
    StoreWideOptions o;
    o.enabled = true;
    o.departments = "'S1','S3'";
    // Digits, not a number: Sunday (0) and Saturday (6).
    o.weekDays = "06";
    o.monthDays = "1, 15";
    o.rate = 90;
    o.membersOnly = true;
    o.pointsFactor = 2;
    // The 15th is a Tuesday, so only the month list can match it. Monday the 28th is digit 1,
    // which stands in the month list but must not count as a week day.
    const QDate sunday(2026, 12, 27), monday(2026, 12, 28), fifteenth(2026, 12, 15);
    ASSERT_EQ(sunday.dayOfWeek(), 7);
    const struct {
        const char* name;
        bool enabled;
        const char* dept;
        QDate day;
        double rate;
        double rateSet;
    } cases[] = {
        {"week day", true, "S1", sunday, 90, 90},
        {"month day", true, "S3", fifteenth, 90, 90},
        {"no day", true, "S1", monday, 100, 90},
        {"other dept", true, "S2", sunday, 100, 90},
        {"quoted only", true, "S", sunday, 100, 90},
        {"disabled", false, "S1", sunday, 100, 90},
        {"no rate", true, "S1", sunday, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreWideOptions x = o;
        x.enabled = c.enabled;
        x.rate = c.rateSet;
        const StoreWideDiscount d = StoreWideFor(x, c.dept, c.day);
        EXPECT_DOUBLE_EQ(d.rate, c.rate);
        // The "no rate" row still applies: a rate of 0 becomes 100, yet the members-only flag and
        // points factor are kept.
        const bool applies = c.enabled && QString(c.name) != "no day" && QString(c.dept) != "S2" && QString(c.dept) != "S";
        EXPECT_EQ(d.membersOnly, applies);
        EXPECT_DOUBLE_EQ(d.pointsFactor, applies ? 2 : 1);
    }
}

// Seven lines a page: each line's subtotal is its page's, the last page partial.
TEST(TillRules, PageSubtotalRestartsEveryPage)
{
    QList<double> je;
    for (int i = 1; i <= 16; ++i)
        je << i;
    EXPECT_DOUBLE_EQ(PageSubtotal(je, 0, 7), 28);   // 1..7
    EXPECT_DOUBLE_EQ(PageSubtotal(je, 6, 7), 28);
    EXPECT_DOUBLE_EQ(PageSubtotal(je, 7, 7), 77);   // 8..14
    EXPECT_DOUBLE_EQ(PageSubtotal(je, 15, 7), 31);  // 15, 16
    EXPECT_DOUBLE_EQ(PageSubtotal(je, 15, 0), 31);  // no rows per page: 7
    // Index 16 is one past the last line and gives 0.
    EXPECT_DOUBLE_EQ(PageSubtotal(je, 16, 7), 0);
    EXPECT_DOUBLE_EQ(PageSubtotal({0.1, 0.2}, 1, 7), 0.3);
}
