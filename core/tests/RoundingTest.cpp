/*
 * Checks the arithmetic behind document entry: rounding to a number of places, exact sums, typed
 * numbers, shelf-life dates, package splits and the telling apart of scanned or typed codes. The
 * larger groups are tables of cases run by one parameterised body, and the tests beside them cover
 * what a table cannot, such as shared flags or several calls in a row. Where a message may appear,
 * a ScriptedPrompter is built before the call and then asked how many messages came and what the
 * last one said; it is not passed in, the functions get nullptr as their first argument.
 * RoundChecked also serves as the reference against which RoundToScale and FixedSum are compared.
 */
#include "docs/Rounding.h"
#include "ScriptedPrompter.h"
#include "db/FixedPoint.h"
#include "ui/BLL_2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using testkit::ScriptedPrompter;

namespace {

// ---- RoundChecked --------------------------------------------------------------------------

struct RoundCase {
    int decimals;
    double value;
    double expected;
};

class RoundCheckedTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundCheckedTest, RoundsAsTheStoredDocuments)
{
    const RoundCase& c = GetParam();
    ScriptedPrompter prompter;
    // The comparison allows a few units in the last place and takes -0.0 for 0.0, so the sign of a
    // zero result needs its own test below.
    EXPECT_DOUBLE_EQ(RoundChecked(nullptr, c.decimals, "x", c.value), c.expected)
        << c.value << " to " << c.decimals << " places";
    // A value that fits must raise no message even though a label is given.
    EXPECT_EQ(prompter.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, RoundCheckedTest,
    ::testing::Values(
        // Halves away from zero.
        RoundCase{0, 2.5, 3}, RoundCase{0, -2.5, -3}, RoundCase{0, 0.5, 1}, RoundCase{0, 0.49, 0},
        RoundCase{2, 0.135, 0.14}, RoundCase{2, 3.14159, 3.14}, RoundCase{2, -3.14159, -3.14},
        // Exact binary halves go toward zero: the step is the double just above 10^-d, divided
        // in extended precision (plain double arithmetic would give 0.13, 0.3, 0.063).
        RoundCase{2, 0.125, 0.12}, RoundCase{2, -0.125, -0.12}, RoundCase{1, 0.25, 0.2}, RoundCase{1, 3.75, 3.7},
        RoundCase{3, 0.0625, 0.062},
        // -1 cuts to the integer part; other negative counts leave the value.
        RoundCase{-1, 7.9, 7}, RoundCase{-1, -7.9, -7}, RoundCase{-2, 123.456, 123.456},
        // The longest values that fit.
        RoundCase{2, 0, 0}, RoundCase{2, 98765432109, 98765432109}, RoundCase{2, 1234567890123.45, 1234567890123.45},
        // Either side of the short cut that skips writing the text (below 1e9, up to 4 places).
        RoundCase{4, 999999999.99994, 999999999.9999}, RoundCase{4, -999999999.99994, -999999999.9999},
        RoundCase{4, 999999999.99996, 1000000000}, RoundCase{4, 0.00004, 0}, RoundCase{5, 0.000016, 0.00002}));

TEST(RoundChecked, NeverGivesNegativeZero)
{
    // -0.0 compares equal to 0, so only the sign bit shows it. Both ways to reach it are tried:
    // -0.001 rounded to 2 places, and -0.5 cut to its integer part.
    EXPECT_FALSE(std::signbit(RoundChecked(nullptr, 2, {}, -0.001)));
    EXPECT_FALSE(std::signbit(RoundChecked(nullptr, -1, {}, -0.5)));
}

struct OverflowCase {
    int decimals;
    double value;
    QString text;  // the value as the message shows it
};

class RoundOverflowTest : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(RoundOverflowTest, GivesZeroAndTellsWithALabel)
{
    const OverflowCase& c = GetParam();
    ScriptedPrompter prompter;
    // An amount out of range comes back as 0, not cut or left as it was, so a caller that ignores
    // the message goes on with zero.
    EXPECT_EQ(RoundChecked(nullptr, c.decimals, QStringLiteral("金额"), c.value), 0);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("[金额]的值[%1]超出允许范围！").arg(c.text));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompter.last().flags, mb::Ok);

    EXPECT_EQ(RoundChecked(nullptr, c.decimals, QString(), c.value), 0);
    EXPECT_EQ(prompter.count(), 1);  // no label, no message
}

