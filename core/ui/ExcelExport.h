// The export of a grid's rows to an Excel workbook: a merged title row, a row of column titles,
// one row per record with a number format by the column's kind, borders and fitted widths.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QTableView;
class QWidget;

struct ExcelExportOptions {
    QString Title;
    QString TitleFontName;  // empty: the sheet's default font
    int TitleFontSize = 0;  // points; 0: the sheet's default size
    // The model columns written, in this order (the grid's visible ones); none given: every column.
    std::optional<QList<int>> Columns;
    // Decimal places of number columns, by model column. A column listed here is a number
    // column even when its values come as text; other number columns show two places.
    QHash<int, int> Decimals;
    // Date-time columns that show the time of day as well; the others show the date only.
    QSet<int> TimeColumns;
};

// The columns a grid shows, in the order shown (hidden columns left out, moved ones where they are).
QList<int> VisibleColumns(const QTableView& grid);

// Writes the model's rows (Qt::EditRole values, else Qt::DisplayRole) under the header texts of
// the horizontal header. A number column's places come from Decimals, else from the model's
// catalogue (kColumnScaleRole of db/RowSet.h); otherwise a column's kind follows its values: dates,
// date-times, times, whole numbers (only while no value has a fraction) and other numbers get
// their formats, everything else is text. A text holding a NUL, which a workbook cannot keep, fails
// the export naming its row and column. The file is replaced only once the workbook is complete;
// false with the reason in error otherwise.
bool WriteModelToXlsx(const QAbstractItemModel& model, const ExcelExportOptions& options, const QString& fileName,
                      QString& error);

// Rows handed to the writer in order, a batch at a time (an empty batch ends them), so that a large
// result is written without ever being held: the workbook is made in libxlsxwriter's
// constant-memory mode. Options.Decimals and TimeColumns count the columns as written (0, 1, …);
// Columns is not used; without Decimals a column's kind follows its values in the first batch, and a
// later fraction in a whole-number column is written with two places rather than rounded away.
struct XlsxRows {
    QStringList titles;                              // one per column written
    std::function<QList<QVariantList>()> nextBatch;  // values in the titles' order
};
bool WriteRowsToXlsx(const XlsxRows& rows, const ExcelExportOptions& options, const QString& fileName, QString& error);
// Asks for the file ("另存为", the title as proposed name, ".xlsx"), writes the workbook and opens it
// with the desktop. False when the user cancelled or the writing failed (the user has then been told).
bool ExportDataSetToExcel(QWidget* owner, const QAbstractItemModel& model, const ExcelExportOptions& options);
// The same with the rows of a source.
bool ExportRowsToExcel(QWidget* owner, const XlsxRows& rows, const ExcelExportOptions& options);
