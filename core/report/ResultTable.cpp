/*
 * Holds the columns twice: as the report declared them in columns_, and as storage and display
 * settings in rows_. Adding, relabelling and resetting change both, and Clear rebuilds the second
 * from the first. The append methods match incoming fields to columns by name, ignoring case, and
 * skip those without a column; dates become text in cell where a column asks for it. ApplyTo then
 * hands the declared columns to the grid, around the operator's layout.
 */
#include "report/ResultTable.h"

#include "session/DMForm.h"
#include "docs/Rounding.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <algorithm>

namespace {

// A numeric column declared with -1 or 2 decimals is held at 4 places, one with 6 at 6; other
// types get 0. The places shown are a separate matter, set on the grid in ApplyTo.
RowSet::Column rowSetColumn(const ResultColumn& c)
{
    RowSet::Column column;
    column.name = c.field;
    column.LX = c.type;
    // Kept at least at four places, so that sums of shown values stay exact enough.
    column.XSW = c.type == QLatin1String("numeric") ? std::max(c.decimals, 4) : 0;
    column.display.caption = c.title;
    column.display.visible = c.shown;
    column.display.format = c.displayFormat;
    return column;
}

}  // namespace

void ResultTable::AddColumn(const ResultColumn& column)
{
    rows_.AddColumn(rowSetColumn(column));
    columns_ << column;
}

void ResultTable::AddColumns(const QList<ResultColumn>& columns)
{
    for (const ResultColumn& c : columns)
        AddColumn(c);
}

