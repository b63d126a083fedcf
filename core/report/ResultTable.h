// A report's result held in memory: columns made at run time (field, type, two-level title,
// decimals, width, cost flag, shown flag) over a RowSet without a table, rows appended from
// queries or by value, and totals rows that exist only here. Nothing in it is ever written back.
#pragma once

#include "db/RowSet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class DataGrid;
class TFormDM;
namespace db {
class Query;
}

struct ResultColumn {
    QString field;
    QString type = QStringLiteral("varchar");  // varchar, numeric, int, datetime
    QString title;       // "Top|Sub" shows two levels; empty: the field
    int decimals = -1;   // numbers: places shown (and the scale kept); -1: the set's decimal places
    int width = 80;      // as the grid shows it
    bool cost = false;   // hidden, left out of print and export for an operator without the cost right
    bool shown = true;   // false: carried for the window (a key), never shown
    QString dateFormat;  // a date-time read into a text column in this pattern ("yyyy/MM/dd")
    QString displayFormat;  // a date-time column shown in this pattern, the value kept whole (sorting)
    QString footer;      // "sum" or a fixed text, as GridColumn::footer
};

// A column by its usual settings; the others as declared above.
inline ResultColumn MakeResultColumn(const QString& field, const QString& type, const QString& title, int decimals = -1,
                                     int width = 80)
{
    ResultColumn c;
    c.field = field;
    c.type = type;
    c.title = title;
    c.decimals = decimals;
    c.width = width;
    return c;
}

class ResultTable {
public:
    explicit ResultTable(db::Connection& connection) : rows_(connection) {}
    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    void AddColumn(const ResultColumn& column);
    void AddColumns(const QList<ResultColumn>& columns);
    const QList<ResultColumn>& columns() const { return columns_; }
    const ResultColumn* column(const QString& field) const;  // null when absent (case-insensitive)
    // A column's title and visibility changed after it was made (a report whose grouping names its
    // columns); the grid takes it at its next ApplyTo.
    void Relabel(const QString& field, const QString& title, bool shown);

    RowSet& rows() { return rows_; }
    const RowSet& rows() const { return rows_; }
    int count() const { return rows_.count(); }
    QVariant value(int row, const QString& field) const { return rows_.value(row, field); }

    // Appends a row of the values given by field (fields the table lacks are skipped).
    int AppendRow(const QVariantMap& values);
    // Appends rows given as values in the order of 'fields' (query columns, say).
    void AppendRows(const QStringList& fields, const QList<QVariantList>& values);
    // Appends rows given as values in the order of 'fields' one at a time, without a list of them:
    // next(values) puts the next row's values into values (sized to fields) and returns false
    // when no row is left. The values given may be taken out of the list (next sets each anew).
    void AppendRows(const QStringList& fields, const std::function<bool(QVariantList&)>& next);
    // Appends every remaining row of the executed query, columns matched by name; the count appended.
    int AppendRows(db::Query& query);
    // A totals row ("合计" and the sums): kept in memory and marked, so that a report can skip it.
    int AppendTotalsRow(const QVariantMap& values);
    bool isTotalsRow(int row) const;
    // Removes every row (the columns stay).
    void Clear();
    // Removes every row and column and takes these columns instead (a report whose column set
    // changes with a choice, as the document finder's kinds).
    void ResetColumns(const QList<ResultColumn>& columns);

    // Whether the column reaches the screen, a print or an export for this operator.
    static bool Visible(const ResultColumn& column, bool hideCost) { return column.shown && !(hideCost && column.cost); }
    // The cost columns in the form the grid setup takes ("[CBJJ][KCJE]").
    QString costFields() const;
    // The grid's columns from this table's: titles, widths, decimals, visibility, footers; then the
    // operator's layout of layoutKey (GG_TB_GS), with the declared decimals and the cost rule kept.
    void ApplyTo(DataGrid& grid, TFormDM& dm, const QString& layoutKey) const;

private:
    QVariant cell(const ResultColumn& column, const QVariant& value) const;

    RowSet rows_;
    QList<ResultColumn> columns_;
    QSet<quint64> totals_;
};

// On-screen rounding of computed money and quantities: halves away from zero, negatives too
// (-1.235 to -1.24 at two places), as the stored documents are rounded; never -0.
double RoundShown(double value, int decimals);
