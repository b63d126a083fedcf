/*
 * Gives derived dialogs a grid over one row set whose changes stay pending until a save. A cell
 * edited in the grid goes through RowEditModel to edited(), which fills in the matching name when
 * the key column was changed. SetKey() and AddAll() draw on the same lookup and do nothing until
 * keyBy() has registered it. SaveRows() runs a caller's writes in one transaction, and tell()
 * turns its result into the message shown.
 */
#include "RowSetDialog.h"

#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

namespace {

// The grid's edits, then the dialog's rule for the column.
class RowEditModel : public RowSetModel {
public:
    RowEditModel(RowSet& rows, QObject* parent, std::function<void(int, const QString&)> edited)
        : RowSetModel(rows, parent), edited_(std::move(edited))
    {
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // The base class stores the value first, so the callback reads the new one; a refused edit
        // never reaches it.
        if (!RowSetModel::setData(index, value, role))
            return false;
        // A tick box's click or Space is an edit of the cell as well.
        if ((role == Qt::EditRole || role == Qt::CheckStateRole) && edited_) {
            edited_(index.row(), rowSet().columns()[index.column()].name);
            // The rule may have changed other cells of the row, such as the name beside a code, so
            // the whole row is announced.
            Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        }
        return true;
    }

private:
    std::function<void(int, const QString&)> edited_;
};

}  // namespace

TRowSetDialog::TRowSetDialog(QWidget* owner, TFormDM& dm, const QString& componentName, const QString& caption,
                             const QString& closeQuestion)
    : TRowSetFrame(owner, dm.MainConnection, componentName, caption, closeQuestion), dm_(dm)
{
    resize(720, 420);
    // edited() is virtual and is called only once an edit happens, so a derived dialog's version
    // is the one that runs.
    model_ = new RowEditModel(rows_, this, [this](int row, const QString& column) { edited(row, column); });
}

bool TRowSetDialog::gridKey(const QKeyEvent& key)
{
    // Insert on the numeric keypad counts too; combined with Ctrl, Shift or Alt the key is left to
    // others.
    if (key.key() == Qt::Key_Insert && !(key.modifiers() & ~Qt::KeypadModifier)) {
        AddRow();
        return true;
    }
    return false;
}

void TRowSetDialog::showColumns(const QList<QPair<QString, QString>>& shown, const QStringList& editable)
{
    // The model is attached once; a later call only reshapes the columns.
    if (!DBGridEh1->model())
        DBGridEh1->setModel(model_);
    QList<GridColumn>& columns = DBGridEh1->columns();
    QList<GridColumn> ordered;
    // Copies are collected in the order asked for, and a listed field the grid lacks is skipped.
    for (const auto& [field, title] : shown)
        for (const GridColumn& c : columns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
                GridColumn g = c;
                g.title = title;
                g.visible = true;
                g.readOnly = !editable.contains(field, Qt::CaseInsensitive);
                if (!g.readOnly)
                    g.titleColor = Qt::blue;
                ordered << g;
            }
    // Settings go back in place, so the column list keeps its own order. With BM, MC, JP in the
    // grid and MC, BM shown, the list stays BM, MC, JP with JP hidden, and orderColumns() puts MC
    // first.
    for (GridColumn& c : columns) {
        const auto it = std::find_if(ordered.begin(), ordered.end(), [&](const GridColumn& g) { return g.field == c.field; });
        if (it != ordered.end())
            c = *it;
        else
            c.visible = false;
    }
    SetFieldDisplayFormats(dm_.MainConnection, *DBGridEh1);
    DBGridEh1->applyColumns();
    // The shown order as listed.
    QStringList order;
    for (const auto& [field, title] : shown)
        order << field;
    orderColumns(order);
}

bool TRowSetDialog::tell(const CodeTable::SaveResult& result)
{
    if (result.saved)
        return tellSave(true, result.message, -1);
    // A known row takes the grid to it; without one, the reason for the failure is passed on
    // instead.
    if (result.row >= 0)
        return tellSave(false, result.message, result.row);
    return tellSave(false, result.message, -1, result.reason);
}

void TRowSetDialog::DeleteAll()
{
    // Backwards, because removing a row moves up those behind it.
    for (int r = rows_.count() - 1; r >= 0; --r)
        rows_.Remove(r);
    refresh();
}

void TRowSetDialog::keyBy(const RowSet& lookup, const QString& codeColumn, const QString& nameColumn,
                          const QString& lookupName)
{
    // Only the address is kept: the lookup must live as long as the dialog uses it.
    keyLookup_ = &lookup;
    keyColumn_ = codeColumn;
    keyNameColumn_ = nameColumn;
    keyLookupName_ = lookupName;
}

void TRowSetDialog::SetKey(int row, const QString& code)
{
    if (!keyLookup_ || row < 0 || row >= rows_.count())
        return;
    // After a grid edit the cell already holds the code, so it is not written a second time.
    if (rows_.value(row, keyColumn_).toString() != code)
        rows_.setValue(row, keyColumn_, code);
    // Stays empty when the lookup has no such code, which clears a name left from the previous
    // one.
    QVariant name;
    for (int r = 0; r < keyLookup_->count(); ++r)
        if (keyLookup_->value(r, QStringLiteral("BM")).toString() == code) {
            name = keyLookup_->value(r, keyLookupName_);
            break;
        }
    rows_.setValue(row, keyNameColumn_, name);
    Q_EMIT model_->dataChanged(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
}

void TRowSetDialog::AddAll()
{
    if (!keyLookup_)
        return;
    // With 01, 02, 03 in the lookup and 02 already listed, rows for 01 and 03 are added.
    for (int l = 0; l < keyLookup_->count(); ++l) {
        const QString code = keyLookup_->value(l, QStringLiteral("BM")).toString();
        bool listed = false;
        for (int r = 0; r < rows_.count() && !listed; ++r)
            listed = rows_.value(r, keyColumn_).toString() == code;
        if (listed)
            continue;
        const int before = rows_.count();
        AddRow();
        // AddRow() may add nothing; without this test SetKey() would overwrite the key of the last
        // existing row.
        if (rows_.count() > before)
            SetKey(rows_.count() - 1, code);
    }
    refresh();
    setCurrentRow(0);
}

void TRowSetDialog::edited(int row, const QString& column)
{
    if (keyLookup_ && column.compare(keyColumn_, Qt::CaseInsensitive) == 0)
        SetKey(row, rows_.value(row, column).toString());
}

CodeTable::SaveResult SaveRows(db::Connection& c, const std::function<void()>& write)
{
    CodeTable::SaveResult r;
    try {
        db::Transaction t(c);
        write();
        t.commit();
    } catch (const db::DbError& e) {
        r.message = QStringLiteral("保存失败！");
        r.reason = e.message();
        return r;
    }
    r.saved = true;
    r.message = QStringLiteral("保存成功！");
    return r;
}

}  // namespace masterdata
