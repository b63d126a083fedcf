/*
 * Checks the functions that compute a stock-in's discount amounts, header totals and footer sums,
 * and those that reprice its lines by a whole discount or for a supplier. Each test builds its own
 * document in memory, writes line and header fields, calls the function under test and reads the
 * results back from that same document. The header totals are derived from the lines, so a test
 * sets its fields before the call. Messages are collected by a scripted prompter, which lets a
 * test count how often a total out of range was reported.
 */
#include "StockInTotals.h"

#include "CG_RKDForm.h"

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/RowSet.h"
#include "GoodsDocument.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using Fields = QList<std::pair<const char*, QVariant>>;

// A new stock-in in memory on an account set; nothing here is written to the database, so one
// kind serves.
struct StockIn {
    // Declared before the document so that it is destroyed after it: the document is built on this
    // database's connection.
    testkit::TestDatabase db{db::Kind::SQLite, testkit::Contents::BaseData};
    testkit::ScriptedPrompter prompter;
    std::unique_ptr<GoodsDocument> doc;

    // The default of two price decimals matters to the expected prices, such as the 11.11 of the
    // supplier test. The basis only goes into the settings here; RepriceForSupplier is given its
    // own as an argument.
    explicit StockIn(int priceDecimals = 2, const QString& priceBasis = QString())
    {
        LineSettings s;
        s.PriceDecimals = priceDecimals;
        s.JJ_GZFS = priceBasis;
        s.DiscountDecimals = 2;
        DocumentContext ctx{db.conn(), QStringLiteral("张三"), QStringLiteral("E0"), QString(), QStringLiteral("01"),
                            QDate(2024, 5, 6), s, {}, {}, {}, {}};
        doc = std::make_unique<GoodsDocument>(ctx, purchasing::StockInKind());
        // EXPECT rather than ASSERT, because a constructor cannot use the fatal form. Any result
        // but Created would mean the document does not start new with its single empty line, on
        // which the row numbers below rely.
        EXPECT_EQ(doc->Load("R1"), GoodsDocument::LoadResult::Created);
    }
    // The lines, each with the given fields (the first replaces the new document's empty line).
    void lines(std::initializer_list<Fields> rows)
    {
        int r = 0;
        for (const Fields& fields : rows) {
            // Row 0 exists already, so a line is appended from the second entry on; appending for
            // the first too would leave an empty line at the end.
            if (r > 0)
                doc->AppendLine();
            for (const auto& [field, value] : fields)
                doc->lines().setValue(r, field, value);
            ++r;
        }
    }
    QVariant line(int row, const char* field) const { return doc->lines().value(row, field); }
    double head(const char* field) const { return doc->headerValue(field).toDouble(); }
    // Counts messages, not mentions: a text naming the label twice still adds one. The brackets
    // keep a longer label that merely contains this one from matching.
    int told(const QString& label) const
    {
        int n = 0;
        for (const QString& t : prompter.texts())
            n += t.contains("[" + label + "]") ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(StockInTotals, DiscountAmountsHeaderTotalsAndAmountsToSettle)
{
    StockIn s;
    struct Case {
        const char* name;
        Fields fields;
        QVariant zkje;  // null: empty
    };
    // The discount amount is SL times YJ less JE, so the first case gives 3 × 12 − 28.80 = 7.20.
    // It stays empty without a list price, at ZK 100 and when the difference is zero. In the last
    // case 0.25 × 0.27 is 0.0675, and less 0.03 that ends as 0.04.
    const Case cases[] = {
        {"36 at list price less 28.80", {{"SL", 3}, {"YJ", 12}, {"ZK", 80}, {"JE", 28.8}, {"HJ", 28.8}}, 7.2},
        {"no list price", {{"SL", 2}, {"YJ", 0}, {"ZK", 80}, {"JE", 16}, {"HJ", 16}}, QVariant()},
        {"ZK 100, even with JE below the list", {{"SL", 3}, {"YJ", 12}, {"ZK", 100}, {"JE", 30}, {"HJ", 30}}, QVariant()},
        {"an empty line, its old amount cleared", {{"ZKJE", 5}}, QVariant()},
        {"list value equal to JE", {{"SL", 3}, {"YJ", 10}, {"ZK", 90}, {"JE", 30}, {"HJ", 30}}, QVariant()},
        {"parts of a cent", {{"SL", 0.25}, {"YJ", 0.27}, {"ZK", 50}, {"JE", 0.03}, {"HJ", 0.03}}, 0.04},
    };
    int r = 0;
    for (const Case& c : cases) {
        if (r > 0)
            s.doc->AppendLine();
        for (const auto& [field, value] : c.fields)
            s.doc->lines().setValue(r, field, value);
        ++r;
    }
    s.doc->setHeaderValue("TJE", 10);
    s.doc->setHeaderValue("XJS", 50);

    purchasing::CalcStockInTotals(*s.doc, nullptr);
    r = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Null is checked apart from the number, since a null QVariant also converts to 0 and the
        // next check alone would accept a stored zero.
        EXPECT_EQ(s.line(r, "ZKJE").isNull(), c.zkje.isNull());
        EXPECT_EQ(s.line(r, "ZKJE").toDouble(), c.zkje.toDouble());
        ++r;
    }
    // The two lines with a discount amount: 7.20 + 0.04. ZHJ below adds the HJ of the lines in the
    // same way: 28.80 + 16 + 30 + 30 + 0.03.
    EXPECT_EQ(s.head("ZZK"), 7.24);
    EXPECT_EQ(s.head("ZSL"), 11.25);
    EXPECT_EQ(s.head("ZHJ"), 104.83);
    EXPECT_EQ(s.head("YJS"), 94.83) << "ZHJ less TJE";
    EXPECT_EQ(s.head("WJS"), 44.83) << "less XJS";
    EXPECT_EQ(s.head("EJS"), 50);
    EXPECT_EQ(s.prompter.count(), 0);

    // Approved: the totals follow the lines, the amounts to settle stay.
    s.doc->setHeaderValue("SH", "T");
    // Raises HJ by 10 from 28.80. ZHJ must move by the same 10, while YJS keeps 94.83 instead of
    // becoming 104.83.
    s.doc->lines().setValue(0, "HJ", 38.8);
    purchasing::CalcStockInTotals(*s.doc, nullptr);
    EXPECT_EQ(s.head("ZHJ"), 114.83);
    EXPECT_EQ(s.head("YJS"), 94.83);
}

TEST(StockInTotals, ATotalOutOfRangeIsToldAndBecomesZero)
{
    StockIn s;
    // Each line's discount is 9e10 − 3e10 = 6e10, which its field takes; together they make
    // 1.2e11, which the header field does not. The JE sum of 6e10 fits, so one total can fail
    // while another is still stored.
    s.lines({{{"SL", 1}, {"YJ", 9e10}, {"ZK", 50}, {"JE", 3e10}}, {{"SL", 1}, {"YJ", 9e10}, {"ZK", 50}, {"JE", 3e10}}});
    purchasing::CalcStockInTotals(*s.doc, nullptr);
    EXPECT_EQ(s.line(1, "ZKJE").toDouble(), 6e10) << "a line's amount fits";
    EXPECT_EQ(s.head("ZZK"), 0) << "their sum does not";
    EXPECT_EQ(s.told("总折扣"), 1) << s.prompter.texts().join("|").toStdString();
    EXPECT_EQ(s.head("ZJE"), 6e10);
}

TEST(StockInTotals, SaleValueFootersRoundEachLineTimesItsQuantity)
{
    struct Case {
        int priceDecimals;
        double saleValue;
    };
    // Three lines of 0.3 at 0.02: each 0.006 before rounding, 0.018 together.
    StockIn s;
    const Fields line{{"SL", 0.3}, {"PFJ", 0.02}, {"LSJ", 0.02}, {"HYJ", 0.02}, {"JE", 0.25}};
    s.lines({line, line, line});
    // With two decimals each 0.006 becomes 0.01, so the footer shows 0.03, where rounding the sum
    // of 0.018 would give 0.02. Three decimals keep 0.006 per line, and one or none round each
    // line to zero.
    for (const Case c : {Case{2, 0.03}, Case{3, 0.018}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.priceDecimals);
        for (const char* price : {"PFJ", "LSJ", "HYJ"})
            EXPECT_DOUBLE_EQ(purchasing::FooterSum(s.doc->lines(), price, c.priceDecimals), c.saleValue) << price;
        EXPECT_DOUBLE_EQ(purchasing::FooterSum(s.doc->lines(), "JE", c.priceDecimals), 0.75) << "other columns: the sum";
        EXPECT_DOUBLE_EQ(purchasing::FooterSum(s.doc->lines(), "SL", c.priceDecimals), 0.9);
    }
}

TEST(StockInTotals, TheWholeDiscountRepricesEveryLineOnce)
{
    StockIn s;
    s.lines({{{"YPBM", "Y1"}, {"SL", 2}, {"YJ", 10}, {"ZK", 100}, {"DJ", 10}},
             {{"YPBM", "Y2"}, {"SL", 3}, {"YJ", 20}, {"ZK", 70}, {"DJ", 15}}});  // ZK typed, DJ off the list
    s.doc->setHeaderValue("ZDZK", 90);
    // ZDZK is a percentage of YJ: 10 becomes 9 and 20 becomes 18. The amounts are then 2 × 9 = 18
    // and 3 × 18 = 54, hence ZJE 72, and the discounts 2 and 6 make ZZK 8.
    EXPECT_TRUE(purchasing::ApplyWholeDiscount(*s.doc, nullptr));
    EXPECT_EQ(s.line(0, "ZK").toDouble(), 90);
    EXPECT_EQ(s.line(1, "ZK").toDouble(), 90) << "a typed discount gives way";
    EXPECT_EQ(s.line(0, "DJ").toDouble(), 9);
    EXPECT_EQ(s.line(1, "DJ").toDouble(), 18);
    EXPECT_EQ(s.line(1, "JE").toDouble(), 54);
    EXPECT_EQ(s.line(1, "ZKJE").toDouble(), 6);
    EXPECT_EQ(s.head("ZJE"), 72);
    EXPECT_EQ(s.head("ZZK"), 8);
    EXPECT_TRUE(s.doc->calcEnabled);

    // The totals are computed once for all lines: a sum out of range is told once.
    StockIn big;
    // Neither line has ZK or DJ, so the repricing itself must bring the amounts to 6e10. Each fits
    // its line, but their sum of 1.2e11 is too large for the header.
    big.lines({{{"SL", 1}, {"YJ", 6e10}}, {{"SL", 1}, {"YJ", 6e10}}});
    big.doc->setHeaderValue("ZDZK", 100);
    purchasing::ApplyWholeDiscount(*big.doc, nullptr);
    EXPECT_EQ(big.line(1, "JE").toDouble(), 6e10);
    EXPECT_EQ(big.told("总合计"), 1) << big.prompter.texts().join("|").toStdString();

    // Without lines nothing is done.
    StockIn none;
    // A new document starts with one empty line, which has to go before the case without lines can
    // be tested.
    none.doc->lines().Remove(0);
    none.doc->setHeaderValue("ZDZK", 80);
    EXPECT_FALSE(purchasing::ApplyWholeDiscount(*none.doc, nullptr));
}

TEST(StockInTotals, RepricingForTheSupplierTakesItsLastPriceOrThePurchasePrice)
{
    StockIn s;
    s.lines({{{"YPBM", "Y1"}, {"SL", 3}, {"YJ", 1}, {"ZK", 100}, {"DJ", 1}},
             {{"YPBM", "Y2"}, {"SL", 2}, {"ZK", 100}, {"DJ", 1}},
             {}});
    QList<int> asked;
    QStringList priced;
    const purchasing::SupplierPrices prices{
        [&](int row) {
            asked << row;
            // A result of 0 means no last price, and the repricing then asks the second callback.
            // Row 0 returns 9.6, which is why Y1 is missing from the drugs priced below.
            if (row != 0)
                return 0.0;
            // As the last stock-in copies them.
            for (const auto& [field, value] : Fields{{"YJ", 12}, {"YJ_HS", 12}, {"ZK", 80}, {"DJ", 9.6}, {"DJ_HS", 9.6}, {"RT", 0}})
                s.doc->lines().setValue(row, field, value);
            return 9.6;
        },
        [&](const QString& drug) {
            priced << drug;
            return drug == "Y2" ? 10.0 : 0.0;
        }};
    purchasing::RepriceForSupplier(*s.doc, 90, "", prices, nullptr);
    EXPECT_EQ(asked, (QList<int>{0, 1, 2})) << "every line once, from the first";
    EXPECT_EQ(priced, (QStringList{"Y2", ""}));
    EXPECT_EQ(s.line(0, "DJ").toDouble(), 9.6);
    EXPECT_EQ(s.line(0, "JE").toDouble(), 28.8) << "recomputed from SL";
    EXPECT_EQ(s.line(0, "HJ").toDouble(), 28.8);
    EXPECT_EQ(s.line(1, "ZK").toDouble(), 90) << "never delivered: the whole discount";
    EXPECT_EQ(s.line(1, "DJ").toDouble(), 10) << "and the purchase price in DJ";
    // The list price is worked back from the purchase price: 10 / 0.90 = 11.11 at two decimals.
    // Two units at that price are 22.22, which leaves a discount of 2.22 beside the 20 in JE.
    EXPECT_EQ(s.line(1, "YJ").toDouble(), 11.11);
    EXPECT_EQ(s.line(1, "JE").toDouble(), 20);
    EXPECT_EQ(s.line(2, "ZK").toDouble(), 90) << "a line without medicine too";
    EXPECT_EQ(s.head("ZJE"), 48.8);
    EXPECT_EQ(s.head("ZZK"), 9.42) << "7.20 and 22.22 less 20";
    EXPECT_TRUE(s.doc->calcEnabled);

    // The pricing basis names the field the purchase price goes into.
    StockIn h(2, "DJ_HS");
    h.lines({{{"YPBM", "Y2"}, {"SL", 2}, {"ZK", 100}, {"RT", 10}}});
    // The basis is passed padded and in lower case and must still select DJ_HS. With RT 10 the
    // price of 11 there gives DJ = 11 / 1.10 = 10, and two units give HJ 22.
    purchasing::RepriceForSupplier(
        *h.doc, 100, " dj_hs ", {[](int) { return 0.0; }, [](const QString&) { return 11.0; }}, nullptr);
    EXPECT_EQ(h.line(0, "DJ_HS").toDouble(), 11);
    EXPECT_EQ(h.line(0, "DJ").toDouble(), 10);
    EXPECT_EQ(h.line(0, "HJ").toDouble(), 22);
}
