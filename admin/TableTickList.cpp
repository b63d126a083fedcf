/*
 * Keeps the tables in an in-memory row set and shows them in a grid where only the tick column can
 * be edited. The IsExecute cell is the one place a tick is held, so the methods that set ticks and
 * those that read them agree through it. Each method that changes rows ends by refreshing the
 * model.
 */
#include "TableTickList.h"

#include "ui/DataGrid.h"

namespace {
// A tick is stored as text. isTicked compares with "T" exactly, so an empty cell or other text
// counts as unticked.
const QString kTicked = QStringLiteral("T");
const QString kUnticked = QStringLiteral("F");
}  // namespace

TableTickList::TableTickList(db::Connection& c, QWidget* parent) : rows_(c)
{
    rows_.AddColumn({QStringLiteral("TableName"), QStringLiteral("varchar")});
    rows_.AddColumn({QStringLiteral("DisplayName"), QStringLiteral("varchar")});
    rows_.AddColumn({QStringLiteral("IsExecute"), QStringLiteral("varchar")});
    rows_.AddColumn({QStringLiteral("IsType"), QStringLiteral("varchar")});
    // The columns are added first because columnIndex below looks IsExecute up by name. model_ is
    // declared after rows_ in the class, so it is destroyed before the rows it was built on.
    model_ = std::make_unique<RowSetModel>(rows_);
    grid = new DataGrid(parent);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setModel(model_.get());
    model_->setCheckColumn(rows_.columnIndex(QStringLiteral("IsExecute")), true);
    for (GridColumn& col : grid->columns()) {
        const QString f = col.field.toUpper();
        col.readOnly = f != QLatin1String("ISEXECUTE");
        // IsType is hidden but still filled, since tickClass finds the rows of a class by it.
        col.visible = f != QLatin1String("ISTYPE");
        if (f == QLatin1String("TABLENAME"))
            col.title = QStringLiteral("表名"), col.width = 120;
        else if (f == QLatin1String("DISPLAYNAME"))
            col.title = QStringLiteral("表说明"), col.width = 200;
        else if (f == QLatin1String("ISEXECUTE"))
            col.title = QStringLiteral("选中"), col.width = 40, col.tick = true;
    }
    grid->applyColumns();
}

TableTickList::~TableTickList() = default;

void TableTickList::fill(const QList<TickedTable>& tables)
{
    rows_.RemoveFrom(0);
    for (const TickedTable& t : tables) {
        const int r = rows_.Append();
        rows_.setValue(r, QStringLiteral("TableName"), t.table);
        rows_.setValue(r, QStringLiteral("DisplayName"), t.display);
        rows_.setValue(r, QStringLiteral("IsExecute"), kUnticked);
        rows_.setValue(r, QStringLiteral("IsType"), t.type);
    }
    model_->refresh();
}

void TableTickList::tickClass(const QString& type, bool on)
{
    // The comparison is exact and case-sensitive; rows of other classes keep the tick they have.
    for (int r = rows_.count() - 1; r >= 0; --r)
        if (rows_.value(r, QStringLiteral("IsType")).toString() == type)
            rows_.setValue(r, QStringLiteral("IsExecute"), on ? kTicked : kUnticked);
    model_->refresh();
}

QStringList TableTickList::ticked() const
{
    QStringList out;
    for (int r = 0; r < rows_.count(); ++r)
        if (isTicked(r))
            out << table(r);
    return out;
}

QString TableTickList::table(int row) const { return rows_.value(row, QStringLiteral("TableName")).toString(); }

bool TableTickList::isTicked(int row) const { return rows_.value(row, QStringLiteral("IsExecute")).toString() == kTicked; }

void TableTickList::setTicked(int row, bool on)
{
    rows_.setValue(row, QStringLiteral("IsExecute"), on ? kTicked : kUnticked);
    model_->refresh();
}
