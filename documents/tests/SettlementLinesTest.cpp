/*
 * Checks how settlement lines are filled from a set of payment methods, and where the paid amount
 * ends up. A fixture builds both row sets in memory, and one test runs in sequence on the same
 * lines, so each step starts from the rows the previous one left.
 */
#include "SettlementLines.h"

#include "db/Db.h"
#include "db/RowSet.h"

#include <gtest/gtest.h>

namespace {

// Sets in memory over a connection that is never opened.
struct Sets {
    // Must stay declared before the two sets: members initialise in declaration order, and both
    // are constructed from it.
    db::Connection none;
    RowSet methods{none};
    RowSet lines{none};
    Sets()
    {
        for (const char* c : {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"}) {
            methods.AddColumn({c, "varchar"});
            lines.AddColumn({c, "varchar"});
        }
        methods.AddColumn({"LX", "int"});
        for (const char* c : {"ID", "PH"})
            lines.AddColumn({c, "varchar"});
        lines.AddColumn({"XH", "int"});
        lines.AddColumn({"JSJE", "numeric", 2});
        auto method = [this](const char* bm, const char* mc, int lx, const char* km) {
            const int r = methods.Append();
            methods.setValue(r, "BM", bm);
            methods.setValue(r, "MC", mc);
            methods.setValue(r, "LX", lx);
            methods.setValue(r, "KMBM", km);
        };
        method("01", "现金", 0, "1001");
        method("02", "银行", 1, "1002");
        method("09", "多帐户", 9, "");
    }
};

}  // namespace

TEST(StockInSettlement, AMethodGivesItsLinesAndThePaidAmountLandsOnTheShownOne)
{
    Sets s;
    EXPECT_FALSE(documents::FillSettlementLines(s.lines, s.methods, 1, "R1", "02", 50));
    ASSERT_EQ(s.lines.count(), 1);
    EXPECT_EQ(s.lines.value(0, "KMBM").toString(), "1002");
    EXPECT_EQ(s.lines.value(0, "JSJE").toDouble(), 50);

    // The lines still hold the first call's row with 50; afterwards there are two rows for three
    // methods, and the 80 sits on the second alone.
    EXPECT_TRUE(documents::FillSettlementLines(s.lines, s.methods, 2, "R1", "02", 80)) << "kind 9: one per other method";
    ASSERT_EQ(s.lines.count(), 2);
    EXPECT_EQ(s.lines.value(1, "XH").toInt(), 2);
    EXPECT_EQ(s.lines.value(1, "ID").toString(), "R1");
    EXPECT_TRUE(s.lines.value(0, "JSJE").isNull());
    EXPECT_EQ(s.lines.value(1, "JSJE").toDouble(), 80) << "on the line of the method shown";

    // Gives PH a value first, so that the null check below proves the call clears it along with
    // the 80.
    s.lines.setValue(1, "PH", "X");
    documents::PutPaidNowOnFirstLine(s.lines, 30);
    EXPECT_EQ(s.lines.value(0, "JSJE").toDouble(), 30);
    EXPECT_TRUE(s.lines.value(1, "JSJE").isNull());
    EXPECT_TRUE(s.lines.value(1, "PH").isNull());
}
