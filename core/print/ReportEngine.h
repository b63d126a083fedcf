// The report engine: fills a template with datasets and the caller's values, lays it out into
// pages (so the page count is known before anything is painted), then paints the pages on any
// device: a PDF file, a printer by name, an image. No window is involved.
//
// A reference in brackets resolves in this order: the caller's callback (nullopt: not supplied),
// then a dataset's current row (`[SQL_MX."YPMC"]`, or a bare column name of the master dataset,
// then of the others), then the engine's own values: PAGE#, TOTALPAGES#, LINE#, DATE, TIME and
// SUM/COUNT(ds."col") over the band's scope (page footer: the page's rows; group footer and
// header: the group's; elsewhere: the whole dataset). An unknown name prints empty.
#pragma once

#include "print/ReportTemplate.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QList>
#include <QPainter>
#include <QVariant>
#include <functional>
#include <optional>

class RowSet;
class QPagedPaintDevice;
class QPrinter;

namespace report {

// Rows by column name (names compared without case).
struct Dataset {
    QStringList columns;
    QList<QVariantList> rows;

    int columnIndex(const QString& name) const;
    QVariant value(int row, int column) const;
    // All rows of a row set as shown, or only one of them (a document's header).
    static Dataset FromRowSet(const RowSet& rows, int onlyRow = -1);
    // A model's rows; the columns given (all when empty) are named by their header text.
    static Dataset FromModel(const QAbstractItemModel& model, const QList<int>& columns = {});
};

// What the caller's callback sees when a reference is resolved.
struct VariableRequest {
    QString name;         // as written in brackets, e.g. "DXJE", "SQL_MX.\"HJ\""
    BandKind band;
    int masterRow;        // current master row (-1: none yet)
    int page;             // 1-based
    int pageFirstRow;     // master rows on this page (-1 when none)
    int pageLastRow;
};
using VariableCallback = std::function<std::optional<QVariant>(const VariableRequest&)>;

// What a caller prints with a template: its datasets by name and its own values.
struct ReportData {
    QHash<QString, Dataset> datasets;
    VariableCallback variables;
};
// A value of a number type (how a number prints and aligns).
bool IsNumberValue(const QVariant& v);
// Whether a barcode object of this kind ("EAN13", "Code128", "QR") can draw the value; one that
// cannot paints nothing, so a caller printing labels asks before blank ones go out.
bool CanEncodeBarcode(const QString& kind, const QString& value);

// The template's family names for Chinese faces mapped to the installed ones (宋体 → AR PL UMing,
// 黑体 → WenQuanYi Zen Hei), so Chinese text renders, is embedded in PDFs and reads back as the
// characters printed.
QFont ResolveFont(const Font& font);
// The Chinese faces ResolveFont maps to that are not installed (scripts/setup installs them).
QStringList MissingPrintFaces();

// A laid-out page: what to paint, in mm from the paper's top left corner.
struct PreparedItem {
    ReportObject object;  // rect is absolute; text is final but for the total page count
    QString text;
    QByteArray data;      // an image's bytes
};
struct PreparedPage {
    QList<PreparedItem> items;
};

class ReportEngine {
public:
    explicit ReportEngine(ReportTemplate t) : t_(std::move(t)) {}

    void SetDataset(const QString& name, Dataset data) { data_[name.toUpper()] = std::move(data); }
    void SetVariables(VariableCallback callback) { callback_ = std::move(callback); }
    // The caller's rows per page (a print format's AllRows); 0: the template's.
    void SetRowsPerPage(int rows) { rowsPerPage_ = rows; }
    // The moment DATE and TIME print (default: when the pages are prepared).
    void SetNow(const QDateTime& now) { now_ = now; }

    // Lays out the pages. Throws TemplateError for an unknown paper or a missing master dataset.
    void Prepare();
    int pageCount() const { return int(pages_.size()); }
    const QList<PreparedPage>& pages() const { return pages_; }
    QSizeF pageSizeMm() const { return pageSize_; }

    // Paints one prepared page; the painter's device decides the scale (its logical dpi).
    void PaintPage(QPainter& painter, int page) const;
    // Every page, copies times over (collated), on a paged device. Prepares first when needed.
    // unprintable: the device's edges it cannot print on (mm); where they are wider than the
    // template's margins the pages are drawn smaller inside them.
    void Print(QPagedPaintDevice& device, int copies = 1, const QMarginsF& unprintable = {});
    // To a PDF file; throws TemplateError when the file cannot be written.
    void SavePdf(const QString& path, int copies = 1);
    // To a printer by name (empty: the run's current printer, see CurrentPrinter.h). The
    // template's page decides paper and orientation; the printer's unprintable edges hold.
    void PrintTo(const QString& printerName, int copies = 1);
    void PrintTo(QPrinter& printer, int copies = 1);
    // A page as an image at the given resolution.
    QImage RenderPage(int page, int dpi = 150);

private:
    struct Scope;
    QString evaluate(const ReportObject& o, const Scope& s) const;
    QVariant resolve(const QString& name, const Scope& s) const;
    double measure(const Band& band, const Scope& s, QList<PreparedItem>& out) const;

    ReportTemplate t_;
    QHash<QString, Dataset> data_;
    VariableCallback callback_;
    int rowsPerPage_ = 0;
    QDateTime now_;
    QList<PreparedPage> pages_;
    QSizeF pageSize_;
    bool prepared_ = false;
};

}  // namespace report
