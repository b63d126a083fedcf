#include "catalogue/AccountSetBuilder.h"
#include "catalogue/Catalogue.h"
#include "lists/Pinyin.h"
#include "TestDatabase.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    const char* initials;
};

template <std::size_t N>
void expectInitials(const Case (&cases)[N], db::Connection* set = nullptr)
{
    for (const auto& c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.text), set), QString::fromUtf8(c.initials)) << c.text;
}

QString gbkChar(unsigned code)
{
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    return QStringDecoder("GBK").decode(QByteArrayView(bytes, 2));
}

TEST(PinyinInitials, MedicineNames)
{
    const Case cases[] = {
        {"阿莫西林胶囊0.25g", "AMXLJN0.25g"},
        {"阿司匹林", "ASPL"},
        {"维生素C片", "WSSCP"},
        {"VC银翘片", "VCYQP"},
        {"复方丹参滴丸", "FFDSDW"},  // 参 reads shen here
        // level 2: 哌 pai, 嗪 qin, 喹 kui, 啉 lin
        {"哌嗪", "PQ"},
        {"氧氟沙星", "YFSX"},
        {"喹啉", "KL"},
        {"布洛芬缓释胶囊(芬必得)", "BLFHSJN(FBD)"},
        // ASCII passes in its case; a full-width bracket has no initial and is dropped
        {"abc XYZ-12", "abc XYZ-12"},
        {"板蓝根（冲剂）", "BLGCJ"},
        {"a", "a"},
        {"", ""},
        {"药", "Y"},
    };
    expectInitials(cases);
}

TEST(PinyinInitials, Level1Boundaries)
{
    // The first character of each initial, and the last character before it.
    struct Boundary {
        unsigned code;
        char first;
        char before;
    };
    const Boundary boundaries[] = {
        {0xB0C5, 'B', 'A'}, {0xB2C1, 'C', 'B'}, {0xB4EE, 'D', 'C'}, {0xB6EA, 'E', 'D'},
        {0xB7A2, 'F', 'E'}, {0xB8C1, 'G', 'F'}, {0xB9FE, 'H', 'G'}, {0xBBF7, 'J', 'H'},
        {0xBFA6, 'K', 'J'}, {0xC0AC, 'L', 'K'}, {0xC2E8, 'M', 'L'}, {0xC4C3, 'N', 'M'},
        {0xC5B6, 'O', 'N'}, {0xC5BE, 'P', 'O'}, {0xC6DA, 'Q', 'P'}, {0xC8BB, 'R', 'Q'},
        {0xC8F6, 'S', 'R'}, {0xCBFA, 'T', 'S'}, {0xCDDA, 'W', 'T'}, {0xCEF4, 'X', 'W'},
        {0xD1B9, 'Y', 'X'}, {0xD4D1, 'Z', 'Y'},
    };
    for (const auto& b : boundaries) {
        const unsigned lead = b.code >> 8, trail = b.code & 0xFF;
        // Previous code point in GB2312 order (rows run 0xA1..0xFE).
        const unsigned prev = trail == 0xA1 ? ((lead - 1) << 8) | 0xFE : b.code - 1;
        EXPECT_EQ(GetHanziInitial(lead, trail), QChar(b.first)) << std::hex << b.code;
        EXPECT_EQ(GetHanziInitial(prev >> 8, prev & 0xFF), QChar(b.before)) << std::hex << prev;
        EXPECT_EQ(PinyinInitials(gbkChar(b.code)), QString(QChar(b.first))) << std::hex << b.code;
    }
    // 参 alone reads S between two C characters.
    EXPECT_EQ(GetHanziInitial(0xB2, 0xCD), QChar('C'));
    EXPECT_EQ(GetHanziInitial(0xB2, 0xCE), QChar('S'));
    EXPECT_EQ(GetHanziInitial(0xB2, 0xCF), QChar('C'));
    // GBK extension characters between the GB2312 rows are ordered by code point, not by reading:
    // no neighbour tells their letter, only GG_HZ does.
    for (const unsigned code : {0xB240u, 0xB340u, 0xC580u, 0xD680u, 0xB080u, 0xCC4Au, 0xD7FAu})
        EXPECT_EQ(GetHanziInitial(code >> 8, code & 0xFF), QChar()) << std::hex << code;
    EXPECT_EQ(GetHanziInitial(0xB0, 0xA1), QChar('A'));  // 啊
    EXPECT_EQ(GetHanziInitial(0xD7, 0xF9), QChar('Z'));  // 座, last of level 1
    EXPECT_EQ(PinyinInitials(QString::fromUtf8("啊芭擦搭蛾发噶哈击喀垃妈拿哦啪期然撒塌挖昔压匝")),
              QString("ABCDEFGHJKLMNOPQRSTWXYZ"));
}

