/*
 * Edits the shift list in a grid whose changes stay in rows_ until tbSaveClick writes them in one
 * transaction. The model asks mayEdit before it takes a typed value, and that is where codes and
 * times are checked; missing codes are looked for only on saving. Text in an open cell editor is
 * not yet in rows_, so adding a row, saving, closing and Enter each commit the editor first. Enter
 * is caught by an event filter on the whole application, which therefore has to tell this window's
 * cells from everything else.
 */
#include "attendance/KQ_BCForm.h"

#include "attendance/Attendance.h"
#include "lists/ListPaging.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kHint = QStringLiteral("提示：");
const db::Name kTable("KQ_BC");

// The time cells' editor: the grid's own with the "hh:mm" input mask, so that only digits are
// typed; an editor left with nothing typed (only the colon) gives an empty time.
class TimeCellDelegate : public QStyledItemDelegate {
public:
    // The wrapped delegate is not owned and must outlive this one; the constructor below passes
    // the view's own delegate and makes the view the parent.
    TimeCellDelegate(QAbstractItemDelegate* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = grid_->createEditor(parent, option, index);
        // Only a line edit can carry the mask; any other editor is used as the grid made it.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setInputMask(QStringLiteral("90:00;_"));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override { grid_->setEditorData(editor, index); }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        static const QRegularExpression digit(QStringLiteral("\\d"));
        // With a mask the text of an untouched editor is ":" and not empty, so the test is for a
        // digit. Written as it is, the colon would reach mayEdit as a typed time.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->text().contains(digit)) {
            model->setData(index, QString(), Qt::EditRole);
            return;
        }
        grid_->setModelData(editor, model, index);
    }
    // Placement, painting and size are passed on too, so that the time cells look like their
    // neighbours.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        grid_->updateEditorGeometry(editor, option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        grid_->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return grid_->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate* grid_;
};

}  // namespace

// The rows are opened before the model is built on them, and the grid's columns are set up only
// once the model has given it fields.
TFormKQ_BC::TFormKQ_BC(QWidget* owner, TFormDM& dm)
    : TRowSetFrame(owner, dm.MainConnection, QStringLiteral("FormKQ_BC"), QStringLiteral("基础资料－考勤班次")), dm_(dm)
{
    resize(560, 400);
    tbSave = addButton("tbSave", QStringLiteral("保存[&S]"));
    tbExport = addButton("tbExport", QStringLiteral("导出[&O]"));
    tbPrint = addButton("tbPrint", QStringLiteral("打印[&P]"));
    tbExit = addButton("tbExit", QStringLiteral("退出[&E]"));
    buttons_->addStretch();

    rows_.Open(QStringLiteral("SELECT * FROM KQ_BC ORDER BY BM"), {}, kTable);
    model_ = new RowSetModel(rows_, this);
    // False from mayEdit refuses the value and the cell keeps what it had.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        return mayEdit(row, rows_.columns()[column].name, value);
    };
    DBGridEh1->setModel(model_);
    const QList<QPair<QString, QString>> shown{{"BM", QStringLiteral("编码")},
                                               {"MC", QStringLiteral("名称")},
                                               {"SBSJ", QStringLiteral("上班时间")},
                                               {"XBSJ", QStringLiteral("下班时间")}};
    // The select takes every field of KQ_BC; all columns are hidden first and only the listed ones
    // shown again, so a further field of the table stays out of sight.
    for (GridColumn& g : DBGridEh1->columns()) {
        g.visible = false;
        for (const auto& [field, title] : shown)
            if (g.field.compare(field, Qt::CaseInsensitive) == 0) {
                g.visible = true;
                g.title = title;
                g.titleColor = Qt::blue;
                g.width = field == QLatin1String("MC") ? 160 : 80;
            }
    }
    SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    DBGridEh1->applyColumns();
    QStringList order;
    for (const auto& [field, title] : shown)
        order << field;
    orderColumns(order);
    // Each time column gets its own wrapper around the view's delegate; the view destroys them as
    // their parent.
    for (const char* field : {"SBSJ", "XBSJ"})
        DBGridEh1->view()->setItemDelegateForColumn(
            DBGridEh1->columnOf(QString::fromLatin1(field)),
            new TimeCellDelegate(DBGridEh1->view()->itemDelegate(), DBGridEh1->view()));
    refresh();

    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbExport, &QPushButton::clicked, this, [this] { tbExportClick(); });
    connect(tbPrint, &QPushButton::clicked, this, [this] { tbPrintClick(); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    // A cell's editor is made anew for each edit: the Enter rule is watched for the whole program.
    qApp->installEventFilter(this);
}

// The filter on the application needs no removal here, as Qt drops a destroyed object from the
// filters.
TFormKQ_BC::~TFormKQ_BC() = default;

// Called before the value is stored, so rows_ still holds the old one. Columns other than the code
// and the two times are accepted as typed.
bool TFormKQ_BC::mayEdit(int row, const QString& column, const QVariant& value)
{
    const QString typed = value.toString();
    if (column.compare(QLatin1String("BM"), Qt::CaseInsensitive) == 0) {
        // An empty code is refused. An unchanged one is accepted without a lookup, because a saved
        // row would find its own code in the table and be refused.
        if (typed.isEmpty() || typed == rows_.value(row, column).toString())
            return !typed.isEmpty();
        // This sees the codes in the database; those typed into the grid and not yet saved are
        // covered by the loop below.
        if (CheckCodeExists(dm_.MainConnection, kTable, typed))
            return false;
        // A code another row of the grid already took fails the save just the same.
        for (int r = 0; r < rows_.count(); ++r)
            if (r != row && rows_.value(r, column).toString() == typed) {
                MsgBox(this, QStringLiteral("该编码已存在!"), kHint, mb::IconWarning);
                return false;
            }
        return true;
    }
    if (column.compare(QLatin1String("SBSJ"), Qt::CaseInsensitive) == 0 ||
        column.compare(QLatin1String("XBSJ"), Qt::CaseInsensitive) == 0)
    {
        // An empty time may be saved; any other must be one the attendance window can read.
        if (typed.isEmpty())
            return true;
        try {
            // Called only for its exception: the date is arbitrary and the result is dropped.
            attendance::ShiftTime(QDate(2000, 1, 1), typed);
            return true;
        } catch (const std::invalid_argument&) {
            const GridColumn& c = DBGridEh1->columns()[DBGridEh1->columnOf(column)];
            MsgBox(this, QStringLiteral("[") + c.title + QStringLiteral("]不是正确的时间，请按“时:分”填写！"), kHint,
                   mb::IconWarning);
            return false;
        }
    }
    return true;
}

// The editor is committed first because newRow derives the new code from the row above, which may
// be the one still being typed.
void TFormKQ_BC::AddRow()
{
    DBGridEh1->commitEdit();
    TRowSetFrame::AddRow();
}

void TFormKQ_BC::newRow(int row)
{
    QString code = row > 0 ? rows_.value(row - 1, QStringLiteral("BM")).toString() : QString();
    // NextCode changes code in place. The first row has none above it and starts from an empty
    // code, with "1" handed over as the first.
    NextCode(dm_.MainConnection, code, QString(), QStringLiteral("1"), kTable, QString());
    // The code is one character: past "9" the user types one.
    if (code.size() > 1)
        code.clear();
    // Without a code the cell stays empty, and tbSaveClick refuses the row until one is typed.
    if (!code.isEmpty())
        rows_.setValue(row, QStringLiteral("BM"), code);
}

// The open editor is committed first so that its text is checked and saved with the rest. Any
// failure returns false with the changes still in the grid.
bool TFormKQ_BC::tbSaveClick()
{
    DBGridEh1->commitEdit();
    const int current = currentRow();
    // The first row without a code becomes the current one and ends the save before a transaction
    // is begun.
    for (int r = 0; r < rows_.count(); ++r)
        if (rows_.value(r, QStringLiteral("BM")).toString().isEmpty()) {
            setCurrentRow(r);
            MsgBox(this, QStringLiteral("当前行[编码]还没有填呢！"), kHint, mb::IconWarning);
            return false;
        }
    setCurrentRow(current);
    QString failure;
    // The reason is only noted in the handler and shown after the block: the transaction object is
    // gone by then and does not stay open while the message waits. Only a DbError is caught; other
    // exceptions pass to the caller.
    try {
        db::Transaction t(dm_.MainConnection);
        rows_.ApplyUpdates();
        t.commit();
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), failure, kHint, mb::IconWarning);
        return false;
    }
    refresh();
    MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

