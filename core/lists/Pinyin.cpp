#include "lists/Pinyin.h"

#include "db/Db.h"

#include <QStringEncoder>
#include <array>

namespace {

// GB2312 level 1 is sorted by reading, so each initial starts at a fixed code (lead << 8 | trail).
struct Level1Start {
    unsigned code;
    char letter;
};

// 参 (B2CE) reads shen in medicine names (人参, 丹参), so it stands alone as S inside the C range.
constexpr std::array<Level1Start, 25> kLevel1 = {{
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB2CE, 'S'}, {0xB2CF, 'C'}, {0xB4EE, 'D'},
    {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
}};

// Level 2 is sorted by radical, so every character needs its own entry.
constexpr char kLevel2[32][95] = {
#include "PinyinLevel2.inc"
};

QChar lookUpGgHz(const QString& hanzi, db::Connection* set)
{
    if (!set)
        return {};
    const QString szm = db::scalar(*set, "select SZM from GG_HZ where HZ=:hz", {{"hz", hanzi}}).toString();
    return szm.isEmpty() ? QChar() : szm.at(0);
}

// GB2312 hanzi: level 1 B0A1..D7F9, level 2 D8A1..F7FE. Every other GBK code is an extension
// character (mostly traditional forms, ordered by code point), whose reading no neighbour tells.
bool inBuiltInTables(unsigned char lead, unsigned char trail)
{
    if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE)
        return false;
    return lead != 0xD7 || trail <= 0xF9;
}

QChar builtIn(unsigned char lead, unsigned char trail)
{
    if (lead <= 0xD7) {
        const unsigned code = (unsigned(lead) << 8) | trail;
        char letter = 0;
        for (const auto& start : kLevel1)
            if (code >= start.code)
                letter = start.letter;
        return QChar(letter);
    }
    const char letter = kLevel2[lead - 0xD8][trail - 0xA1];
    return letter ? QChar(letter) : QChar();
}

}  // namespace

QChar GetHanziInitial(unsigned char lead, unsigned char trail, db::Connection* setForGgHz)
{
    if (inBuiltInTables(lead, trail))
        return builtIn(lead, trail);
    const char bytes[2] = {char(lead), char(trail)};
    const QString hanzi = QStringDecoder("GBK").decode(QByteArrayView(bytes, 2));
    return lookUpGgHz(hanzi, setForGgHz);
}

QString PinyinInitials(const QString& text, db::Connection* setForGgHz)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // One code point at a time, so a surrogate pair stays together.
        const qsizetype width = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, width);
        i += width;
        if (width == 1 && text.at(i - 1).unicode() < 0x80) {
            result += character;
            continue;
        }
        // A fresh encoder each time: once it has failed, Qt 6.4 keeps the error after resetState().
        QStringEncoder gbk("GBK");
        const QByteArray bytes = gbk.encode(character);
        if (gbk.hasError() || bytes.size() != 2) {
            // Not a GBK character: only GG_HZ can know it.
            const QChar letter = lookUpGgHz(character.toString(), setForGgHz);
            if (letter.isNull())
                result += character;
            else
                result += letter;
            continue;
        }
        const auto lead = static_cast<unsigned char>(bytes.at(0));
        const auto trail = static_cast<unsigned char>(bytes.at(1));
        const QChar letter = inBuiltInTables(lead, trail) ? builtIn(lead, trail)
                                                          : lookUpGgHz(character.toString(), setForGgHz);
        if (!letter.isNull())
            result += letter;
    }
    return result;
}
