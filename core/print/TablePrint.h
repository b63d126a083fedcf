// Any list printed as a plain table: a template built in code from the columns a grid shows
// (captions, widths fitted to the page inside its margins: a table wider than the paper turns the
// page across and, still too wide, is drawn smaller; decimals, numbers right-aligned), with a title, an optional
// page header, the column header repeated on every page and a page footer with the page number,
// shown in the report layer's preview.
#pragma once

#include "print/ReportEngine.h"

#include <QHash>
#include <QList>
#include <QString>

class QAbstractItemModel;
class QTableView;
class QWidget;
class DataGrid;

struct TablePrintColumn {
    int column = 0;     // of the model
    QString caption;
    double width = 80;  // as shown, in screen pixels (the print keeps their proportions)
    int decimals = -1;  // numbers: places printed; -1 as they come
    bool number = false;
};

struct TablePrintOptions {
    QString Title;
    QString PageHeader;  // empty: none
    QString FooterText;  // before the page number
    int PaperSize = 9;   // Windows paper code (8 A3, 9 A4)
    int Orientation = 0; // 0 portrait, else landscape
    int TitleAlign = 0;  // 0 left, 1 centred, else right
    int HeaderAlign = 0;
};

// The columns a view shows, in the order shown, with its header texts and widths; a column whose
// first value is a number is a number column (decimals: by model column).
QList<TablePrintColumn> TablePrintColumns(const QTableView& view, const QHash<int, int>& decimals = {});
// The same for a grid, with its column settings' decimals.
QList<TablePrintColumn> TablePrintColumns(const DataGrid& grid);

// The table's template over the dataset "DATA" and the dataset of the model's rows for it.
report::ReportTemplate TablePrintTemplate(const TablePrintOptions& options, const QList<TablePrintColumn>& columns);
report::Dataset TablePrintDataset(const QAbstractItemModel& model, const QList<TablePrintColumn>& columns);
// "第[PAGE#]页", after the footer text and four blanks when there is one.
QString TablePrintFooter(const QString& footerText);

// Shows the preview of the table. False when it could not be laid out (after a message).
bool PrintPreviewDataSet(QWidget* owner, const TablePrintOptions& options, const QAbstractItemModel& model,
                         const QList<TablePrintColumn>& columns);
bool PrintPreviewDataSet(QWidget* owner, const TablePrintOptions& options, const DataGrid& grid);