TEST(PinyinInitials, Level2CheckedByHand)
{
    const Case cases[] = {
        {"亍", "C"},  // D8A1 chu, first of level 2
        {"丌", "J"},  // D8A2 ji
        {"兀", "W"},  // D8A3 wu
        {"丐", "G"},  // D8A4 gai
        {"鼽", "Q"},  // F7FC qiu
        {"齄", "Z"},  // F7FE zha, last of level 2
        {"嘌呤", "PL"},  // E0D1 piao, DFCA ling
        {"苄", "B"},  // bian
        {"茚", "Y"},  // yin
        // the common reading where a dictionary lists an archaic one first
        {"淡豆豉", "DDC"},  // chi
        {"川芎", "CX"},     // xiong
        {"牙龈", "YY"},     // yin
        {"嗄声", "SS"},     // sha
        {"吖啶", "AD"},     // a
        {"蕃泻叶", "FXY"},  // fan
    };
    expectInitials(cases);
    EXPECT_EQ(GetHanziInitial(0xD8, 0xA1), QChar('C'));
    EXPECT_EQ(GetHanziInitial(0xF7, 0xFE), QChar('Z'));
}

TEST(PinyinInitials, OutsideTheTables)
{
    // Level-2 lead with a trail byte outside the table, and symbol rows without a set.
    EXPECT_TRUE(GetHanziInitial(0xD8, 0x80).isNull());
    EXPECT_TRUE(GetHanziInitial(0xA1, 0xA1).isNull());
    EXPECT_TRUE(GetHanziInitial(0x81, 0x40).isNull());
    // Characters outside GB2312 without a set contribute nothing; non-GBK ones are kept.
    EXPECT_EQ(PinyinInitials(QString::fromUtf8("丂A")), QString("A"));  // 8140
    EXPECT_EQ(PinyinInitials(QString::fromUtf8("ü")), QString::fromUtf8(""));  // A8B9 in GBK
    // Characters after one GBK cannot encode are translated as usual.
    const Case cases[] = {
        {"片😀", "P😀"},
        {"片😀片", "P😀P"},
        {"😀阿😀药", "😀A😀Y"},
        {"䶮片剂", "䶮PJ"},
    };
    expectInitials(cases);
}

class PinyinGgHz : public ::testing::Test {
protected:
    void SetUp() override
    {
        AccountSetBuilder builder(database_.conn(), Catalogue::builtIn(), [](const QString&) { return false; });
        ASSERT_TRUE(builder.CreateTables({"GG_HZ"}));
        const Case rows[] = {
            {"丂", "k"},  // 8140, GBK lead below 0xA0
            {"堃", "K"},  // 88D2, not in GB2312
            {"〇", "L"},  // A996, GBK symbol area
            {"䶮", "Y"},  // not in GBK at all
            {"犇", ""},   // empty initial: contributes nothing
        };
        for (const auto& r : rows)
            db::exec(database_.conn(), "insert into GG_HZ (HZ, SZM) values (:hz, :szm)",
                     {{"hz", QString::fromUtf8(r.text)}, {"szm", QString::fromUtf8(r.initials)}});
    }
    testkit::TestDatabase database_{db::Kind::SQLite};
};

