#include "docs/AmountInWords.h"

#include <gtest/gtest.h>

TEST(AmountInWords, CapitalNumerals)
{
    const struct {
        double value;
        const char* words;
    } cases[] = {
        // 整 after 元 or 角 when there are no fen.
        {0, "零元整"},
        {1, "壹元整"},
        {0.5, "伍角整"},
        {10.5, "壹拾元伍角整"},
        // No 零元 below one yuan; a 零 between 元 and 分 when 角 is zero.
        {0.05, "伍分"},
        {10.05, "壹拾元零伍分"},
        {100.01, "壹佰元零壹分"},
        // One 零 per run of zeros inside the figures, none for the zeros that end a group.
        {1001, "壹仟零壹元整"},
        {10010, "壹万零壹拾元整"},
        {200500, "贰拾万零伍佰元整"},
        {1010000, "壹佰零壹万元整"},
        {1234567.89, "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
        {100000000, "壹亿元整"},
        {100000001, "壹亿零壹元整"},
        {100010000, "壹亿零壹万元整"},
        {120000000.3, "壹亿贰仟万元叁角整"},
        {1000000000000, "壹万亿元整"},
        // 负 before a negative amount.
        {-5, "负伍元整"},
        {-0.3, "负叁角整"},
        // Fen rounded half away from zero, in extended precision.
        {0.29, "贰角玖分"},     // 28.999… fen in double precision
        {0.125, "壹角叁分"},
        {-0.125, "负壹角叁分"},
        {0.004, "零元整"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountInChineseWords(c.value), QString::fromUtf8(c.words)) << c.value;
}

TEST(AmountInWords, TotalLineHasCapitalsAndFigures)
{
    EXPECT_EQ(AmountInWordsTotalLine(1234.5), QStringLiteral("合计：壹仟贰佰叁拾肆元伍角整 ￥1234.50"));
    EXPECT_EQ(AmountInWordsTotalLine(0), QStringLiteral("合计：零元整 ￥"));
}
