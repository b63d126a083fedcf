/*
 * Paints the title pictures on demand: the name selects background, logo or captioned plate, and
 * the theme supplies colours, sign and caption. Nothing is cached, so a call paints a new pixmap.
 */
#include "TillTitleBitmaps.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace till {

QPixmap TitleBitmap(const QString& name, const TitleTheme& theme)
{
    const int line = name.section(u'_', -1).toInt();
    const QColor tone = QColor::fromHsv((theme.hue + 40 * line) % 360, theme.saturation, theme.value);
    if (name == QLatin1String("qt_bkg")) {
        QPixmap p(8, 64);
        QPainter painter(&p);
        QLinearGradient g(0, 0, 0, 64);
        g.setColorAt(0, theme.backgroundTop);
        g.setColorAt(1, theme.backgroundBottom);
        painter.fillRect(p.rect(), g);
        return p;
    }
    if (name.startsWith(QLatin1String("logo_pos_"))) {
        QPixmap p(48, 48);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(tone);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(2, 2, 44, 44);
        painter.setBrush(Qt::white);
        // The horizontal bar is drawn either way; this upright one turns the minus into a plus.
        if (theme.plusSign)
            painter.drawRect(20, 10, 8, 28);
        painter.drawRect(10, 20, 28, 8);
        return p;
    }
    QPixmap p(168, 48);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 168, 0);
    g.setColorAt(0, tone.darker(130));
    g.setColorAt(1, tone.lighter(130));
    painter.setBrush(g);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 4, 164, 40), 8, 8);
    QFont f = painter.font();
    f.setPixelSize(22);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(p.rect(), Qt::AlignCenter, theme.caption);
    return p;
}

}  // namespace till