// The limit is on the length of the text. Without a point 11 characters fit (98765432109 in the
// table above) and 12 do not; with a point 16 fit (1234567890123.45) and the minus sign makes it
// 17. 1E20 has only four characters and is refused all the same, so length alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    RoundingOverflow, RoundOverflowTest,
    ::testing::Values(OverflowCase{2, 987654321098, "987654321098"},    // 12 characters
                      OverflowCase{2, -98765432109, "-98765432109"},    // the sign counts
                      OverflowCase{2, -1234567890123.45, "-1234567890123.45"},  // 17 with a point
                      OverflowCase{0, 1e20, "1E20"},                    // short only in scientific form
                      OverflowCase{2, std::numeric_limits<double>::infinity(), "INF"}));

TEST(RoundChecked, InsideAPostingTheMessageIsKeptNotShown)
{
    ScriptedPrompter prompter;
    PendingMessage kept;
    EXPECT_EQ(RoundChecked(nullptr, 2, QStringLiteral("金额"), 987654321098, &kept), 0);
    // A value that fits must leave the message already kept alone: the checks below still find the
    // text of the first call.
    EXPECT_DOUBLE_EQ(RoundChecked(nullptr, 2, QStringLiteral("金额"), 1.234, &kept), 1.23);
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(kept.text, QStringLiteral("[金额]的值[987654321098]超出允许范围！"));
    EXPECT_EQ(kept.caption, QStringLiteral("提示"));
    EXPECT_EQ(kept.flags, mb::Ok);
}

TEST(RoundChecked, AmountsHaveTwoPlaces)
{
    EXPECT_DOUBLE_EQ(RoundAmountChecked(nullptr, "x", 0.125), 0.12);
    EXPECT_DOUBLE_EQ(RoundAmountChecked(nullptr, "x", 2.675), 2.67);  // the double lies below the half
}

// ---- The rule at a column's scale, exact sums ----------------------------------------------

TEST(RoundToScale, TheRulesDecimalAsTheDoubleNearestIt)
{
    for (const int scale : {0, 1, 2, 3, 4}) {
        const double power = std::pow(10.0, scale);
        for (qint64 k = -100000; k <= 100000; ++k) {
            // Both numbers are whole and held exactly, so the quotient is the double nearest the
            // decimal, the same one that reading its text gives: 12345 at scale 2 is the double
            // for 123.45. That is why exact equality can be asked for here.
            const double atScale = double(k) / power;
            ASSERT_EQ(RoundToScale(scale, atScale), atScale) << k << " at " << scale << ": already rounded, unchanged";
            ASSERT_EQ(RoundToScale(scale, RoundHalf(scale, atScale)), atScale) << k << " at " << scale;
        }
    }
    // Any value: the decimal RoundChecked gives, as the double a store reads back from its text.
    std::uint64_t seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps by definition, and the seed is fixed, so every run tries the
        // same values and a failure can be repeated.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top three bits give 0 to 7, so after the remainder scales 0, 1 and 2 come up twice
        // as often as 3 and 4.
        const int scale = int(seed >> 61) % 5;
        // The upper 53 bits make a fraction from 0 up to 1, shifted to lie around zero and
        // stretched by 1 to 1e8. The size stays within 5e7, short enough for RoundChecked to
        // accept at 4 places; a refused value would come back as 0 and spoil the reference.
        const double value = (double(seed >> 11) / double(1ULL << 53) - 0.5) * std::pow(10.0, double(seed % 9));
        const QString decimal = QString::number(RoundChecked(nullptr, scale, {}, value), 'f', scale);
        ASSERT_EQ(RoundToScale(scale, value), decimal.toDouble()) << QString::number(value, 'g', 17).toStdString();
    }
    EXPECT_EQ(RoundToScale(2, 0.125), 0.12);
    EXPECT_EQ(RoundToScale(2, 2.675), 2.67);
    // The double for 1000000.005 lies about 4.7e-12 above the half, a relative 4.7e-18. The double
    // for 0.01 is too large by a relative 2.1e-17, which outweighs it, so the quotient still falls
    // under 100000000.5 and the value goes down.
    EXPECT_EQ(RoundToScale(2, 1e6 + 0.005), 1e6);
    EXPECT_EQ(RoundToScale(4, 0.03125), 0.0312);
    // The double 0.00005 is exactly half the double 0.0001, so the quotient is a true 0.5 and goes
    // away from zero. 0.03125 on the line above has no such luck: it falls just under 312.5.
    EXPECT_EQ(RoundToScale(4, 0.00005), 0.0001);
    EXPECT_FALSE(std::signbit(RoundToScale(2, -0.001)));
    EXPECT_FALSE(std::signbit(RoundToScale(2, -0.0)));
    EXPECT_TRUE(std::isnan(RoundToScale(2, std::nan(""))));
}

