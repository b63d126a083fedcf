// The grid of list, document and report windows: a table over a row set with per-column titles
// (up to three levels: "Top|Group|Sub"; neighbouring shown columns that begin alike share those
// title cells), widths, visibility, decimal formats, read-only columns, frozen columns
// at the left edge, a footer row with sums and a fixed text, and title-click sorting with a marker.
// Numbers are edited as typed text; a column may carry an up-down button that steps its number.
#pragma once

#include <QColor>
#include <QRect>
#include <QList>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QString>
#include <QWidget>

#include <functional>

class QTableView;
class QStandardItemModel;
class RowSetModel;

struct GridColumn {
    QString field;
    QString title;          // "Top|Sub" shows two levels, "Top|Group|Sub" three
    int width = 80;
    bool visible = true;
    bool readOnly = false;
    QColor titleColor;      // invalid: the default
    int decimals = -1;      // numbers: places shown; -1 leaves the value as it is
    bool ellipsis = false;  // a "..." button in the cell while editable; clicks: DataGrid::ellipsisClicked
    bool ellipsisReadOnly = false;  // the button also on a read-only column (a picker, not typing)
    bool upDown = false;    // an up-down button steps the cell's number by one (DataGrid::onUpDown)
    int tag = 0;            // 1: never offered in the layout dialog
    QString footer;         // "sum" or a fixed text; empty for none
    QStringList pickList;   // fixed choices offered by the cell's editor
    QStringList pickNames;  // optional: each choice's name, shown beside it; the cell keeps the choice
    bool pickTyped = false; // the choices are offers: any typed text is taken as well
    int maxLength = 0;      // typed text: at most this many characters (0: as the editor allows)
    Qt::Alignment alignment;  // of the cells' text; none: numbers to the right, the rest to the left
    // A tick box instead of the text: ticked while the cell holds checkedValue; a click or the
    // space bar stores the other value (through the model, as a typed value would be).
    bool tick = false;
    QString checkedValue = QStringLiteral("T");
    QString uncheckedValue = QStringLiteral("F");
};

