#include "docs/ScanEntry.h"

#include <gtest/gtest.h>

TEST(ClassifyScanEntry, EachTextReadsOneWay)
{
    const struct {
        QString text;
        ScanEntryKind kind;
        double number;
        const char* kept;
    } cases[] = {
        {"", ScanEntryKind::Empty, 0, ""},
        {"   ", ScanEntryKind::Empty, 0, ""},
        {"+3", ScanEntryKind::Quantity, 3, "+3"},
        {" +2.5 ", ScanEntryKind::Quantity, 2.5, "+2.5"},  // a quantity before a price
        {"+-1", ScanEntryKind::Quantity, -1, "+-1"},
        {"+", ScanEntryKind::Barcode, 0, "+"},
        {"+1234567890123", ScanEntryKind::Barcode, 0, "+1234567890123"},  // 13 digits after "+" ...
        {"+123456789012", ScanEntryKind::Quantity, 123456789012, "+123456789012"},  // ... 12 are a quantity
        {"12.5", ScanEntryKind::Price, 12.5, "12.5"},
        {"12", ScanEntryKind::Barcode, 0, "12"},  // no point: a code
        {"1234567890.12", ScanEntryKind::Barcode, 0, "1234567890.12"},  // 13 characters
        {"1.2.3", ScanEntryKind::Barcode, 0, "1.2.3"},
        {"6901234567892", ScanEntryKind::Barcode, 0, "6901234567892"},
        {"AMXL", ScanEntryKind::Barcode, 0, "AMXL"},
        {"1234567890123456789", ScanEntryKind::Barcode, 0, "1234567890123456789"},
        {"81234560000000000001", ScanEntryKind::TraceCode, 0, "81234560000000000001"},
        {QStringLiteral("阿莫西林胶囊零点二五克十粒"), ScanEntryKind::TraceCode, 0, "阿莫西林胶囊零点二五克十粒"},  // 26 GBK bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ScanEntry e = ClassifyScanEntry(c.text);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.text, QString::fromUtf8(c.kept));
    }
}

// The stock-in's box also knows the settlement methods and package texts, at their place in the
// order; a box without those steps reads the same texts further on.
TEST(ClassifyScanEntry, TheOptionalStepsTakeTheirPlaceInTheOrder)
{
    const ScanSteps stockIn{{"01", "02", "A"}, true};
    const struct {
        QString text;
        ScanEntryKind withSteps;
        int codeRow;
        ScanEntryKind without;
    } cases[] = {
        {"02", ScanEntryKind::SettlementCode, 1, ScanEntryKind::Barcode},
        {" a ", ScanEntryKind::SettlementCode, 2, ScanEntryKind::Barcode},  // any case
        {"03", ScanEntryKind::Barcode, -1, ScanEntryKind::Barcode},         // not a method
        {"+1", ScanEntryKind::Quantity, -1, ScanEntryKind::Quantity},       // a quantity comes first
        {"1.", ScanEntryKind::Price, -1, ScanEntryKind::Price},             // so does a price
        {"H1-2-国药准字H1-4", ScanEntryKind::PackageText, -1, ScanEntryKind::Barcode},  // 17 bytes
        {"AB，CD，EFGHIJKL", ScanEntryKind::PackageText, -1, ScanEntryKind::Barcode},  // full-width commas
        {"ABCDEFGHIJ-KLMN", ScanEntryKind::Barcode, -1, ScanEntryKind::Barcode},   // 15 characters
        {"ABCDEFGHIJKLMNOP", ScanEntryKind::Barcode, -1, ScanEntryKind::Barcode},  // no separator
        {"1234567890-1234567890", ScanEntryKind::TraceCode, -1, ScanEntryKind::TraceCode},  // a trace code first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ScanEntry e = ClassifyScanEntry(c.text, stockIn);
        EXPECT_EQ(e.kind, c.withSteps);
        EXPECT_EQ(e.codeRow, c.codeRow);
        EXPECT_EQ(ClassifyScanEntry(c.text).kind, c.without);
    }
}

// A box that may not write a price, or reads no trace codes, reads those texts on as the next step
// would.
TEST(ClassifyScanEntry, APriceOrTraceCodeStepLeftOutReadsOn)
{
    ScanSteps steps{{"01"}, true};
    steps.price = false;
    steps.traceCode = false;
    const struct {
        QString text;
        ScanEntryKind kind;
    } cases[] = {
        {"12.50", ScanEntryKind::Barcode},
        {"+3", ScanEntryKind::Quantity},  // the quantity stays
        {"01", ScanEntryKind::SettlementCode},
        {"81234567890123456789", ScanEntryKind::Barcode},
        {"1234567890-1234567890", ScanEntryKind::PackageText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ClassifyScanEntry(c.text, steps).kind, c.kind);
    }
}