TEST(FixedSum, AddsExactlyInUnitsOfTheLastPlace)
{
    // At scale 2 the sum counts hundredths: each 0.1 adds 10 units, so ten thousand of them make
    // 100000 units, exactly 1000.
    FixedSum tenths(2);
    double plain = 0;
    for (int i = 0; i < 10000; ++i) {
        tenths += 0.1;
        plain += 0.1;
    }
    // Guards the premise: if the plain sum came out exact too, the equality on the next line would
    // prove nothing.
    ASSERT_NE(plain, 1000.0) << "the drift the sum is for";
    EXPECT_EQ(tenths.value(), 1000.0);
    for (int i = 0; i < 10000; ++i)
        tenths -= 0.1;
    EXPECT_EQ(tenths.value(), 0.0);
    // 10 + 20 - 30 units is a plain zero, where doubles would leave about 5.6e-17.
    EXPECT_FALSE(std::signbit(FixedSum(2).add(0.1).add(0.2).subtract(0.3).value()));

    // A value off the scale adds as the rule rounds it there: 0.12 twice, not 0.25.
    EXPECT_EQ(FixedSum(2).add(0.125).add(0.125).value(), 0.24);
    // 1.5 is 15000 units at scale 4; taking 3 away leaves 14997, read back as 1.4997.
    EXPECT_EQ(FixedSum(4).add(1.5).addUnits(-3).value(), 1.4997);
    // 1e14 at scale 4 is 1e18 units, still below the 64-bit limit of about 9.2e18.
    EXPECT_TRUE(FixedSum(4).add(1e14).exact());
    // Any value, near a half or far from it, counts as the rule's decimal.
    std::uint64_t seed = 54321;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const int scale = int(seed >> 61) % 5;
        const double step = std::pow(10.0, -scale);
        // Odd turns place the value on a half of the scale, such as 123.5 steps, where a wrong
        // rule shows at once; even turns spread it at random as in the test above. Random values
        // alone would hardly ever land near a half.
        const double value = (i % 2 ? (double(seed % 1000000) + 0.5) * step
                                    : (double(seed >> 11) / double(1ULL << 53) - 0.5) * std::pow(10.0, double(seed % 9)));
        const QString decimal = QString::number(RoundChecked(nullptr, scale, {}, value), 'f', scale);
        ASSERT_EQ(FixedSum(scale).add(value).value(), decimal.toDouble()) << QString::number(value, 'g', 17).toStdString();
    }

    // Beyond the 64-bit count it goes on as a plain sum.
    FixedSum huge(4);
    huge.add(1.0).add(1e300);
    EXPECT_FALSE(huge.exact());
    EXPECT_DOUBLE_EQ(huge.value(), 1e300);
    FixedSum overflowing(0);
    // One past the largest signed 64-bit count is 2 to the 63rd. The sum must notice this before
    // adding, since signed overflow is undefined, and go on as a double.
    overflowing.addUnits(std::numeric_limits<qint64>::max()).addUnits(1);
    EXPECT_FALSE(overflowing.exact());
    EXPECT_DOUBLE_EQ(overflowing.value(), 9223372036854775808.0);
    // 10 to the 19th does not fit a signed 64-bit number, so a unit that fine has no whole-number
    // factor.
    EXPECT_THROW(FixedSum(19), std::invalid_argument);
    EXPECT_THROW(FixedSum(-1), std::invalid_argument);
}