TablePrintOptions TFormKQ_BC::printOptions() const
{
    TablePrintOptions options;
    options.Title = windowTitle();
    options.PaperSize = 9;
    options.TitleAlign = 0;
    options.HeaderAlign = 0;
    return options;
}

void TFormKQ_BC::tbExportClick() { exportRows(); }

void TFormKQ_BC::tbPrintClick()
{
    PrintPreviewDataSet(this, printOptions(), *DBGridEh1);
}

// QDialog leads accepting, rejecting and closing through here, so text still in an editor reaches
// rows_ before the base class ends the dialog.
void TFormKQ_BC::done(int result)
{
    DBGridEh1->commitEdit();
    TRowSetFrame::done(result);
}

void TFormKQ_BC::keyPressEvent(QKeyEvent* event)
{
    if (EnterToNextControl(this, focusWidget(), event->key(), 0))
        return;
    QDialog::keyPressEvent(event);
}

// Receives the events of every object in the program, so anything but a key press is passed on at
// once.
bool TFormKQ_BC::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TRowSetFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter in the grid or in a cell's editor takes the text and goes on to the next cell, before
    // the editor's own Enter (which would only close it, later).
    auto* w = qobject_cast<QWidget*>(watched);
    // The widget must lie inside the grid and belong to this window; Enter anywhere else takes its
    // normal course.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w && DBGridEh1->isAncestorOf(w) &&
        w->window() == this) {
        DBGridEh1->commitEdit();
        DBGridEh1->moveToNextCell();
        // True stops the event here, so the editor never sees this Enter.
        return true;
    }
    return TRowSetFrame::eventFilter(watched, event);
}

// The keypad flag is masked out so that Insert on the numeric pad counts, while Ctrl or Shift with
// Insert is left to the grid.
bool TFormKQ_BC::gridKey(const QKeyEvent& key)
{
    // Insert in the grid adds a row, as the navigator's "+" does.
    if (key.key() != Qt::Key_Insert || (key.modifiers() & ~Qt::KeypadModifier))
        return false;
    AddRow();
    return true;
}
