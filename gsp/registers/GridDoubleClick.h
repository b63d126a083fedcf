#pragma once

#include "ui/DataGrid.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace gsp {

// A double click anywhere in the grid, on a cell or on the empty space below the rows, acts on the
// current row (the view's own doubleClicked fires on cells only).
inline void OnGridDoubleClick(DataGrid& grid, QObject* owner, std::function<void()> act)
{
    struct Filter : QObject {
        std::function<void()> act;
        Filter(QObject* parent, std::function<void()> a) : QObject(parent), act(std::move(a)) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonDblClick &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                act();
            return false;
        }
    };
    grid.view()->viewport()->installEventFilter(new Filter(owner, std::move(act)));
}

}  // namespace gsp