TEST(RoundingText, FifteenSignificantDigits)
{
    // Plain notation holds up to fifteen integer digits and down to 0.00001; 1e15 and 0.000001 are
    // the first to turn scientific, with a capital E and an exponent without plus sign or leading
    // zeros.
    const std::vector<std::pair<double, QString>> cases = {
        {0, "0"},
        {100, "100"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1.5E-7"},
        {-0.00012, "-0.00012"},
        {1234567.125, "1234567.125"},
        {100000000000000, "100000000000000"},
        {1.5e20, "1.5E20"},
        {-2e-300, "-2E-300"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatToGeneralText(value), text) << value;
}

// ---- Typed numbers -------------------------------------------------------------------------

struct DigitCase {
    QString text;
    int size;         // decimal places of the field
    QString message;  // empty: accepted
};

class DecimalTextTest : public ::testing::TestWithParam<DigitCase> {};

// The %1 is left open for the typed text, which the test fills in from the case.
const QString kNumber = QStringLiteral("[单价]的值[%1]不是合法的数字！");
const QString kIntegerPart = QStringLiteral("对于[单价]的值[%1],其整数部分超出允许范围！");
const QString kDecimalPart = QStringLiteral("对于[单价]的值[%1],其小数部分超出允许范围！");

TEST_P(DecimalTextTest, ChecksTheDigitsAsTyped)
{
    const DigitCase& c = GetParam();
    ScriptedPrompter prompter;
    const NumericFieldInfo field{QStringLiteral("单价"), c.size};
    // The function answers true when the text is refused, so the expected result is that the case
    // has a message. With an empty label the message names the field itself.
    EXPECT_EQ(ValidateDecimalText(nullptr, field, c.text, QString()), !c.message.isEmpty());
    if (c.message.isEmpty()) {
        EXPECT_EQ(prompter.count(), 0);
    } else {
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, c.message.arg(c.text));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(prompter.last().flags, mb::Ok);
    }
}

// With 4 places an integer part of 8 characters passes and 9 does not, and the minus sign counts
// as one, so -98765432 is refused. With 8 places the five characters of 00123 are already too
// many. An empty text, a leading plus, and a point with digits on only one side are accepted.
INSTANTIATE_TEST_SUITE_P(
    Numeric, DecimalTextTest,
    ::testing::Values(DigitCase{"98765432.9876", 4, {}}, DigitCase{"987654321.9", 4, kIntegerPart},
                      DigitCase{"1.98765", 4, kDecimalPart}, DigitCase{"-98765432", 4, kIntegerPart},
                      DigitCase{"987654321.98765", 4, kDecimalPart},  // both: the decimal part's message
                      DigitCase{"00123", 8, kIntegerPart},            // leading zeros count
                      DigitCase{"", 2, {}}, DigitCase{"+.5", 2, {}}, DigitCase{"7.", 2, {}},
                      // Exponents are refused: "1e15" has four characters and fifteen digits.
                      DigitCase{"1e3", 2, kNumber}, DigitCase{"1e15", 2, kNumber}, DigitCase{"2.5E-1", 2, kNumber},
                      DigitCase{"-1E2", 2, kNumber},
                      DigitCase{"12a", 2, kNumber}, DigitCase{"12 ", 2, kNumber}, DigitCase{"1,5", 2, kNumber},
                      DigitCase{QStringLiteral("１２"), 2, kNumber}, DigitCase{"-", 2, kNumber}));

TEST(NumericDecimalText, ParseGivesTheNumberEvenWhenItsDigitsAreRefused)
{
    ScriptedPrompter prompter;
    const NumericFieldInfo field{QStringLiteral("单价"), 4};
    struct Case {
        QString text;
        bool refused;
        double value;  // from a value of 7 before the call
    };
    // The return value does not tell whether the number was written: 1.98765 is refused for its
    // digits yet replaces the 7, abc is refused and leaves it, and an empty text is accepted and
    // writes 0.
    for (const Case& c : {Case{"", false, 0}, Case{"2.5", false, 2.5}, Case{"1.98765", true, 1.98765},
                          Case{"abc", true, 7}}) {
        double value = 7;
        EXPECT_EQ(ParseDecimalText(nullptr, field, c.text, QString(), value), c.refused) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(value, c.value) << c.text.toStdString();
    }
}

// The result has three states: no value means the text was refused and the field keeps what it
// has, an invalid QVariant means clear it, and a valid one is the number to store. A caller must
// test has_value before looking inside.
TEST(NumericDecimalText, SetClearsStoresOrKeeps)
{
    ScriptedPrompter prompter;
    const NumericFieldInfo field{QStringLiteral("单价"), 2};

    const auto cleared = SetDecimalFieldText(nullptr, field, "", QString());
    ASSERT_TRUE(cleared.has_value());
    EXPECT_FALSE(cleared->isValid());

    const auto stored = SetDecimalFieldText(nullptr, field, "-12.5", QString());
    ASSERT_TRUE(stored.has_value());
    EXPECT_DOUBLE_EQ(stored->toDouble(), -12.5);

    // A label given by the caller takes the place of the field's own name in the message.
    EXPECT_FALSE(SetDecimalFieldText(nullptr, field, "1.234", QStringLiteral("进价")).has_value());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("对于[进价]的值[1.234],其小数部分超出允许范围！"));
}

