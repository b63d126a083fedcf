/*
 * Prints what a table view or grid shows by building a report template in code and passing it to
 * ShowReport with a dataset of the rows. A column list is made first, from the view and, for a
 * grid, from its column settings as well. The template and the dataset are both built from that
 * list and meet only by position: the cell of list entry i reads dataset column "Ci". Both must
 * therefore get the same list in the same order.
 */
#include "print/TablePrint.h"

#include "db/RowSet.h"
#include "print/PreviewForm.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace {

using namespace report;

// This one name ties together the template's dataset list, the data band, the cell expressions and
// the key given to ShowReport; they must all agree for the rows to reach the cells.
const QString kDataset = QStringLiteral("DATA");
const double kMargin = 10;                // mm on every side, inside what printers can print
const double kMmPerPixel = 25.4 / 96;     // a grid's widths as a screen shows them

// The fonts are given in pixels (at 96 dpi); the template takes points.
Font font(const QString& family, double pixels, bool bold = false) { return Font{family, pixels * 0.75, bold}; }

Qt::Alignment alignment(int code)
{
    const Qt::Alignment h = code == 0 ? Qt::AlignLeft : code == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    return h | Qt::AlignVCenter;
}

// The edit value comes first so that numbers arrive as numbers, which numberColumn and the printed
// decimals depend on; display text is only the fallback. The check state is looked at last, so a
// cell that has both text and a check box prints its text.
QVariant cellValue(const QAbstractItemModel& model, int row, int column)
{
    const QModelIndex index = model.index(row, column);
    QVariant v = model.data(index, Qt::EditRole);
    if (!v.isValid())
        v = model.data(index, Qt::DisplayRole);
    if (!v.isValid()) {
        // A check box cell prints as a tick.
        const QVariant check = model.data(index, Qt::CheckStateRole);
        if (check.isValid())
            v = check.toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    }
    return v;
}

// The first value that is not blank decides for the whole column, and later rows are not looked
// at. A column with nothing but blanks counts as text.
bool numberColumn(const QAbstractItemModel& model, int column)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        const QVariant v = cellValue(model, r, column);
        if (v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty()))
            continue;
        return IsNumberValue(v);
    }
    return false;
}

// Measures are in millimetres. The top is fixed at 0 because no band built here stacks objects
// below one another.
ReportObject text(double x, double width, double height, const QString& words, const Font& f, Qt::Alignment a,
                  int frame = FrameNone)
{
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.rect = QRectF(x, 0, width, height);
    o.text = words;
    o.font = f;
    o.alignment = a;
    o.frame = frame;
    return o;
}

}  // namespace

QList<TablePrintColumn> TablePrintColumns(const QTableView& view, const QHash<int, int>& decimals)
{
    QList<TablePrintColumn> out;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return out;
    for (const int c : VisibleColumns(view)) {
        TablePrintColumn col;
        col.column = c;
        col.caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().replace(u'|', u' ');
        // At least one pixel, so that a list with columns in it has a total width above zero to
        // divide by.
        col.width = std::max(1, view.columnWidth(c));
        col.decimals = decimals.value(c, -1);
        col.number = numberColumn(*model, c);
        out << col;
    }
    return out;
}

QList<TablePrintColumn> TablePrintColumns(const DataGrid& grid)
{
    // Grid columns by the model column of their field.
    QHash<int, GridColumn> byColumn;
    // The cast is there only to call columns(); the loop just reads. If two settings lead to the
    // same model column, the later one replaces the earlier.
    if (grid.model())
        for (const GridColumn& g : const_cast<DataGrid&>(grid).columns())
            byColumn.insert(grid.columnOf(g.field), g);
    QHash<int, int> decimals;
    for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it)
        decimals.insert(it.key(), it->decimals);
    // The view decides which columns print and in what order. The settings only add decimals here
    // and replace the captions below, and a column without a setting keeps its header text.
    QList<TablePrintColumn> out = TablePrintColumns(*grid.view(), decimals);
    for (TablePrintColumn& c : out)
        if (byColumn.contains(c.column))
            c.caption = QString(byColumn[c.column].title).replace(u'|', u' ');
    return out;
}

QString TablePrintFooter(const QString& footerText)
{
    return footerText.isEmpty() ? QStringLiteral("第[PAGE#]页") : footerText + QStringLiteral("    第[PAGE#]页");
}

