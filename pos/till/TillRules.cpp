/*
 * Turns plain values from the till windows into layout, texts and amounts, keeping no state
 * between calls. The scale from FitToScreen is meant for SizeOnScreen, which then caps the result.
 * The two header functions are inverses around ZHJ = TJE + YJS and write straight into the
 * document they are given, while the others only return a value.
 */
#include "TillRules.h"

#include "GoodsDocument.h"

#include <algorithm>
#include <cmath>

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Halves round away from zero: 2.125 gives 2.13 and -2.125 gives -2.13.
double cents(double v) { return std::round(v * 100.0) / 100.0; }

// A colour by name ("clRed", "red", "#ff0000") or by number (a Windows colour value: blue in the
// high byte); false when it is neither.
bool readColour(QString t, QColor& out)
{
    t = t.trimmed();
    if (t.startsWith(QLatin1String("cl"), Qt::CaseInsensitive) && t.size() > 2)
        t = t.mid(2);
    bool ok = false;
    // "$" marks hexadecimal, otherwise decimal is tried. The low byte is red: "255" gives pure red
    // and "$FF0000" pure blue.
    const qlonglong n = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (ok) {
        if (n < 0 || n > 0xFFFFFF)
            return false;
        out = QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
        return true;
    }
    QColor c = QColor::fromString(t);
    if (!c.isValid())
        return false;
    out = c;
    return true;
}

}  // namespace

ScreenFit FitToScreen(int screenWidth)
{
    ScreenFit f;
    f.hideInfo = screenWidth < 1024;
    if (screenWidth > 1024)
        f.scale = screenWidth / 1024.0;
    return f;
}

QSize SizeOnScreen(const QSize& designed, double scale, const QSize& available)
{
    constexpr int kTitleBar = 40;
    QSize s(int(designed.width() * scale), int(designed.height() * scale));
    // A 1000 x 700 design at scale 1.25 is 1250 x 875; with 1280 x 800 available it becomes 1250 x
    // 760. An unknown free area leaves the size uncapped.
    if (available.isValid() && !available.isEmpty())
        s = s.boundedTo(QSize(available.width(), std::max(1, available.height() - kTitleBar)));
    return s;
}

Banner MakeBanner(const QString& word, const QString& company, const QString& fontName, const QVariant& fontSize,
                  const QString& colour, const QFont& base)
{
    Banner b;
    b.font = base;
    if (!fontName.trimmed().isEmpty())
        b.font.setFamily(fontName.trimmed());
    if (!fontSize.isNull() && !text(fontSize).isEmpty()) {
        bool ok = false;
        const int size = text(fontSize).toInt(&ok);
        // One unreadable value drops the whole banner: "12.5" is no integer and ends here, while
        // an empty size keeps the base font's.
        if (!ok || size <= 0)
            return Banner{};
        b.font.setPointSize(size);
    }
    if (!colour.trimmed().isEmpty() && !readColour(colour, b.colour))
        return Banner{};
    b.title = QStringLiteral(" - ") + (word.trimmed().isEmpty() ? company : word);
    return b;
}

QStringList NoticeLines(const QString& district, const QString& message, const QString& userId, const QString& userName,
                        const QString& pharmacistCode, const QString& pharmacistName)
{
    static const QStringList shown{QStringLiteral("黑龙江"), QStringLiteral("吉林"), QStringLiteral("广西")};
    if (!shown.contains(district.trimmed()))
        return message.split(u'\n');
    return {QStringLiteral("医疗机构编码：") + userId, QStringLiteral("医疗机构名称：") + userName,
            QStringLiteral("医保药师编码：") + pharmacistCode, QStringLiteral("医保药师名称：") + pharmacistName};
}

void ReceivableFromReduction(GoodsDocument& sale)
{
    const double yjs = cents(sale.headerValue(QStringLiteral("ZHJ")).toDouble() - sale.headerValue(QStringLiteral("TJE")).toDouble());
    sale.setHeaderValue(QStringLiteral("YJS"), yjs);
    // A new receivable voids the earlier split, so all of it is open again: ZHJ 100 and TJE 12.5
    // give YJS and WJS 87.5.
    sale.setHeaderValue(QStringLiteral("XJS"), 0);
    sale.setHeaderValue(QStringLiteral("EJS"), 0);
    sale.setHeaderValue(QStringLiteral("WJS"), yjs);
}

void ReductionFromReceivable(GoodsDocument& sale)
{
    sale.setHeaderValue(QStringLiteral("TJE"),
                        cents(sale.headerValue(QStringLiteral("ZHJ")).toDouble() - sale.headerValue(QStringLiteral("YJS")).toDouble()));
}

double PageSubtotal(const QList<double>& amounts, int line, int rowsPerPage)
{
    if (line < 0 || line >= amounts.size())
        return 0;
    const int perPage = rowsPerPage > 0 ? rowsPerPage : 7;
    const int first = line / perPage * perPage;
    double sum = 0;
    for (int i = first; i < amounts.size() && i < first + perPage; ++i)
        sum += amounts[i];
    return cents(sum);
}

}  // namespace till