TEST(NumericIntegerText, SetClearsStoresOrKeeps)
{
    ScriptedPrompter prompter;
    const NumericFieldInfo field{QStringLiteral("件数"), 0};
    struct Case {
        QString text;
        // Looked at only when there is no message, so the refused cases leave it empty without
        // meaning that the field is cleared.
        QVariant stored;  // invalid: cleared
        QString message;  // set: the field is kept
    };
    const QString notInteger = QStringLiteral("[件数]的值[%1]不是合法的整数！");
    const QString outOfRange = QStringLiteral("[件数]的值[%1]超出允许范围！");
    // 00987654321 and -2147483648 are both valid 32-bit numbers, but at eleven characters each
    // they are refused as out of range. 98765432109 has eleven as well, yet gets the other message
    // because it is no 32-bit integer in the first place.
    for (const Case& c : {Case{"", {}, {}}, Case{"42", 42, {}}, Case{"-7", -7, {}},
                          Case{"98765432109", {}, notInteger},  // beyond 32 bits
                          Case{"1.5", {}, notInteger}, Case{"00987654321", {}, outOfRange},
                          Case{"-2147483648", {}, outOfRange}}) {
        SCOPED_TRACE(c.text.toStdString());
        // The prompter lives through the whole loop, so it is emptied to make the count that of
        // this case alone.
        prompter.clear();
        const auto result = SetIntegerFieldText(nullptr, field, c.text, QString());
        if (c.message.isEmpty()) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, c.stored);
            EXPECT_EQ(prompter.count(), 0);
        } else {
            EXPECT_FALSE(result.has_value());
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().text, c.message.arg(c.text));
        }
    }
}

TEST(NumericConversions, NeverRaiseAndFallBackToTheDefault)
{
    EXPECT_EQ(StrToIntDefault("12", 0), 12);
    EXPECT_EQ(StrToIntDefault("-3", 0), -3);
    EXPECT_EQ(StrToIntDefault("", 5), 5);
    EXPECT_EQ(StrToIntDefault("1.5", 5), 5);
    EXPECT_EQ(StrToIntDefault("98765432109", 5), 5);
    EXPECT_DOUBLE_EQ(StrToFloatDefault("1.5", 0), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatDefault("-.5", 0), -0.5);
    EXPECT_DOUBLE_EQ(StrToFloatDefault("", 2), 2);
    EXPECT_DOUBLE_EQ(StrToFloatDefault("1,5", 2), 2);
    // An overflowing number gives the default, not infinity.
    EXPECT_DOUBLE_EQ(StrToFloatDefault("1e999", 2), 2);

    // Exponents count as numbers here, although the typed-field checks above refuse them; the two
    // rules must not be merged.
    for (const char* yes : {"0", "-1", "+2.5", "1e5", "1.5E-3"})
        EXPECT_TRUE(IsNumber(yes)) << yes;
    for (const char* no : {"", ".", "e5", "1.2.3", "inf", "nan", "0x10", " 1"})
        EXPECT_FALSE(IsNumber(no)) << no;
}

TEST(NumericFormat, FixedPointWithoutBlanks)
{
    EXPECT_EQ(FormatFloatText(10, 2, false, 3.14159), "3.14");
    // Zero is shown as an empty text unless the third argument asks for it.
    EXPECT_EQ(FormatFloatText(10, 2, false, 0), "");
    EXPECT_EQ(FormatFloatText(10, 2, true, 0), "0.00");
    EXPECT_EQ(FormatFloatText(10, 2, false, -1.5), "-1.50");
    EXPECT_EQ(FormatFloatText(3, 2, false, 12345.678), "12345.68");  // wider than the width: not cut
}

