#include "docs/AmountInWords.h"

#include "docs/Rounding.h"

#include <cmath>
#include <functional>

namespace {

const QString kNumerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

QChar numeral(QChar digit) { return kNumerals.at(digit.unicode() - '0'); }

// Up to four digits with 仟佰拾: a run of zeros between figures reads one 零, trailing zeros nothing.
QString fourDigits(const QString& digits)
{
    static const QString units = QStringLiteral("仟佰拾");
    QString out;
    bool zero = false;
    for (int i = 0; i < digits.size(); ++i) {
        const int position = int(digits.size()) - 1 - i;
        if (digits.at(i) == u'0') {
            zero = true;
            continue;
        }
        if (zero && !out.isEmpty())
            out += u'零';
        zero = false;
        out += numeral(digits.at(i));
        if (position > 0)
            out += units.at(3 - position);
    }
    return out;
}

QString stripZeros(const QString& digits)
{
    int i = 0;
    while (i < digits.size() - 1 && digits.at(i) == u'0')
        ++i;
    return digits.mid(i);
}

bool allZero(const QString& digits)
{
    for (const QChar c : digits)
        if (c != u'0')
            return false;
    return true;
}

// A whole number split at 'groupDigits' into a higher part with its unit and the rest: the rest
// reads 零 first when it has fewer figures than its place (壹亿零壹万, 贰拾万零伍佰).
QString groupedDigits(const QString& digits, int groupDigits, const QString& unit,
                      const std::function<QString(const QString&)>& lower)
{
    if (digits.size() <= groupDigits)
        return lower(digits);
    const QString high = digits.left(digits.size() - groupDigits);
    const QString rest = digits.right(groupDigits);
    QString out = groupedDigits(high, groupDigits, unit, lower) + unit;
    if (allZero(rest))
        return out;
    if (rest.at(0) == u'0')
        out += u'零';
    return out + lower(stripZeros(rest));
}

QString wholeYuan(const QString& digits)
{
    const auto belowYi = [](const QString& d) {
        return groupedDigits(d, 4, QStringLiteral("万"), fourDigits);
    };
    return groupedDigits(digits, 8, QStringLiteral("亿"), belowYi);
}

}  // namespace

QString AmountInChineseWords(double value)
{
    if (!std::isfinite(value))
        return QString();
    QString sign;
    if (value < 0) {
        sign = QStringLiteral("负");
        value = -value;
    }
    // Whole fen, halves away from zero, in extended precision so 0.29 × 100 does not fall to 28.
    const QString fen = QString::asprintf("%.0Lf", std::roundl(static_cast<long double>(value) * 100.0L));
    const QString yuanDigits = fen.size() > 2 ? fen.left(fen.size() - 2) : QStringLiteral("0");
    const QString cents = fen.size() >= 2 ? fen.right(2) : QStringLiteral("0") + fen;
    const QChar jiao = cents.at(0);
    const QChar fenDigit = cents.at(1);

    QString words;
    const bool hasYuan = !allZero(yuanDigits);
    if (hasYuan)
        words = wholeYuan(stripZeros(yuanDigits)) + u'元';
    if (jiao != u'0')
        words += numeral(jiao) + QStringLiteral("角");
    else if (hasYuan && fenDigit != u'0')
        words += u'零';
    if (fenDigit != u'0')
        words += numeral(fenDigit) + QStringLiteral("分");
    else
        words += u'整';
    if (words == QStringLiteral("整"))
        words = QStringLiteral("零元整");
    return sign + words;
}

QString AmountInWordsTotalLine(double total)
{
    return QStringLiteral("合计：") + AmountInChineseWords(total) + QStringLiteral(" ￥") +
           FormatFloatText(12, 2, false, total);
}
