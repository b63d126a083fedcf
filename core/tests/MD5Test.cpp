#include "base/MD5.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

TEST(MD5, Rfc1321VectorsInUpperCase)
{
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToMD5Hex(QString::fromLatin1(c.text), "N"), QLatin1String(c.digest)) << c.text;
}

TEST(MD5, LengthsAroundTheLastBlock)
{
    // 55 bytes still leave room for the length field in the last block; 56 do not.
    const struct {
        int length;
        const char* digest;
    } cases[] = {
        {55, "EF1772B6DFF9A122358552954AD0DF65"},
        {56, "3B0C8AC703F828B04C6C197006D17218"},
        {63, "B06521F39153D618550606BE297466D5"},
        {64, "014842D480B571495A4A0363793F7367"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToMD5Hex(QString(c.length, u'a'), "0"), QLatin1String(c.digest)) << c.length;
}

TEST(MD5, ChineseTextIsDigestedAsItsGbkBytes)
{
    EXPECT_EQ(StrToMD5Hex(QStringLiteral("中"), "N"), "5301DA37E5FFCA1823A5CEF67488D4BF");  // D6 D0
    const QString text = QStringLiteral("药店管理");
    const QString overUtf8 =
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    EXPECT_NE(StrToMD5Hex(text, "N"), overUtf8);
    EXPECT_EQ(StrToMD5Hex(QStringLiteral("ab中"), "N"),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray("ab\xD6\xD0"), QCryptographicHash::Md5).toHex().toUpper()));
}

TEST(MD5, OnlyCapitalQQuotes)
{
    EXPECT_EQ(StrToMD5Hex("abc", "Q"), "'900150983CD24FB0D6963F7D28E17F72'");
    EXPECT_EQ(StrToMD5Hex("abc", "q"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(StrToMD5Hex("abc", "N"), "900150983CD24FB0D6963F7D28E17F72");
}