TEST_F(PinyinGgHz, CharactersOutsideGb2312)
{
    db::Connection* set = &database_.conn();
    const Case cases[] = {
        {"丂", "k"},
        {"堃宁片", "KNP"},
        {"〇号", "LH"},
        {"䶮", "Y"},
        {"犇牛", "N"},
        {"喆", ""},  // GBK 86B4, not in GB2312, no row
        {"阿莫西林胶囊0.25g", "AMXLJN0.25g"},
    };
    expectInitials(cases, set);
    // The built-in tables win over GG_HZ rows.
    db::exec(database_.conn(), "insert into GG_HZ (HZ, SZM) values (:hz, 'X')", {{"hz", QString::fromUtf8("阿")}});
    EXPECT_EQ(PinyinInitials(QString::fromUtf8("阿"), set), QString("A"));
    EXPECT_EQ(GetHanziInitial(0xA9, 0x96, set), QChar('L'));
}

}  // namespace

namespace {

// A set with GG_HZ as the catalogue ships it.
class PinyinShippedGgHz : public testkit::BothKinds {
protected:
    void prepare() override
    {
        const Catalogue& builtIn = Catalogue::builtIn();
        Catalogue only;
        for (const char* name : {"GG_HZ", "GG_TB_ZB", "GG_TB_MX"}) {
            only.addTable(*builtIn.table(name));
            for (const CatalogueColumn& c : builtIn.columns(name))
                only.addColumn(c);
        }
        AccountSetBuilder builder(conn(), only, [](const QString&) { return false; });
        ASSERT_TRUE(builder.CreateTables({"GG_HZ", "GG_TB_ZB", "GG_TB_MX"}));
        ASSERT_TRUE(builder.LoadBaseData(false));
    }
};

TEST_P(PinyinShippedGgHz, GbkCharactersOutsideGb2312)
{
    db::Connection* set = &conn();
    const Case cases[] = {
        {"蘆薈", "LH"},    // CC4A, between T rows of GB2312
        {"白術", "BS"},    // D067
        {"中藥", "ZY"},    // CB8E
        {"萹蓄", "BX"},    // C871
        {"蕁麻疹", "XMZ"},  // xun, as its simplified form
        {"牙齦", "YY"},    // yin, as 龈
        {"堃", "K"},       // 88D2
        {"〇", "L"},       // A996, GBK symbol area
        {"兙", ""},        // no reading known: no row
        // CJK Extension A, which GBK lacks: from Unihan's readings
        {"地尔硫䓬", "DELZ"},  // zhuo
        {"䶮", "Y"},          // yan
        {"㐀", "Q"},          // U+3400, qiu
        {"𠀀", "𠀀"},          // Extension B: not shipped
        {"阿莫西林胶囊0.25g", "AMXLJN0.25g"},
    };
    expectInitials(cases, set);
    struct Code {
        unsigned code;
        char letter;
    };
    for (const Code& c : {Code{0xCC4A, 'L'}, Code{0xD067, 'S'}, Code{0xCB8E, 'Y'}, Code{0xC871, 'B'}, Code{0x8140, 'K'}})
        EXPECT_EQ(GetHanziInitial(c.code >> 8, c.code & 0xFF, set), QChar(c.letter)) << std::hex << c.code;

    // The operator's own rows and changes count like the shipped ones.
    db::exec(conn(), "insert into GG_HZ (HZ, SZM) values (:hz, 'S')", {{"hz", QString::fromUtf8("兙")}});
    db::exec(conn(), "insert into GG_HZ (HZ, SZM) values (:hz, 'Q')", {{"hz", QString::fromUtf8("𠀀")}});
    db::exec(conn(), "update GG_HZ set SZM='Z' where HZ=:hz", {{"hz", QString::fromUtf8("術")}});
    db::exec(conn(), "update GG_HZ set SZM='X' where HZ=:hz", {{"hz", QString::fromUtf8("䶮")}});
    EXPECT_EQ(PinyinInitials(QString::fromUtf8("兙𠀀白術䶮"), set), QString("SQBZX"));
}

INSTANTIATE_BOTH_KINDS(PinyinShippedGgHz);

}  // namespace
