/*
 * Runs a dialog over a row set supplied from outside and turns the button, a double click and keys
 * into one choice. showRows() connects the rows to the grid and installs the dialog as event
 * filter on its child widgets, so key presses reach eventFilter() before the widget that has the
 * focus. Choose() hands the current row to takeRow() and closes only when that accepts it. The
 * rows are kept by pointer and must stay alive while the window shows them.
 */
#include "ListPickerForm.h"

#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// Removes only the editable flag; the other flags stay as RowSetModel gives them.
class ReadOnlyModel : public RowSetModel {
public:
    using RowSetModel::RowSetModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override { return RowSetModel::flags(index) & ~Qt::ItemIsEditable; }
};

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

TListPicker::TListPicker(QWidget* owner, const QString& caption, const QString& panelText) : QDialog(owner)
{
    setWindowTitle(caption);
    DBGridEh1 = new DataGrid(this);
    lbHint = new QLabel(panelText, this);
    tbChoice = new QPushButton(QStringLiteral("选中(&O)"), this);
    tbChoice->setAutoDefault(false);
    top_ = new QVBoxLayout;
    panel_ = new QHBoxLayout;
    panel_->addWidget(lbHint);
    panel_->addStretch();
    panel_->addWidget(tbChoice);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top_);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(panel_);
    connect(tbChoice, &QPushButton::clicked, this, &TListPicker::Choose);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &TListPicker::Choose);
}

void TListPicker::showRows(RowSet& rows, const QList<ListColumn>& shown)
{
    rows_ = &rows;
    model_ = new ReadOnlyModel(rows, this);
    DBGridEh1->setModel(model_);
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Grid columns and row set columns are matched by index, so the loop stops at the shorter of
    // the two.
    for (int i = 0; i < DBGridEh1->columns().size() && i < int(rows.columns().size()); ++i) {
        GridColumn& c = DBGridEh1->columns()[i];
        const RowSet::Column::Display& d = rows.columns()[i].display;
        c.readOnly = true;
        int width = 0;
        if (shown.isEmpty()) {
            c.visible = d.visible;
            if (!d.caption.isEmpty())
                c.title = d.caption;
            width = d.width;
        } else {
            c.visible = false;
            for (const ListColumn& s : shown)
                if (s.field.compare(c.field, Qt::CaseInsensitive) == 0) {
                    c.visible = true;
                    c.title = s.title;
                    // A width of 0 falls back to the width in the rows' display; if that is 0 too,
                    // the grid's own width stays. Widths count characters: 10 with a digit 7
                    // pixels wide gives 70.
                    width = s.width > 0 ? s.width : d.width;
                }
        }
        if (width > 0)
            c.width = width * charWidth;
    }
    DBGridEh1->applyColumns();
    // "+" belongs to the window wherever the focus is.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    setCurrentRow(0);
}

// Works only after showRows(), and does nothing for an unknown field. showRows() made every column
// read-only, so this one is released again.
void TListPicker::setCheckColumn(const QString& field)
{
    const int i = rows_ ? rows_->columnIndex(field) : -1;
    if (i < 0)
        return;
    model_->setCheckColumn(i, true);
    DBGridEh1->columns()[i].readOnly = false;
    DBGridEh1->applyColumns();
}

int TListPicker::currentRow() const
{
    if (!rows_ || rows_->count() == 0)
        return -1;
    const int row = DBGridEh1->view()->currentIndex().row();
    return row >= 0 && row < rows_->count() ? row : 0;
}

void TListPicker::setCurrentRow(int row)
{
    if (!rows_ || rows_->count() == 0)
        return;
    int column = 0;
    // The current cell should be a visible one, so leading hidden columns are skipped; the search
    // ends at the last column.
    while (column < DBGridEh1->columns().size() - 1 && !DBGridEh1->columns()[column].visible)
        ++column;
    DBGridEh1->view()->setCurrentIndex(model_->index(std::clamp(row, 0, rows_->count() - 1), column));
}

// ChosenCode and ChosenName are overwritten even when the row is refused for its empty code, so
// they count only after the dialog was accepted.
bool TListPicker::takeRow(int row)
{
    if (row < 0)
        return false;
    ChosenCode = rows_->value(row, QStringLiteral("BM")).toString();
    ChosenName = rows_->value(row, nameColumn).toString();
    return !ChosenCode.isEmpty();
}

void TListPicker::Choose()
{
    if (takeRow(currentRow()))
        accept();
}

void TListPicker::nextCell()
{
    // The list takes Enter as Tab: the next shown column, then the next row's first.
    QTableView* view = DBGridEh1->view();
    const QModelIndex at = view->currentIndex();
    if (!rows_ || rows_->count() == 0 || !at.isValid())
        return;
    int row = at.row();
    int column = at.column();
    // Two rounds of the columns are enough to finish this row and search the next. With columns 0
    // and 2 shown, Enter on row 0, column 2 goes to row 1, column 0; on the last row it stays.
    for (int step = 0; step < DBGridEh1->columns().size() * 2; ++step) {
        if (++column >= DBGridEh1->columns().size()) {
            column = 0;
            if (row + 1 >= rows_->count())
                return;
            ++row;
        }
        if (DBGridEh1->columns()[column].visible) {
            view->setCurrentIndex(model_->index(row, column));
            return;
        }
    }
}

bool TListPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The key is consumed even if takeRow() refuses the row, so no "+" reaches the focused widget.
    if (key == Qt::Key_Plus && plusChooses) {
        Choose();
        return true;
    }
    if (isEnter(key)) {
        if (entersChoose(watched))
            Choose();
        else if (watched == DBGridEh1->view())
            nextCell();
        else
            focusNextChild();
        // Consumed in all three cases, so Enter does not go on to the dialog's own key handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Catches keys that arrive at the dialog itself and treats them by the same rules, with the dialog
// as the watched object.
void TListPicker::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Plus && plusChooses) || isEnter(event->key())) {
        eventFilter(this, event);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace masterdata
