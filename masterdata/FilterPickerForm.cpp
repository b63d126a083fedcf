/*
 * Runs a read-only pick list built from a Shape, which supplies the query, titles, decimals and
 * filter function, and leaves the code of the row taken in ChosenCode. Typing in the filter box
 * narrows rows_ through that function, refreshes the model and returns to the first row. The
 * choose button and a double click both end in Choose, while eventFilter lets the operator move
 * through the grid without leaving the filter box.
 */
#include "FilterPickerForm.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

TFilterPicker::TFilterPicker(QWidget* owner, TFormDM& dm, const Shape& shape, const QString& initialText)
    : QDialog(owner), codeColumn_(shape.codeColumn), rows_(dm.MainConnection)
{
    setObjectName(shape.objectName);
    setWindowTitle(shape.caption);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    Edit_Filter = new QLineEdit(this);
    bar->addWidget(Edit_Filter, 1);
    auto* choose = new QPushButton(QStringLiteral("选中[&O]"), this);
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    choose->setObjectName(QStringLiteral("tbChoice"));
    exit->setObjectName(QStringLiteral("tbExit"));
    for (auto* b : {choose, exit}) {
        // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    DBGridEh1 = new DataGrid(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);

    rows_.Open(shape.sql);
    model_ = new RowSetModel(rows_, this);
    DBGridEh1->setModel(model_);
    for (GridColumn& c : DBGridEh1->columns()) {
        c.readOnly = true;
        // With onlyTitled, every column is hidden first and the titled ones are shown again below;
        // without it, a title just renames its column.
        if (shape.onlyTitled)
            c.visible = false;
        for (const auto& [field, title] : shape.titles)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
                c.title = title;
                c.visible = true;
            }
        for (auto it = shape.decimals.begin(); it != shape.decimals.end(); ++it)
            if (c.field.compare(it.key(), Qt::CaseInsensitive) == 0)
                c.decimals = it.value();
    }
    DBGridEh1->applyColumns();
    if (shape.onlyTitled)
        for (int i = 0; i < shape.titles.size(); ++i) {
            // Puts titled columns in the order of the titles. With titles A, B and query columns
            // X, B, A, the first turn gives A, X, B and the second A, B, X. The visual index is
            // read afresh each turn because earlier moves shift it.
            const int logical = DBGridEh1->columnOf(shape.titles[i].first);
            QHeaderView* header = DBGridEh1->view()->horizontalHeader();
            if (logical >= 0)
                header->moveSection(header->visualIndex(logical), i);
        }

    // The filter is copied into the lambda, since shape is a reference that need not outlive the
    // constructor.
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this, filter = shape.filter](const QString& text) {
        filter(rows_, text);
        model_->refresh();
        if (rows_.count() > 0)
            DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
    });
    connect(choose, &QPushButton::clicked, this, &TFilterPicker::Choose);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &TFilterPicker::Choose);
    Edit_Filter->installEventFilter(this);
    // Set after the connect, so an initial text is filtered like typed text. An empty one changes
    // nothing and emits no signal, which is why the first row is selected again below.
    Edit_Filter->setText(initialText.trimmed());
    if (rows_.count() > 0)
        DBGridEh1->view()->setCurrentIndex(model_->index(0, 0));
}

void TFilterPicker::Choose()
{
    if (rows_.count() == 0)
        return;
    // Without a current index row() is -1, and the first row is taken. A row with an empty code
    // leaves the dialog open.
    const int row = std::max(0, DBGridEh1->view()->currentIndex().row());
    ChosenCode = rows_.value(row, codeColumn_).toString();
    if (!ChosenCode.isEmpty())
        accept();
}

bool TFilterPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Filter && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            const int n = rows_.count();
            if (n > 0) {
                // Clamped at both ends: with 5 rows, Down on row 4 gives 5 and stays at 4. Without
                // a current row, Down gives -1 + 1 = 0, the first row.
                const int at = DBGridEh1->view()->currentIndex().row() + (key->key() == Qt::Key_Up ? -1 : 1);
                DBGridEh1->view()->setCurrentIndex(model_->index(std::clamp(at, 0, n - 1), 0));
            }
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves the focus on instead of choosing; returning true keeps the key from the
            // dialog's own Enter handling.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace masterdata
