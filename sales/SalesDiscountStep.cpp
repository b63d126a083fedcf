/*
 * Overlays a pair of arrow buttons on the grid's current cell when that cell belongs to the given
 * column and may be edited. Cursor moves, scrolling and model resets each queue follow(), which
 * alone decides visibility and position. A click passes the current row and +1 or -1 to the step
 * callback, so the grid's data is never written here.
 */
#include "SalesDiscountStep.h"

#include "ui/DataGrid.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace sales {

DiscountStepButtons::DiscountStepButtons(DataGrid& grid, QString field, std::function<bool()> editable,
                                         std::function<void(int row, int step)> step)
    : QWidget(grid.view()->viewport()), grid_(grid), field_(std::move(field)), editable_(std::move(editable)),
      step_(std::move(step)), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    setObjectName(QStringLiteral("DiscountStepButtons"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto [button, arrow, by] : {std::tuple{up_, Qt::UpArrow, 1}, std::tuple{down_, Qt::DownArrow, -1}}) {
        button->setArrowType(arrow);
        // Without focus the buttons leave the keyboard, and an edit in progress, with the grid.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, by = by] {
            // Read at each click, auto-repeated ones included, so a step goes to the row current
            // at that moment.
            const QModelIndex current = grid_.view()->currentIndex();
            if (current.isValid() && step_)
                step_(current.row(), by);
        });
    }
    up_->setObjectName(QStringLiteral("DiscountUp"));
    down_->setObjectName(QStringLiteral("DiscountDown"));
    hide();
    QTableView* view = grid_.view();
    // The model may be replaced or reset: the buttons follow on the next turn of the loop.
    auto later = [this] { QTimer::singleShot(0, this, [this] { follow(); }); };
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, later);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, later);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
    if (view->model())
        connect(view->model(), &QAbstractItemModel::modelReset, this, later);
}

void DiscountStepButtons::follow()
{
    QTableView* view = grid_.view();
    const QModelIndex current = view->currentIndex();
    const int column = grid_.columnOf(field_);
    // The column is tested before it indexes columns(); an empty editable_ counts as editable.
    const bool shown = current.isValid() && column >= 0 && current.column() == column && grid_.columns()[column].visible &&
                       !grid_.columns()[column].readOnly && (!editable_ || editable_());
    if (!shown) {
        hide();
        return;
    }
    const QRect cell = view->visualRect(current);
    // At most half the cell is covered: 80 pixels wide gives 16, 20 gives 10. QRect::right() is
    // the last pixel inside, hence the + 1 below.
    const int width = std::min(16, cell.width() / 2);
    setGeometry(cell.right() - width + 1, cell.top(), width, cell.height());
    show();
    raise();
}

}  // namespace sales
