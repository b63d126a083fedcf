#include "docs/AmountInWords.h"

#include "docs/Rounding.h"

#include <cmath>

QString AmountInChineseWords(double value)
{
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
    QString text;
    if (value < 0) {
        text = QStringLiteral("负");
        value = -value;
    }
    // Whole fen, halves away from zero, in extended precision so 0.29 × 100 does not fall to 28.
    const QString digits = QString::asprintf("%.0Lf", std::roundl(static_cast<long double>(value) * 100.0L));
    QString words;
    for (int i = 0; i < digits.size(); ++i) {
        const int position = int(digits.size()) - 1 - i;
        words += numerals.at(digits.at(i).unicode() - '0');
        if (position < units.size())
            words += units.at(position);
    }
    // Zeros fold into one "零" and vanish before 亿, 万 and 元; no fen reads "整".
    for (const char* unit : {"零仟", "零佰", "零拾", "零角"})
        words.replace(QString::fromUtf8(unit), QStringLiteral("零"));
    words.replace(QStringLiteral("零分"), QStringLiteral("整"));
    words.replace(QStringLiteral("零零"), QStringLiteral("零"));
    words.replace(QStringLiteral("零零"), QStringLiteral("零"));
    words.replace(QStringLiteral("零亿"), QStringLiteral("亿"));
    words.replace(QStringLiteral("零万"), QStringLiteral("万"));
    words.replace(QStringLiteral("零元"), QStringLiteral("元"));
    if (words == QStringLiteral("整"))
        return text + QStringLiteral("零元整");
    words.replace(QStringLiteral("亿万"), QStringLiteral("亿零"));
    words.replace(QStringLiteral("零整"), QStringLiteral("整"));
    return text + words;
}

QString AmountInWordsTotalLine(double total)
{
    return QStringLiteral("合计：") + AmountInChineseWords(total) + QStringLiteral(" ￥") +
           FormatFloatText(12, 2, false, total);
}