// ---- Shelf life ----------------------------------------------------------------------------

struct ShelfLifeCase {
    // Becomes part of the test's name through the lambda at the instantiation, so it must be
    // unique within its table and hold only characters that gtest accepts in a name.
    const char* name;
    QString changed;
    ShelfLifeDates before;
    int days;
    ShelfLifeDates after;
};

// gtest finds this by the type's namespace and prints the name in reports instead of the bytes of
// the struct.
void PrintTo(const ShelfLifeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShelfLifeTest : public ::testing::TestWithParam<ShelfLifeCase> {};

TEST_P(ShelfLifeTest, FillsTheEmptyDateOnly)
{
    const ShelfLifeCase& c = GetParam();
    const ShelfLifeDates out = SyncShelfLifeDates(c.changed, c.before, c.days);
    EXPECT_EQ(out.SCRQ, c.after.SCRQ);
    EXPECT_EQ(out.YXQZ, c.after.YXQZ);
}

// 2024 has a 29 February, so 365 days after 10 January 2024 is 9 January 2025, not the 10th.
// kOther agrees with neither date, so a filled date that gets overwritten shows up.
const QDate kMade(2024, 1, 10);
const QDate kExpires(2025, 1, 9);
const QDate kOther(2026, 6, 30);

INSTANTIATE_TEST_SUITE_P(
    ShelfLife, ShelfLifeTest,
    ::testing::Values(ShelfLifeCase{"ExpiryFromProduction", "SCRQ", {kMade, {}}, 365, {kMade, kExpires}},
                      ShelfLifeCase{"ProductionFromExpiry", "YXQZ", {{}, kExpires}, 365, {kMade, kExpires}},
                      ShelfLifeCase{"FilledExpiryStays", "SCRQ", {kMade, kOther}, 365, {kMade, kOther}},
                      ShelfLifeCase{"FilledProductionStays", "YXQZ", {kOther, kExpires}, 365, {kOther, kExpires}},
                      ShelfLifeCase{"EmptyChangedDate", "SCRQ", {{}, kExpires}, 365, {{}, kExpires}},
                      ShelfLifeCase{"NoShelfLife", "SCRQ", {kMade, {}}, 0, {kMade, {}}},
                      ShelfLifeCase{"OtherField", "PH", {kMade, {}}, 365, {kMade, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Package quantities --------------------------------------------------------------------

using Fields = QMap<QString, double>;

struct PackageCase {
    const char* name;
    QString changed;
    Fields before;
    // Laid over the fields before the call to form the expectation, so a field not named here is
    // checked to have stayed as it was.
    Fields after;          // the fields that change
    bool byDoses = false;  // the prescription form
    double doses = 0;
};

void PrintTo(const PackageCase& c, std::ostream* os)
{
    *os << c.name;
}

MapLineFields lineOf(const Fields& values)
{
    MapLineFields line;
    for (auto it = values.begin(); it != values.end(); ++it)
        line.set(it.key(), it.value());
    return line;
}

class PackageTest : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackageTest, KeepsQuantityAndSplitConsistent)
{
    const PackageCase& c = GetParam();
    MapLineFields line = lineOf(c.before);
    bool busy = false;
    if (c.byDoses)
        SyncPackageQuantityByDoses(c.changed, line, c.doses, 2, busy);
    else
        SyncPackageQuantity(c.changed, line, 2, busy);
    Fields expected = c.before;
    for (auto it = c.after.begin(); it != c.after.end(); ++it)
        expected.insert(it.key(), it.value());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_DOUBLE_EQ(line.get(it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(busy);
}

// The rule is SL = JS * MJSL + SS, solved for whichever side was not typed. 25 with 12 to a
// package gives 2 and 1; 25.5 gives the same because the loose part is cut, and SL is not
// corrected. A typed JS clears SS, so 3 packages make 36 and the old 5 is dropped, while a typed
// SS keeps JS: 2 * 12 + 5 = 29. With a package size of 0 all of SL goes to SS.
INSTANTIATE_TEST_SUITE_P(
    PackagePieces, PackageTest,
    ::testing::Values(
        PackageCase{"Split", "SL", {{"SL", 25}, {"MJSL", 12}}, {{"JS", 2}, {"SS", 1}}},
        PackageCase{"SplitCutsFractions", "SL", {{"SL", 25.5}, {"MJSL", 12}}, {{"JS", 2}, {"SS", 1}}},
        PackageCase{"SplitNegative", "SL", {{"SL", -25}, {"MJSL", 12}}, {{"JS", -2}, {"SS", -1}}},
        PackageCase{"SplitNoPackage", "SL", {{"SL", 25}, {"MJSL", 0}, {"JS", 4}}, {{"JS", 0}, {"SS", 25}}},
        PackageCase{"Packages", "JS", {{"SL", 7}, {"MJSL", 12}, {"JS", 3}, {"SS", 5}}, {{"SS", 0}, {"SL", 36}}},
        PackageCase{"PackagesWithoutPackageSize", "JS", {{"SL", 7}, {"MJSL", 0}, {"JS", 3}, {"SS", 5}}, {}},
        PackageCase{"LoosePieces", "SS", {{"SL", 7}, {"MJSL", 12}, {"JS", 2}, {"SS", 5}}, {{"SL", 29}}},
        PackageCase{"LoosePiecesWithoutPackageSize", "SS", {{"SL", 7}, {"MJSL", 0}, {"JS", 0}, {"SS", 5}},
                    {{"SL", 5}}},
        PackageCase{"OtherField", "DJ", {{"SL", 25}, {"MJSL", 12}, {"JS", 0}, {"SS", 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// XS is the amount for one dose, so the split works on XS times the doses: 2.5 * 10 = 25, again 2
// and 1. Back the other way the total is divided and rounded to the 2 places passed in: (12 + 1) /
// 3 gives 4.33. Zero doses are taken as one, which avoids the division by zero.
INSTANTIATE_TEST_SUITE_P(
    PackageDoses, PackageTest,
    ::testing::Values(
        PackageCase{"Split", "XS", {{"XS", 2.5}, {"MJSL", 12}}, {{"JS", 2}, {"SS", 1}}, true, 10},
        PackageCase{"SplitNoPackage", "XS", {{"XS", 2}, {"SL", 6}, {"MJSL", 0}}, {{"JS", 0}, {"SS", 6}}, true, 3},
        PackageCase{"Packages", "JS", {{"XS", 1}, {"MJSL", 12}, {"JS", 1}, {"SS", 5}}, {{"SS", 0}, {"XS", 4}}, true, 3},
        PackageCase{"PackagesWithoutPackageSize", "JS", {{"XS", 1}, {"MJSL", 0}, {"JS", 1}, {"SS", 5}}, {}, true, 3},
        PackageCase{"LoosePiecesRoundedPerDose", "SS", {{"XS", 1}, {"MJSL", 12}, {"JS", 1}, {"SS", 1}},
                    {{"XS", 4.33}}, true, 3},
        PackageCase{"NoDosesCountsAsOne", "SS", {{"XS", 1}, {"MJSL", 12}, {"JS", 0}, {"SS", 5}}, {{"XS", 5}}, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Stands in for a dataset whose writes raise the split again.
class ResplittingLine : public MapLineFields {
public:
    // Holds the test's own flag by reference, so the outer split and the nested ones started by
    // set see the same one; a copy would never show the nested calls that a split is under way.
    explicit ResplittingLine(bool& busy) : busy_(busy) {}
    void set(const QString& field, double value) override
    {
        MapLineFields::set(field, value);
        if (++depth_ > 4) {  // a split that recurses would never end
            runaway = true;
        } else {
            // Read before the nested call, so that what is counted is the flag as the write found
            // it.
            const bool wasBusy = busy_;
            SyncPackageQuantity(field, *this, 2, busy_);
            nestedWhileBusy += wasBusy ? 1 : 0;
        }
        --depth_;
    }
    int nestedWhileBusy = 0;
    bool runaway = false;

private:
    bool& busy_;
    int depth_ = 0;
};

TEST(PackageQuantity, TheBusyFlagStopsNestedSplits)
{
    bool busy = false;
    ResplittingLine line(busy);
    // Without the flag each write would start a split of its own: writing JS as 3 would already
    // put SL at 36, and the call under test would have nothing left to prove.
    busy = true;  // filling the line
    line.set("MJSL", 12);
    line.set("JS", 3);
    line.set("SS", 5);
    busy = false;
    // The three writes that filled the line were counted too.
    line.nestedWhileBusy = 0;

    SyncPackageQuantity("JS", line, 2, busy);
    EXPECT_FALSE(line.runaway);
    EXPECT_EQ(line.nestedWhileBusy, 2);  // SS and SL written
    EXPECT_DOUBLE_EQ(line.get("SL"), 36);
    EXPECT_DOUBLE_EQ(line.get("SS"), 0);
    EXPECT_FALSE(busy);

    busy = true;
    line.nestedWhileBusy = 0;
    SyncPackageQuantity("SS", line, 2, busy);  // a split already under way
    EXPECT_DOUBLE_EQ(line.get("SL"), 36);
    // The flag belongs to the split that set it; an inner call that cleared it on leaving would
    // let the outer one's later writes start splits again.
    EXPECT_TRUE(busy);
}

// ---- Code box ------------------------------------------------------------------------------

TEST(NumericEntryCodeBox, ShortCodeFindsTheRow)
{
    // The typed text is matched without regard to case and must be at most 2 bytes long, a Chinese
    // character counting as 2; abc is turned down although the list holds it.
    const QStringList codes = {"X", "AB", QStringLiteral("中")};
    int row = -1;
    EXPECT_TRUE(IsShortCodeEntry("ab", codes, &row));
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(IsShortCodeEntry(QStringLiteral("中"), codes, &row));  // 2 bytes
    EXPECT_EQ(row, 2);
    EXPECT_FALSE(IsShortCodeEntry("zz", codes));
    EXPECT_FALSE(IsShortCodeEntry("abc", {"abc"}));
    EXPECT_FALSE(IsShortCodeEntry(QStringLiteral("中a"), {QStringLiteral("中a")}));  // 3 bytes
}

TEST(NumericEntryCodeBox, TellsWhatWasTyped)
{
    struct Case {
        QString text;
        bool price, quantity, trace, composite;
    };
    const QString tenChinese = QStringLiteral("一二三四五六七八九十");
    // The four answers are independent, so one text can have several: +2.5 is both price and
    // quantity. A trace code needs 20 bytes, and a composite code needs 16 and a separator. The
    // last case has 4 + 2 + 8 + 2 + 4 = 20 bytes with full-width commas, so it is both.
    for (const Case& c : {
             Case{"12", false, false, false, false},
             Case{"12.5", true, false, false, false},
             Case{"1234567890.5", true, false, false, false},
             Case{"12345678901.5", false, false, false, false},  // 13 characters
             Case{"1.2.3", false, false, false, false},
             Case{"+", false, false, false, false},
             Case{"3", false, false, false, false},
             Case{"+3", false, true, false, false},
             Case{"+2.5", true, true, false, false},
             Case{"+1234567890123", false, false, false, false},
             Case{"1234567890123456789", false, false, false, false},
             Case{"12345678901234567890", false, false, true, false},
             Case{tenChinese, false, false, true, false},  // 20 bytes
             Case{"1234567-89012345", false, false, false, true},
             Case{"123456-89012345", false, false, false, false},  // 15 bytes
             Case{"1234567890123456", false, false, false, false},
             Case{QStringLiteral("批号，20240101，2025"), false, false, true, true},
         }) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(IsPriceEntry(c.text), c.price);
        EXPECT_EQ(IsQuantityEntry(c.text), c.quantity);
        EXPECT_EQ(IsTraceCodeEntry(c.text), c.trace);
        EXPECT_EQ(IsCompositeCodeEntry(c.text), c.composite);
    }
}

TEST(NumericEntryCodeBox, CodeFromAScannedLink)
{
    // An equals sign with nothing after it gives an empty code; there is no falling back to the
    // other separators or to the whole text.
    const std::vector<std::pair<QString, QString>> cases = {
        {"https://m.example.cn/q?id=8609876", "8609876"},
        {"https://m.example.cn/q?8609876", "8609876"},
        {"https://m.example.cn/t/8609876", "8609876"},
        {"8609876", "8609876"},
        {"a=1/b", "1/b"},  // "=" before "?" and "/", wherever they stand
        {"https://m.example.cn/q?id=", ""},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(ExtractCodeFromUrl(text), code) << text.toStdString();
}

}  // namespace
