/*
 * Checks how editing one field of a document line recomputes the others, by running CalcSaleLine,
 * CalcOrderLine and CalcPurchaseLine on a line held in memory. A table case lays its overrides
 * over a base line, runs one calculation and compares every field with the line before the call
 * plus the listed changes, so an unexpected change fails as surely as a missing one. Separate
 * tests cover amounts too large to store, the enabled flag that stops a write from starting a
 * second recomputation, a write that throws, and a discount of 0.
 */
#include "docs/LineAmounts.h"
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <stdexcept>

using testkit::ScriptedPrompter;

namespace {

using Fields = QMap<QString, double>;

// A consistent line: list price 10 (11.30 with 13 % tax), 90 % discount, 3 pieces.
const Fields kLine = {{"YJ", 10},   {"YJ_HS", 11.3}, {"ZK", 90}, {"DJ", 9},     {"DJ_HS", 10.17}, {"RT", 13},
                      {"SL", 3},    {"JE", 27},      {"SE", 3.51}, {"HJ", 30.51}, {"ZP", 0}};

// Two places is the common ground of the cases; withDecimals starts from it, so a case states only
// the decimals it is about.
LineSettings twoPlaces()
{
    LineSettings s;
    s.QtyDecimals = 2;
    s.PriceDecimals = 2;
    s.DiscountDecimals = 2;
    s.AmountDecimals = 2;
    return s;
}

MapLineFields makeLine(const Fields& base, const Fields& overrides)
{
    MapLineFields line;
    for (auto it = base.begin(); it != base.end(); ++it)
        line.set(it.key(), it.value());
    // The overrides are written after the base and so win. They may also add a field the base
    // lacks, such as XS or YDSL.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        line.set(it.key(), it.value());
    return line;
}

// Every field is as before except the changed ones.
void expectChanges(const Fields& before, const MapLineFields& after, const Fields& changes)
{
    // The expected line is the old line with the changes laid over it, so a field that should stay
    // put is checked as strictly as one that should move.
    Fields expected = before;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        expected.insert(it.key(), it.value());
    // Keys of both sides are joined, so a field that the calculation adds is noticed too. WFSL in
    // the sale case SL_XD is in neither kLine nor the overrides, and passes only because the
    // changes name it.
    QStringList keys = expected.keys() + after.values().keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        // A missing field would otherwise read as some default number and could match by chance.
        // The ASSERT leaves this helper only; the calling test goes on with its remaining checks.
        ASSERT_TRUE(after.has(key) && expected.contains(key));
        EXPECT_DOUBLE_EQ(after.get(key), expected.value(key));
    }
}

// Picks the function under test: Sale runs CalcSaleLine, Order runs CalcOrderLine. The same edit
// can give different results in the two.
enum class Calc { Sale, Order };

struct EditCase {
    const char* name;
    Calc calc;
    QString field;
    Fields overrides;  // the line as the edit left it
    Fields changes;    // what the recomputation writes (fields written with their old value omitted)
    // These last three members have defaults and are filled by position, so a case that sets its
    // own settings or base must write the doses as well, as the LineDecimals cases do with 0.
    double doses = 0;
    LineSettings settings = twoPlaces();
    Fields base = kLine;
};

// googletest finds this by argument lookup, so it must stay in the namespace of EditCase. A
// failure then shows the case's name instead of the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditTest, RecomputesTheLineFromTheEditedField)
{
    const EditCase& c = GetParam();
    ScriptedPrompter prompter;
    MapLineFields line = makeLine(c.base, c.overrides);
    // Taken after the overrides, so the user's own edit belongs to the starting state and is not
    // listed among the changes.
    const Fields before = line.values();
    // The flag must be true on entry: with false both functions return without touching the line,
    // as ACallWithTheFlagClearedTouchesNothing shows.
    bool enabled = true;
    if (c.calc == Calc::Sale)
        CalcSaleLine(nullptr, c.field, line, enabled, c.doses, c.settings);
    else
        CalcOrderLine(nullptr, c.field, line, enabled, c.settings);
    expectChanges(before, line, c.changes);
    // The functions clear the flag while they write; left cleared, it would turn the next edit of
    // the line into a no-op.
    EXPECT_TRUE(enabled);
    EXPECT_EQ(prompter.count(), 0);
}