// The pointer leads into columns_, so it must not be kept across a call that adds or resets
// columns.
const ResultColumn* ResultTable::column(const QString& field) const
{
    for (const ResultColumn& c : columns_)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Both copies change: rows_ for the display now, columns_ so that a later Clear rebuilds the
// column with the new title and visibility.
void ResultTable::Relabel(const QString& field, const QString& title, bool shown)
{
    for (ResultColumn& c : columns_) {
        if (c.field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        c.title = title;
        c.shown = shown;
        const int i = rows_.columnIndex(c.field);
        if (i >= 0) {
            RowSet::Column::Display display = rows_.columns()[i].display;
            display.caption = title;
            display.visible = shown;
            rows_.SetDisplay(i, display);
        }
    }
}

// Under "yyyy/MM/dd" the text "2024-03-05 14:20:00" becomes "2024/03/05". A null stays null, and a
// column without a date pattern gets its value unchanged.
QVariant ResultTable::cell(const ResultColumn& column, const QVariant& value) const
{
    if (column.dateFormat.isEmpty() || value.isNull())
        return value;
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(column.dateFormat);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(column.dateFormat);
    // A date-time read as text (SQLite keeps "yyyy-MM-dd hh:mm:ss").
    const QDateTime dt = QDateTime::fromString(value.toString().left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (dt.isValid())
        return dt.toString(column.dateFormat);
    // A text without a time fails the parse above and is tried as a date alone; one that is no
    // date either is kept as it came.
    const QDate d = QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QVariant(d.toString(column.dateFormat)) : value;
}

int ResultTable::AppendRow(const QVariantMap& values)
{
    const int row = rows_.Append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (const ResultColumn* c = column(it.key()))
            rows_.setValue(row, c->field, cell(*c, it.value()));
    return row;
}

namespace {

// A value's place in the given fields, its column and that column's place in the rows.
struct Target {
    int from;
    // Points into columns_, so a list of targets holds only while the columns stay as they are;
    // each append makes its own.
    const ResultColumn* column;
    int to;
};

}  // namespace

void ResultTable::AppendRows(const QStringList& fields, const QList<QVariantList>& values)
{
    // Names are resolved once here, so that no row pays for the search through the columns.
    QList<Target> targets;
    for (int i = 0; i < fields.size(); ++i)
        if (const ResultColumn* c = column(fields[i]))
            targets.append({i, c, rows_.columnIndex(c->field)});
    // Each row made whole at once: a month's report appends tens of thousands.
    QVector<QVariant> row(rows_.columns().size());
    // A list shorter than the fields gives null for the places it lacks.
    for (const QVariantList& v : values) {
        row.fill(QVariant());
        for (const Target& t : targets)
            row[t.to] = cell(*t.column, v.value(t.from));
        rows_.AppendValues(row);
    }
}

void ResultTable::AppendRows(const QStringList& fields, const std::function<bool(QVariantList&)>& next)
{
    QList<Target> targets;
    for (int i = 0; i < fields.size(); ++i)
        if (const ResultColumn* c = column(fields[i]))
            targets.append({i, c, rows_.columnIndex(c->field)});
    // Without a date to format each value moves on as it is; the row comes back all null.
    bool formats = false;
    // One column with a date pattern is enough to send every value through cell, which copies
    // instead of moving.
    for (const Target& t : targets)
        formats = formats || !t.column->dateFormat.isEmpty();
    QVariantList values(fields.size());
    QVector<QVariant> row(rows_.columns().size());
    // The same list serves every row and is read by position without a check, so next must leave
    // it at its size.
    while (next(values)) {
        for (const Target& t : targets)
            row[t.to] = formats ? cell(*t.column, values[t.from]) : std::move(values[t.from]);
        rows_.AppendValuesFrom(row);
    }
}

int ResultTable::AppendRows(db::Query& query)
{
    const db::Record record = query.record();
    QList<Target> targets;
    for (int i = 0; i < record.count(); ++i)
        if (const ResultColumn* c = column(record.fieldName(i)))
            targets.append({i, c, rows_.columnIndex(c->field)});
    QVector<QVariant> row(rows_.columns().size());
    int appended = 0;
    while (query.next()) {
        row.fill(QVariant());
        for (const Target& t : targets)
            row[t.to] = cell(*t.column, query.value(t.from));
        rows_.AppendValues(row);
        ++appended;
    }
    return appended;
}

int ResultTable::AppendTotalsRow(const QVariantMap& values)
{
    const int row = AppendRow(values);
    // The mark is the row's serial, not its position; isTotalsRow looks up the same serial.
    totals_.insert(rows_.rowSerial(row));
    return row;
}

bool ResultTable::isTotalsRow(int row) const
{
    // The range is tested first, so a position such as -1 answers false without asking for a
    // serial.
    return row >= 0 && row < rows_.count() && totals_.contains(rows_.rowSerial(row));
}

void ResultTable::Clear()
{
    // Close takes the columns away with the rows, hence the rebuilding from columns_, which is
    // left untouched.
    rows_.Close();
    for (const ResultColumn& c : columns_)
        rows_.AddColumn(rowSetColumn(c));
    totals_.clear();
}

void ResultTable::ResetColumns(const QList<ResultColumn>& columns)
{
    // Must come before Clear, which makes the new columns of rows_ from this list.
    columns_ = columns;
    Clear();
}

QString ResultTable::costFields() const
{
    QString out;
    for (const ResultColumn& c : columns_)
        if (c.cost)
            out += u'[' + c.field + u']';
    return out;
}

void ResultTable::ApplyTo(DataGrid& grid, TFormDM& dm, const QString& layoutKey) const
{
    auto gridColumn = [&grid](const QString& field) -> GridColumn* {
        const int i = grid.columnOf(field);
        return i >= 0 ? &grid.columns()[i] : nullptr;
    };
    for (const ResultColumn& c : columns_)
        if (GridColumn* g = gridColumn(c.field)) {
            g->title = c.title.isEmpty() ? c.field : c.title;
            g->width = c.width;
            g->visible = c.shown;
            g->readOnly = true;
            g->footer = c.footer;
        }
    // Runs between the two passes: the first gives the declared settings for the layout to work
    // on, the second puts back what the layout may not override. Grid columns are looked up again
    // afterwards.
    SetupGridColumns(dm, grid, layoutKey, costFields());
    // The layout may show a column again; a key column or a cost column under HideCost stays out.
    for (const ResultColumn& c : columns_)
        if (GridColumn* g = gridColumn(c.field)) {
            // With -1 the decimals stay as the setup left them.
            if (c.decimals >= 0)
                g->decimals = c.decimals;
            // This can only hide: a column the operator's layout has hidden is not brought back.
            if (!Visible(c, dm.Settings.HideCost))
                g->visible = false;
        }
    grid.applyColumns();
}

// At two places -0.004 rounds to -0, and adding 0.0 turns that into plain 0.
double RoundShown(double value, int decimals)
{
    // The stored documents' rounding (halves away from zero), without its overflow message;
    // + 0.0: a negative value that rounds to 0 is shown as 0, not -0.
    return RoundChecked(nullptr, decimals, QString(), value) + 0.0;
}
