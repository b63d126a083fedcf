#include "docs/AmountInWords.h"

#include <gtest/gtest.h>

TEST(AmountInWords, CapitalNumerals)
{
    const struct {
        double value;
        const char* words;
    } cases[] = {
        {0, "零元整"},
        {0.05, "伍分"},
        {0.5, "伍角整"},
        {1, "壹元整"},
        {10.5, "壹拾元伍角整"},
        {100.01, "壹佰元零壹分"},
        {1001, "壹仟零壹元整"},
        {10010, "壹万零壹拾元整"},
        {200500, "贰拾万零伍佰元整"},
        {1234567.89, "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
        {100000000, "壹亿零元整"},
        {100010000, "壹亿零壹万元整"},
        {100000001, "壹亿零零壹元整"},
        {-5, "负伍元整"},
        {-0.3, "负叁角整"},
        {0.29, "贰角玖分"},     // 28.999… fen in double precision
        {0.125, "壹角叁分"},   // a half fen rounds away from zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountInChineseWords(c.value), QString::fromUtf8(c.words)) << c.value;
}

TEST(AmountInWords, TotalLineHasCapitalsAndFigures)
{
    EXPECT_EQ(AmountInWordsTotalLine(1234.5), QStringLiteral("合计：壹仟贰佰叁拾肆元伍角整 ￥1234.50"));
    EXPECT_EQ(AmountInWordsTotalLine(0), QStringLiteral("合计：零元整 ￥"));
}