ReportTemplate TablePrintTemplate(const TablePrintOptions& options, const QList<TablePrintColumn>& columns)
{
    ReportTemplate t;
    t.page.paper = PaperName(options.PaperSize);
    // A paper code PaperName has no name for falls back to A4.
    if (t.page.paper.isEmpty())
        t.page.paper = QStringLiteral("A4");
    t.page.landscape = options.Orientation != 0;
    t.page.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    t.datasets = {kDataset};
    // A function rather than a value, because the width has to be asked again once the page may
    // have been turned.
    const auto printableWidth = [&] { return t.page.sizeMm().width() - 2 * kMargin; };

    // The columns as wide as shown (at 96 dpi): a table wider than the paper goes across it, and
    // one still wider is drawn smaller to the width, never squeezed into unreadable cells.
    double shown = 0;
    for (const TablePrintColumn& c : columns)
        shown += c.width * kMmPerPixel;
    if (shown > printableWidth() && !t.page.landscape)
        t.page.landscape = true;
    // Taken only after the turn above, since the scale, the shrinking and the title, header and
    // footer widths all rest on it.
    const double pageWidth = printableWidth();
    // Millimetres per pixel that make the columns fill the page exactly, so a narrow table is
    // stretched too. Columns of 400 and 600 pixels are 264.6 mm as shown, too wide for the 190 mm
    // of upright A4; turned, they share 277 mm as 110.8 and 166.2. Without columns the scale is 0,
    // which avoids a division by zero.
    const double scale = shown > 0 ? pageWidth / shown * kMmPerPixel : 0;
    // Shrinks only the font of captions and cells; row height stays fixed. At 1500 pixels (396.9
    // mm) on 277 mm the factor is about 0.70, so 14 pixels become about 9.8.
    const double shrink = shown > pageWidth ? pageWidth / shown : 1;

    const Font titleFont = font(QStringLiteral("黑体"), 20, true);
    const Font headerFont = font(QStringLiteral("宋体"), 14);
    const Font cellFont = font(QStringLiteral("宋体"), 14 * shrink);
    const Font footerFont = font(QStringLiteral("Arial"), 13);
    const double rowHeight = 6;

    const auto band = [](BandKind kind, double height) {
        Band b;
        b.kind = kind;
        b.height = height;
        return b;
    };
    Band title = band(BandKind::Title, 10);
    title.objects << text(0, pageWidth, 10, options.Title, titleFont, alignment(options.TitleAlign));
    t.bands << title;
    if (!options.PageHeader.isEmpty()) {
        Band header = band(BandKind::PageHeader, 7);
        header.objects << text(0, pageWidth, 7, options.PageHeader, headerFont, alignment(options.HeaderAlign));
        t.bands << header;
    }
    Band columnHeader = band(BandKind::ColumnHeader, rowHeight);
    Band data = band(BandKind::MasterData, rowHeight);
    data.dataset = kDataset;
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const TablePrintColumn& c = columns[i];
        const double w = c.width * scale;
        columnHeader.objects << text(x, w, rowHeight, c.caption, cellFont, Qt::AlignCenter, FrameAll);
        // The index is the place in the list, not the model column, matching the names
        // TablePrintDataset gives: the third entry reads [DATA."C2"].
        ReportObject cell = text(x, w, rowHeight, QStringLiteral("[%1.\"C%2\"]").arg(kDataset).arg(i), cellFont,
                                 (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, FrameAll);
        cell.decimals = c.number ? c.decimals : -1;
        data.objects << cell;
        x += w;
    }
    t.bands << columnHeader << data;
    Band footer = band(BandKind::PageFooter, 7);
    footer.objects << text(0, pageWidth, 7, TablePrintFooter(options.FooterText), footerFont, Qt::AlignCenter);
    t.bands << footer;
    return t;
}

// Takes the model's top-level rows in model order, each with one value per list entry, so values
// line up with the names above.
Dataset TablePrintDataset(const QAbstractItemModel& model, const QList<TablePrintColumn>& columns)
{
    Dataset d;
    for (int i = 0; i < columns.size(); ++i)
        d.columns << QStringLiteral("C%1").arg(i);
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList values;
        for (const TablePrintColumn& c : columns)
            values << cellValue(model, r, c.column);
        d.rows << values;
    }
    return d;
}

bool PrintPreviewDataSet(QWidget* owner, const TablePrintOptions& options, const QAbstractItemModel& model,
                         const QList<TablePrintColumn>& columns)
{
    return ShowReport(owner, TablePrintTemplate(options, columns), {{kDataset, TablePrintDataset(model, columns)}});
}

bool PrintPreviewDataSet(QWidget* owner, const TablePrintOptions& options, const DataGrid& grid)
{
    // Has to come before the model is dereferenced below.
    if (!grid.model())
        return false;
    return PrintPreviewDataSet(owner, options, *grid.model(), TablePrintColumns(grid));
}
