/*
 * Builds a dialog around one RowSet: a row of buttons, a navigator bar and the grid, with the
 * export, the save message and the close question behind them. The data lives in rows_ and the
 * grid shows it through model_, which starts null and must be set by the subclass before rows are
 * added, selected, refreshed or exported. An edit goes to rows_ first, refresh then brings the
 * grid level with it, and only then is a row made current. Accepting and rejecting both pass
 * through done, where pending edits can stop the close.
 */
#include "RowSetDialog.h"

#include "base/Prompter.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
const QString kHint = QStringLiteral("提示：");
}

TRowSetFrame::TRowSetFrame(QWidget* owner, db::Connection& connection, const QString& objectName,
                           const QString& caption, const QString& closeQuestion)
    : QDialog(owner), rows_(connection), closeQuestion_(closeQuestion)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    layout_ = new QVBoxLayout(this);
    buttons_ = new QHBoxLayout;
    layout_->addLayout(buttons_);

    // The order here becomes the order of navigator. Stepping past either end needs no test in
    // these actions, because setCurrentRow ignores a row out of range. AddRow and DeleteRow are
    // virtual, so a click runs the subclass's version.
    const struct {
        const char* text;
        const char* hint;
        std::function<void()> act;
    } nav[] = {{"|<", "首行", [this] { setCurrentRow(0); }},
               {"<", "上行", [this] { setCurrentRow(currentRow() - 1); }},
               {">", "下行", [this] { setCurrentRow(currentRow() + 1); }},
               {">|", "尾行", [this] { setCurrentRow(rows_.count() - 1); }},
               {"+", "增加", [this] { AddRow(); }},
               {"-", "删除", [this] { DeleteRow(); }}};
    auto* bar = new QHBoxLayout;
    for (const auto& n : nav) {
        auto* b = new QPushButton(QString::fromUtf8(n.text), this);
        b->setToolTip(QString::fromUtf8(n.hint));
        b->setFixedWidth(32);
        // Push buttons in a dialog are auto-default, so without this Enter could press one of
        // them, "-" included.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, n.act);
        bar->addWidget(b);
        navigator << b;
    }
    bar->addStretch();
    layout_->addLayout(bar);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    layout_->addWidget(DBGridEh1, 1);
    DBGridEh1->view()->installEventFilter(this);
    // Alt and a button's letter press it.
    new WindowMnemonics(this);
}

QPushButton* TRowSetFrame::addButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    buttons_->addWidget(b);
    return b;
}

bool TRowSetFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, which is valid for key events only. A key that gridKey
    // takes stops here and the grid never sees it.
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress && gridKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

int TRowSetFrame::currentRow() const
{
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() ? at.row() : (rows_.count() > 0 ? 0 : -1);
}

void TRowSetFrame::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_.count())
        return;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    const int column = at.isValid() ? at.column() : DBGridEh1->view()->horizontalHeader()->logicalIndex(0);
    // logicalIndex gives -1 when the header has no sections, hence the lower bound of 0.
    DBGridEh1->view()->setCurrentIndex(model_->index(row, std::max(0, column)));
}

void TRowSetFrame::AddRow()
{
    const int row = rows_.Append();
    // The defaults go in before the refresh, so the grid shows the row already filled; the row is
    // selected last, once the model has been told of it.
    newRow(row);
    refresh();
    setCurrentRow(row);
}

void TRowSetFrame::DeleteRow()
{
    // With no current cell this is row 0, so the first row is removed; -1 means there are no rows.
    const int row = currentRow();
    if (row < 0)
        return;
    rows_.Remove(row);
    refresh();
}

ExcelExportOptions TRowSetFrame::exportOptions() const
{
    ExcelExportOptions options;
    options.Title = windowTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*DBGridEh1->view());
    return options;
}

void TRowSetFrame::exportRows() { ExportDataSetToExcel(this, *model_, exportOptions()); }

void TRowSetFrame::refresh()
{
    model_->refresh();
    if (rows_.count() > 0 && !DBGridEh1->view()->currentIndex().isValid())
        setCurrentRow(0);
}

void TRowSetFrame::orderColumns(const QStringList& fields)
{
    // Positions are filled from the left, so a later move does not disturb the columns already
    // placed. A field the grid lacks is passed over.
    QHeaderView* header = DBGridEh1->view()->horizontalHeader();
    for (int i = 0; i < fields.size(); ++i)
        if (const int logical = DBGridEh1->columnOf(fields[i]); logical >= 0)
            header->moveSection(header->visualIndex(logical), i);
}

bool TRowSetFrame::tellSave(bool saved, const QString& message, int row, const std::optional<QString>& reason)
{
    // Refreshed first, so the grid stays on the row the message names.
    refresh();
    setCurrentRow(row);
    const unsigned flags = saved ? mb::Ok : mb::Ok | mb::IconWarning;
    if (reason)
        MsgBoxWithReason(this, message, *reason, kHint, flags);
    else
        MsgBox(this, message, kHint, flags);
    return saved;
}

bool TRowSetFrame::mayClose()
{
    if (closing_ || !rows_.HasPendingUpdates())
        return true;
    if (MsgBox(this, closeQuestion_, QStringLiteral("提示"), mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return false;
    // Remembers the "yes" until done has finished, so a second call during the same close does not
    // ask again.
    closing_ = true;
    return true;
}

void TRowSetFrame::done(int result)
{
    if (!mayClose())
        return;
    QDialog::done(result);
    // Cleared so that the dialog, if shown again, asks anew about later edits.
    closing_ = false;
}
