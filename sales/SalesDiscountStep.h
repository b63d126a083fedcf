// The up/down button of a sales grid's discount column: two small buttons at the right edge of the
// current discount cell while it may be edited. A press steps the line's discount by one through
// the window (which may refuse it); the grid itself is not changed.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class DataGrid;
class QToolButton;

namespace sales {

class DiscountStepButtons : public QWidget {
    Q_OBJECT
public:
    // field: the discount column; editable: whether the current line's cell may be stepped now
    // (open, not approved); step: +1 or -1 on the line.
    DiscountStepButtons(DataGrid& grid, QString field, std::function<bool()> editable,
                        std::function<void(int row, int step)> step);
    QToolButton* up() const { return up_; }
    QToolButton* down() const { return down_; }
    // Shown over the current cell when it is the discount column's and editable, else hidden.
    void follow();

private:
    DataGrid& grid_;
    const QString field_;
    std::function<bool()> editable_;
    std::function<void(int, int)> step_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace sales
