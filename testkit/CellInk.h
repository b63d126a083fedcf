// What a shown grid cell has drawn, read off the view's pixels: where its text stands and whether
// it is red, as the user sees it (a delegate's or the model's colours and alignment alike).
#pragma once

#include <QAbstractItemView>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <utility>

namespace testkit {

// The horizontal span of the ink in the cell, darker than its background (left > right: nothing).
inline std::pair<int, int> InkSpan(QAbstractItemView* view, const QRect& cell)
{
    QCoreApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    const QRgb background = shot.pixel(cell.left() + 2, cell.top() + 2);
    int left = cell.right(), right = cell.left();
    for (int x = cell.left() + 1; x < cell.right(); ++x)
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            if (qGray(shot.pixel(x, y)) + 60 < qGray(background)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// The ink's middle, -1 when nothing is drawn.
inline double InkMiddle(QAbstractItemView* view, const QRect& cell)
{
    const auto [left, right] = InkSpan(view, cell);
    return left <= right ? (left + right) / 2.0 : -1.0;
}

// How many of the cell's pixels are plainly red.
inline int RedPixels(QAbstractItemView* view, const QRect& cell)
{
    QCoreApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    int n = 0;
    for (int x = cell.left() + 1; x < cell.right(); ++x)
        for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    return n;
}

}  // namespace testkit
