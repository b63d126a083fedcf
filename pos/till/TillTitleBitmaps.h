// The title panel's pictures of the till windows, drawn here in place of the bitmap resources:
// the left picture with the window's name, the round logo and the stretched background.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace till {

struct TitleTheme {
    int hue, saturation, value;  // the pictures' tone, shifted by the product line
    QColor backgroundTop, backgroundBottom;
    bool plusSign;               // the logo's sign: plus for the sale, minus for the return
    QString caption;             // drawn on the left picture
};

// name: "qt_bkg", "logo_pos_" + product line, or the left picture's resource name + product line.
QPixmap TitleBitmap(const QString& name, const TitleTheme& theme);

}  // namespace till