// Three pieces at 8 and 13 % tax: JE is 3 x 8 = 24, HJ is 3 x 9.04 = 27.12, and SE is the
// difference, 3.12.
const Fields kAmounts24 = {{"JE", 24}, {"HJ", 27.12}, {"SE", 3.12}};

// Takes the first map by value, so the shared kAmounts24 is not altered. On a key found in both
// maps the second one wins.
Fields with(Fields a, const Fields& b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    LineSale, LineEditTest,
    ::testing::Values(
        EditCase{"YJ", Calc::Sale, "YJ", {{"YJ", 20}},
                 {{"YJ_HS", 22.6}, {"DJ", 18}, {"DJ_HS", 20.34}, {"JE", 54}, {"HJ", 61.02}, {"SE", 7.02}}},
        EditCase{"DJ", Calc::Sale, "DJ", {{"DJ", 8}}, with(kAmounts24, {{"DJ_HS", 9.04}, {"ZK", 80}})},
        EditCase{"DJ_NoListPrice", Calc::Sale, "DJ", {{"YJ", 0}, {"YJ_HS", 0}, {"DJ", 8}},
                 with(kAmounts24, {{"DJ_HS", 9.04}, {"YJ", 8.89}, {"YJ_HS", 10.05}})},
        EditCase{"DJ_NoListPriceNoDiscount", Calc::Sale, "DJ", {{"YJ", 0}, {"YJ_HS", 0}, {"ZK", 0}, {"DJ", 8}},
                 with(kAmounts24, {{"DJ_HS", 9.04}})},
        EditCase{"YJ_HS", Calc::Sale, "YJ_HS", {{"YJ_HS", 22.6}},
                 {{"YJ", 20}, {"DJ_HS", 20.34}, {"DJ", 18}, {"JE", 54}, {"HJ", 61.02}, {"SE", 7.02}}},
        EditCase{"DJ_HS_RecomputesListPrice", Calc::Sale, "DJ_HS", {{"DJ_HS", 9.04}, {"YJ", 5}},
                 with(kAmounts24, {{"DJ", 8}, {"ZK", 80}, {"YJ", 10}})},
        EditCase{"DJ_HS_NoListPrice", Calc::Sale, "DJ_HS", {{"YJ", 0}, {"YJ_HS", 0}, {"DJ_HS", 9.04}},
                 with(kAmounts24, {{"DJ", 8}, {"YJ_HS", 10.04}, {"YJ", 8.88}})},
        EditCase{"ZK", Calc::Sale, "ZK", {{"ZK", 80}}, with(kAmounts24, {{"DJ", 8}, {"DJ_HS", 9.04}})},
        EditCase{"RT_KeepsPricesWithTax", Calc::Sale, "RT", {{"RT", 17}},
                 {{"YJ", 9.66}, {"DJ", 8.69}, {"JE", 26.07}, {"SE", 4.44}}},
        EditCase{"HJ", Calc::Sale, "HJ", {{"HJ", 36}},
                 {{"DJ_HS", 12}, {"DJ", 10.62}, {"YJ_HS", 13.33}, {"YJ", 11.8}, {"JE", 31.86}, {"SE", 4.14}}},
        EditCase{"HJ_NoQuantityKeepsUnitPrice", Calc::Sale, "HJ",
                 {{"SL", 0}, {"HJ", 36}, {"DJ", 0}, {"YJ", 0}, {"YJ_HS", 0}},
                 {{"DJ", 9}, {"YJ_HS", 11.3}, {"YJ", 10}, {"JE", 31.86}, {"SE", 4.14}}},
        EditCase{"JE", Calc::Sale, "JE", {{"JE", 30}}, {{"HJ", 33.51}}},
        EditCase{"SE", Calc::Sale, "SE", {{"SE", 4}}, {{"HJ", 31}}},
        EditCase{"XS_QuantityFromDoses", Calc::Sale, "XS", {{"XS", 2}},
                 {{"SL", 6}, {"JE", 54}, {"HJ", 61.02}, {"SE", 7.02}}, 3},
        EditCase{"SL_XD", Calc::Sale, "SL_XD", {{"SL", 5}}, {{"WFSL", 5}, {"JE", 45}, {"HJ", 50.85}, {"SE", 5.85}}},
        EditCase{"SL", Calc::Sale, "SL", {{"SL", 5}}, {{"JE", 45}, {"HJ", 50.85}, {"SE", 5.85}}},
        EditCase{"GiftLineIsFree", Calc::Sale, "SL", {{"SL", 5}, {"ZP", 1}}, {{"JE", 0}, {"SE", 0}, {"HJ", 0}}},
        // A discount of 0 carries none: the prices stay (not DJ := YJ x 0 / 100).
        EditCase{"ZK_Zero", Calc::Sale, "ZK", {{"ZK", 0}}, {}},
        EditCase{"YJ_WithZeroDiscount", Calc::Sale, "YJ", {{"YJ", 20}, {"ZK", 0}}, {{"YJ_HS", 22.6}}},
        EditCase{"YJ_HS_WithZeroDiscount", Calc::Sale, "YJ_HS", {{"YJ_HS", 22.6}, {"ZK", 0}}, {{"YJ", 20}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases that differ from a sale matter most here. A new rate keeps the prices without tax: 10
// x 1.17 = 11.7 and 9 x 1.17 = 10.53, so HJ is 3 x 10.53 = 31.59 and JE stays 27. An edited DJ_HS
// sets the discount, 9.04 / 11.3 = 80 %, but leaves a list price that is not 0. SL_DH also keeps
// the open quantity, 5 - 2 = 3. A line with ZP set is charged like any other.
INSTANTIATE_TEST_SUITE_P(
    LineOrder, LineEditTest,
    ::testing::Values(
        EditCase{"YJ", Calc::Order, "YJ", {{"YJ", 20}},
                 {{"YJ_HS", 22.6}, {"DJ", 18}, {"DJ_HS", 20.34}, {"JE", 54}, {"HJ", 61.02}, {"SE", 7.02}}},
        EditCase{"DJ", Calc::Order, "DJ", {{"DJ", 8}}, with(kAmounts24, {{"DJ_HS", 9.04}, {"ZK", 80}})},
        EditCase{"YJ_HS", Calc::Order, "YJ_HS", {{"YJ_HS", 22.6}},
                 {{"YJ", 20}, {"DJ_HS", 20.34}, {"DJ", 18}, {"JE", 54}, {"HJ", 61.02}, {"SE", 7.02}}},
        EditCase{"DJ_HS_LeavesListPrice", Calc::Order, "DJ_HS", {{"DJ_HS", 9.04}, {"YJ", 5}},
                 with(kAmounts24, {{"DJ", 8}, {"ZK", 80}})},
        EditCase{"DJ_HS_NoListPrice", Calc::Order, "DJ_HS", {{"YJ", 0}, {"YJ_HS", 0}, {"DJ_HS", 9.04}},
                 with(kAmounts24, {{"DJ", 8}, {"YJ_HS", 10.04}, {"YJ", 8.88}})},
        EditCase{"ZK", Calc::Order, "ZK", {{"ZK", 80}}, with(kAmounts24, {{"DJ", 8}, {"DJ_HS", 9.04}})},
        EditCase{"RT_KeepsPricesWithoutTax", Calc::Order, "RT", {{"RT", 17}},
                 {{"YJ_HS", 11.7}, {"DJ_HS", 10.53}, {"HJ", 31.59}, {"SE", 4.59}}},
        EditCase{"HJ", Calc::Order, "HJ", {{"HJ", 36}},
                 {{"DJ_HS", 12}, {"DJ", 10.62}, {"YJ_HS", 13.33}, {"YJ", 11.8}, {"JE", 31.86}, {"SE", 4.14}}},
        EditCase{"JE", Calc::Order, "JE", {{"JE", 30}}, {{"HJ", 33.51}}},
        EditCase{"SE", Calc::Order, "SE", {{"SE", 4}}, {{"HJ", 31}}},
        EditCase{"SL_DH", Calc::Order, "SL_DH", {{"SL", 5}, {"YDSL", 2}},
                 {{"WDSL", 3}, {"JE", 45}, {"HJ", 50.85}, {"SE", 5.85}}},
        EditCase{"XS_NotRecognised", Calc::Order, "XS", {{"XS", 2}}, {}, 3},
        EditCase{"SL_XD_NotRecognised", Calc::Order, "SL_XD", {{"SL", 5}}, {{"JE", 45}, {"HJ", 50.85}, {"SE", 5.85}}},
        EditCase{"GiftLineIsCharged", Calc::Order, "SL", {{"SL", 5}, {"ZP", 1}},
                 {{"JE", 45}, {"HJ", 50.85}, {"SE", 5.85}}},
        EditCase{"ZK_Zero", Calc::Order, "ZK", {{"ZK", 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The price decimals stay at two, so a difference in a result comes from one of the three values
// passed in.
LineSettings withDecimals(int qty, int discount, int amount)
{
    LineSettings s = twoPlaces();
    s.QtyDecimals = qty;
    s.DiscountDecimals = discount;
    s.AmountDecimals = amount;
    return s;
}

// Untaxed lines, so that the decimals alone make the difference.
const Fields kUntaxed = {{"YJ", 7},  {"YJ_HS", 3}, {"ZK", 100}, {"DJ", 3}, {"DJ_HS", 2},
                         {"RT", 0},  {"SL", 1},    {"JE", 3},   {"SE", 0}, {"HJ", 3}};
// At three pieces the amount is 3.75, which becomes 4 without decimals and stays 3.75 with two.
// The amounts start at 0, so that a recomputed amount shows as a change.
const Fields kQuarterPrice = {{"YJ", 1.25}, {"YJ_HS", 1.25}, {"ZK", 100}, {"DJ", 1.25}, {"DJ_HS", 1.25},
                              {"RT", 0},    {"SL", 3},       {"JE", 0},   {"SE", 0},    {"HJ", 0}};

// On the untaxed line the discount is 2 / 3, DJ_HS over YJ_HS: a sale rounds it to its one place,
// 66.7, an order keeps 66.67 whatever the setting. SaleHJToAmountDecimals rounds JE 5.5 to 6 while
// the typed HJ stays 5.5, so SE becomes 5.5 - 6 = -0.5. In the doses case 0.5 x 3 = 1.5 is rounded
// to 2 pieces first, and the amount is 2 x 1.25 = 2.5.
INSTANTIATE_TEST_SUITE_P(
    LineDecimals, LineEditTest,
    ::testing::Values(
        EditCase{"SaleDiscountToOnePlace", Calc::Sale, "DJ_HS", {}, {{"DJ", 2}, {"ZK", 66.7}, {"YJ", 3}, {"JE", 2}, {"HJ", 2}},
                 0, withDecimals(2, 1, 2), kUntaxed},
        EditCase{"PurchaseDiscountAlwaysTwoPlaces", Calc::Order, "DJ_HS", {}, {{"DJ", 2}, {"ZK", 66.67}, {"JE", 2}, {"HJ", 2}},
                 0, withDecimals(2, 1, 2), kUntaxed},
        EditCase{"SaleAmountsWithoutDecimals", Calc::Sale, "SL", {}, {{"JE", 4}, {"HJ", 4}}, 0,
                 withDecimals(2, 2, 0), kQuarterPrice},
        EditCase{"PurchaseAmountsTwoPlaces", Calc::Order, "SL", {}, {{"JE", 3.75}, {"HJ", 3.75}}, 0,
                 withDecimals(2, 2, 0), kQuarterPrice},
        EditCase{"SaleHJToAmountDecimals", Calc::Sale, "HJ", {{"HJ", 5.5}},
                 {{"DJ_HS", 1.83}, {"DJ", 1.83}, {"YJ_HS", 1.83}, {"YJ", 1.83}, {"JE", 6}, {"SE", -0.5}}, 0,
                 withDecimals(2, 2, 0), kQuarterPrice},
        EditCase{"QuantityFromDosesToQtyDecimals", Calc::Sale, "XS", {{"XS", 0.5}}, {{"SL", 2}, {"JE", 2.5}, {"HJ", 2.5}},
                 3, withDecimals(0, 2, 2), kQuarterPrice}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Overflow, guard -----------------------------------------------------------------------

TEST(LineAmounts, OverflowStoresZeroNamesTheFieldAndGoesOn)
{
    // The prompter must exist before the calculation runs: it takes the message in place of a
    // person, and the text is checked below.
    ScriptedPrompter prompter;
    // 1e9 x 1000 pieces makes an amount of 1e12. The unit price with tax, 1.13e9, and the
    // discount, 1e9 / 10 x 100 = 1e10, are still accepted, so only the amounts overflow.
    MapLineFields line = makeLine(kLine, {{"DJ", 1e9}, {"SL", 1000}});
    bool enabled = true;
    CalcSaleLine(nullptr, "DJ", line, enabled, 0, twoPlaces());

    EXPECT_DOUBLE_EQ(line.get("DJ_HS"), 1.13e9);
    EXPECT_DOUBLE_EQ(line.get("ZK"), 1e10);
    EXPECT_EQ(line.get("JE"), 0);
    EXPECT_EQ(line.get("HJ"), 0);
    // With JE and HJ both stored as 0 their difference is 0 too, so SE brings no third message.
    EXPECT_EQ(line.get("SE"), 0);
    // An ASSERT, because the lines below index the prompts; with fewer than two they would read
    // past the end.
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("[金额]的值[1000000000000]超出允许范围！"));
    EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("[价税合计]的值[1130000000000]超出允许范围！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompter.last().flags, mb::Ok);
    EXPECT_TRUE(enabled);
}

// Stands in for a dataset whose writes raise the window's change handler again.
class ReenteringLine : public MapLineFields {
public:
    ReenteringLine(const Fields& values, bool& enabled) : enabled_(enabled)
    {
        // The qualified call goes round the override below, so filling the line starts no
        // recomputation and leaves the write counter at 0.
        for (auto it = values.begin(); it != values.end(); ++it)
            MapLineFields::set(it.key(), it.value());
    }
    void set(const QString& field, double value) override
    {
        // The value is stored before the nested call, as with a dataset that reports a change
        // after it has happened.
        MapLineFields::set(field, value);
        ++nested;
        // Once one write has seen the flag set, this stays false, so a single unguarded write
        // among many is still reported.
        flagWhileNested = flagWhileNested && !enabled_;
        // Bounds the recursion if the guard ever fails, so the test ends with a wrong count
        // instead of a stack overflow.
        if (nested > 20)  // a recomputation that recurses would never end
            return;
        // The nested call gets the very flag that the outer call has cleared, and must therefore
        // return before it writes.
        CalcSaleLine(nullptr, field, *this, enabled_, 0, twoPlaces());
    }
    int nested = 0;
    bool flagWhileNested = true;

private:
    // A reference to the test's own variable, which must outlive the line. A copy would never show
    // the outer call's change, and the guard could not work.
    bool& enabled_;
};

TEST(LineAmounts, NestedCallsReturnAtOnce)
{
    bool enabled = true;
    // The base line and its override are built in a plain line first; only the finished values go
    // into the reentering one.
    ReenteringLine line(makeLine(kLine, {{"YJ", 20}}).values(), enabled);
    CalcSaleLine(nullptr, "YJ", line, enabled, 0, twoPlaces());

    MapLineFields plain = makeLine(kLine, {{"YJ", 20}});
    bool plainEnabled = true;
    CalcSaleLine(nullptr, "YJ", plain, plainEnabled, 0, twoPlaces());

    EXPECT_TRUE(enabled);
    // One write for each field that an edited YJ moves: YJ_HS, DJ, DJ_HS, JE, HJ and SE. A higher
    // count would mean that a nested call wrote as well.
    EXPECT_EQ(line.nested, 6);
    EXPECT_TRUE(line.flagWhileNested);
    // The line without a change handler is the yardstick: reentry must not alter a single value.
    EXPECT_EQ(line.values(), plain.values());
}

// Both functions honour the same guard. The flag also has to come back false: a call that finds it
// cleared must not set it, or it would lift the guard of the outer call still at work.
TEST(LineAmounts, ACallWithTheFlagClearedTouchesNothing)
{
    MapLineFields line = makeLine(kLine, {{"YJ", 20}});
    const Fields before = line.values();
    bool enabled = false;
    CalcSaleLine(nullptr, "YJ", line, enabled, 0, twoPlaces());
    CalcOrderLine(nullptr, "YJ", line, enabled, twoPlaces());
    EXPECT_EQ(line.values(), before);
    EXPECT_FALSE(enabled);
}

// Refuses every write, so the first field a calculation stores ends it with an exception.
class FailingLine : public MapLineFields {
public:
    void set(const QString&, double) override { throw std::runtime_error("read-only line"); }
};

TEST(LineAmounts, TheFlagIsRestoredWhenAWriteFails)
{
    FailingLine line;
    bool enabled = true;
    EXPECT_THROW(CalcOrderLine(nullptr, "DJ", line, enabled, twoPlaces()), std::runtime_error);
    // The exception passes through the calculation, so the flag has to be restored on that way out
    // as well; otherwise one failed write would stop all later recomputations of the line.
    EXPECT_TRUE(enabled);
}

// At -100 % the divisor 1 + RT / 100 is 0. A sale derives the prices without tax by dividing by
// it, so YJ and DJ must keep 10 and 9, and no message about a value out of range may appear.
TEST(LineAmounts, ATaxRateOfMinusHundredLeavesThePricesItWouldDivide)
{
    ScriptedPrompter prompter;
    MapLineFields line = makeLine(kLine, {{"RT", -100}});
    bool enabled = true;
    CalcSaleLine(nullptr, "RT", line, enabled, 0, twoPlaces());
    EXPECT_DOUBLE_EQ(line.get("YJ"), 10);
    EXPECT_DOUBLE_EQ(line.get("DJ"), 9);
    EXPECT_EQ(prompter.count(), 0);
}

// ---- Re-pricing by price basis -------------------------------------------------------------

struct RepriceCase {
    const char* name;
    QString mode;
    QString purchaseBasis;  // JJ_GZFS
    QString saleBasis;      // SJ_GZFS
    Fields overrides;
    Fields changes;
    // With 1 the defaults below are written to the line before it is priced; with 0 they are
    // ignored.
    int initMode = 0;
    double defaultZK = 0;
    double defaultRT = 0;
};

// Serves RepriceCase as the overload above serves EditCase.
void PrintTo(const RepriceCase& c, std::ostream* os)
{
    *os << c.name;
}

class RepriceTest : public ::testing::TestWithParam<RepriceCase> {};

TEST_P(RepriceTest, RepricesTheLineFromItsBasis)
{
    const RepriceCase& c = GetParam();
    ScriptedPrompter prompter;
    LineSettings s = twoPlaces();
    // Both bases are set in each case, often to different fields, so pricing by the wrong one
    // gives wrong numbers.
    s.JJ_GZFS = c.purchaseBasis;
    s.SJ_GZFS = c.saleBasis;
    MapLineFields line = makeLine(kLine, c.overrides);
    const Fields before = line.values();
    // Takes no enabled flag, unlike the two edit functions.
    CalcPurchaseLine(nullptr, c.mode, line, c.initMode, c.defaultZK, c.defaultRT, s);
    expectChanges(before, line, c.changes);
    EXPECT_EQ(prompter.count(), 0);
}

// Mode JJ prices by the purchase basis and SJ by the sale basis; an empty basis counts as DJ. A
// basis that is none of the four prices, here LSJ, applies the discount to the list price: 20 x 90
// % = 18, with YJ_HS left at 11.3. The mode also decides about a line with ZP set: JJ charges it,
// SJ makes its amounts 0.
INSTANTIATE_TEST_SUITE_P(
    LineBasis, RepriceTest,
    ::testing::Values(
        RepriceCase{"Purchase_YJ", "JJ", "YJ", "DJ_HS", {{"YJ", 20}},
                    {{"YJ_HS", 22.6}, {"DJ", 18}, {"DJ_HS", 20.34}, {"JE", 54}, {"HJ", 61.02}, {"SE", 7.02}}},
        RepriceCase{"Purchase_EmptyIsDJ", "JJ", "", "YJ", {{"DJ", 8}}, with(kAmounts24, {{"DJ_HS", 9.04}, {"ZK", 80}})},
        RepriceCase{"Purchase_YJ_HS", "JJ", "YJ_HS", "", {{"YJ_HS", 22.6}},
                    {{"YJ", 20}, {"DJ_HS", 20.34}, {"DJ", 18}, {"JE", 54}, {"HJ", 61.02}, {"SE", 7.02}}},
        RepriceCase{"Purchase_DJ_HS_AsOrderLine", "JJ", "DJ_HS", "", {{"DJ_HS", 9.04}, {"YJ", 5}},
                    with(kAmounts24, {{"DJ", 8}, {"ZK", 80}})},
        RepriceCase{"Purchase_OtherBasisDiscountsTheListPrice", "JJ", "LSJ", "", {{"YJ", 20}},
                    {{"DJ", 18}, {"DJ_HS", 20.34}, {"JE", 54}, {"HJ", 61.02}, {"SE", 7.02}}},
        RepriceCase{"Purchase_GiftIsCharged", "JJ", "DJ", "", {{"DJ", 8}, {"ZP", 1}},
                    with(kAmounts24, {{"DJ_HS", 9.04}, {"ZK", 80}})},
        RepriceCase{"Sale_UsesSaleBasis", "SJ", "YJ", "DJ", {{"DJ", 8}}, with(kAmounts24, {{"DJ_HS", 9.04}, {"ZK", 80}})},
        RepriceCase{"Sale_GiftIsFree", "SJ", "", "", {{"DJ", 8}, {"ZP", 1}},
                    {{"DJ_HS", 9.04}, {"ZK", 80}, {"JE", 0}, {"SE", 0}, {"HJ", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ZK and ZK_XS both price from the discount, 10 x 80 % = 8, and differ on a ZP line: ZK charges
// it, ZK_XS does not. In InitSetsRateFirst the rate 17 is in place before pricing, so DJ_HS is 8 x
// 1.17 = 9.36; the default discount of 100 does not last, as basis DJ recomputes it to 8 / 10 = 80
// %. A default rate of 0 leaves the line's 13, while a default discount of 0 is written.
INSTANTIATE_TEST_SUITE_P(
    LineDiscount, RepriceTest,
    ::testing::Values(
        RepriceCase{"Purchase", "ZK", "YJ_HS", "", {{"ZK", 80}, {"ZP", 1}}, with(kAmounts24, {{"DJ", 8}, {"DJ_HS", 9.04}})},
        RepriceCase{"Sale", "ZK_XS", "", "YJ_HS", {{"ZK", 80}, {"ZP", 1}},
                    {{"DJ", 8}, {"DJ_HS", 9.04}, {"JE", 0}, {"SE", 0}, {"HJ", 0}}},
        RepriceCase{"ZeroLeavesPrices", "ZK_XS", "", "", {{"ZK", 0}}, {}},
        RepriceCase{"InitSetsDiscountFirst", "ZK", "", "", {}, with(kAmounts24, {{"ZK", 80}, {"DJ", 8}, {"DJ_HS", 9.04}}),
                    1, 80, 0},
        RepriceCase{"InitSetsRateFirst", "JJ", "DJ", "", {{"DJ", 8}},
                    {{"ZK", 80}, {"RT", 17}, {"DJ_HS", 9.36}, {"YJ_HS", 11.7}, {"JE", 24}, {"HJ", 28.08}, {"SE", 4.08}},
                    1, 100, 17},
        RepriceCase{"InitWritesAZeroDiscount", "ZK", "", "", {}, {{"ZK", 0}}, 1, 0, 0},
        RepriceCase{"NoInitIgnoresDefaults", "ZK", "", "", {}, {}, 0, 50, 17}),
    [](const auto& info) { return std::string(info.param.name); });

// The header's whole-document discount of 0, then an edit of the list price on one line.
TEST(LineAmounts, AZeroDiscountNeverZeroesThePrices)
{
    MapLineFields line = makeLine(kLine, {});
    bool enabled = true;
    // The discount is stored before the call, because the calculation reads it from the line.
    line.set("ZK", 0);
    CalcPurchaseLine(nullptr, "ZK_XS", line, 0, 0, 0, twoPlaces());
    // The second step matters as the line still carries the 0 discount. Only YJ_HS follows the new
    // list price, 12 x 1.13 = 13.56; the unit prices and the total stay.
    line.set("YJ", 12);
    CalcSaleLine(nullptr, "YJ", line, enabled, 0, twoPlaces());
    EXPECT_DOUBLE_EQ(line.get("DJ"), 9);
    EXPECT_DOUBLE_EQ(line.get("DJ_HS"), 10.17);
    EXPECT_DOUBLE_EQ(line.get("YJ_HS"), 13.56);
    EXPECT_DOUBLE_EQ(line.get("HJ"), 30.51);
}

}  // namespace