// One cell of the column titles: the text standing over the shown columns first..last (logical
// indexes, first and last in the order shown) from level top to level bottom (0 is the top row).
struct GridTitleCell {
    QString text;
    int first = -1;
    int last = -1;
    int top = 0;
    int bottom = 0;
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Columns default to one per column of the model (the row set's, then the calculated ones),
    // titled by the field name.
    void setModel(RowSetModel* model);
    RowSetModel* model() const { return model_; }

    QList<GridColumn>& columns() { return columns_; }
    int columnOf(const QString& field) const;  // -1 when absent
    // Applies the column settings to the view (after changing columns()).
    void applyColumns();
    // A read-only column after the others whose cells show value(row), computed whenever shown
    // (RowSetModel::addCalculatedColumn); it is laid out, shown, printed and summed as any other
    // but never sorted by its title. Its index.
    int addCalculatedColumn(const QString& field, const QString& title, std::function<QVariant(int row)> value);
    // A press on an up-down button: the window steps the cell's number by 'step' (1 or -1) and
    // says whether it did (a refusal is silent). Unset, the number is stepped as if typed, through
    // the model's checks.
    std::function<bool(int row, const QString& field, int step)> onUpDown;

    // The rows of the column titles: the most levels any shown column's title has.
    int titleLevels() const;
    // The title cell that a shown column has at a level: a column with fewer levels than the
    // grid stretches its last one down to the bottom; neighbours share a cell where their titles
    // begin with the same levels.
    GridTitleCell titleCell(int column, int level) const;
    // A tick column's cell: ticked or not (false for any other column).
    bool isTicked(const QModelIndex& index) const;
    // Ticks or clears a tick column's cell through the model; false when it was refused.
    bool setTicked(const QModelIndex& index, bool ticked);

    int frozenColumns() const { return frozen_; }
    void setFrozenColumns(int count);

    // The footer row: sums of the "sum" columns, fixed texts elsewhere; recomputed after edits.
    void setFooterVisible(bool visible);
    QString footerText(int column) const;
    void refreshFooter();

    // Title clicks sort: first ascending, then each click reverses.
    void sortByColumn(int column);
    // A click on a column title sorts by it (ascending and descending in turn); off: titles do nothing.
    void setTitleSorting(bool on) { titleSorting_ = on; }
    Qt::SortOrder sortOrder(int column) const;  // meaningful only for the sorted column
    int sortedColumn() const { return sortColumn_; }

    QTableView* view() const { return view_; }
    // Enter as Tab: to the next shown column in the order shown, from the last one to the first
    // shown column of the next row; the very last cell stays current.
    void moveToNextCell();
    // A cell editor still open takes its text into the cell, as leaving the cell would, and closes
    // (a toolbar button or a hot key leaves the focus in it).
    void commitEdit();
    // The text a cell shows: numbers with the column's places, dates "yyyy-MM-dd" (with the time
    // when it is not midnight) or in the row set's display format of the column; none beside a
    // tick box.
    QString cellText(const QModelIndex& index) const;
    // How a cell's text stands: its column's alignment, else numbers right and the rest as
    // 'otherwise' (the model's own alignment when the delegate asks).
    Qt::Alignment cellAlignment(const QModelIndex& index, Qt::Alignment otherwise = Qt::AlignLeft | Qt::AlignVCenter) const;
    QTableView* footerView() const { return footer_; }
    // Where a cell's "..." button is drawn (an empty rectangle: the cell has none), in the
    // viewport of view(); an open editor carries its own "..." (a QToolButton "EllipsisButton").
    QRect ellipsisRect(const QModelIndex& index) const;
    // The up or the down half of a cell's up-down button (an empty rectangle: none), in the
    // viewport of view(); an open editor carries its own ("UpButton", "DownButton").
    QRect upDownRect(const QModelIndex& index, bool up) const;

Q_SIGNALS:
    // The "..." of an editable ellipsis column was clicked: the cell is current, an open editor
    // was closed without taking its text, and the window runs the column's picker.
    void ellipsisClicked(int row, const QString& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString formatted(int column, const QVariant& value) const;
    bool hasEllipsis(int column) const;
    bool hasUpDown(int column) const;
    bool isNumber(const QModelIndex& index) const;
    // An up-down button pressed on a cell (an open editor's text taken first).
    void stepCell(const QModelIndex& index, int direction);
    // A press on a cell's button in either view; true when it was one.
    bool pressEllipsis(QTableView* view, const QPoint& at);
    void clickEllipsis(const QPersistentModelIndex& index);
    void placeFrozen();
    // The footer's left edge follows the row marker's width.
    void alignFooter();
    bool isFrozen(int column) const;
    bool isDateColumn(int column) const;
    // Gives the keyboard to the part (frozen or scrolling) that shows the current cell.
    void followCurrent(const QModelIndex& current);
    // The part (frozen or scrolling) that shows a column and edits its cells.
    QTableView* partOf(int column) const;
    // The shown cell 'step' places on from 'at' in the order shown: wrapping onto the next or the
    // prior row, or within the row only; 'at' itself at either end.
    QModelIndex cellBeside(const QModelIndex& at, int step, bool wrapRows) const;
    QModelIndex rowEnd(const QModelIndex& at, bool last) const;
    // A cell of the scrolling part hidden under the frozen part is scrolled clear of it.
    void clearOfFrozen(const QModelIndex& index);
    class Delegate;
    class Part;
    class Titles;
    bool isTick(int column) const;
    bool shownColumn(int column) const;

    QTableView* view_;
    QTableView* frozenView_;
    QPersistentModelIndex pressed_;  // a "..." pressed, clicked when released over it
    bool pressedUpDown_ = false;     // a press on an up-down button, swallowed with its release
    QTableView* footer_;
    QStandardItemModel* footerModel_;
    RowSetModel* model_ = nullptr;
    QList<GridColumn> columns_;
    int frozen_ = 0;
    bool titleSorting_ = true;
    int sortColumn_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};
