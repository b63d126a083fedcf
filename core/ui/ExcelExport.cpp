#include "ui/ExcelExport.h"

#include "ui/BLL_2.h"
#include "db/DateTimeUtils.h"
#include "db/RowSet.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <functional>
#include <xlsxwriter.h>

namespace {

enum class Kind { Text, Integer, Number, Date, DateTime, Time };

constexpr int kMaxDecimals = 30;       // the most a number format of Excel may show
constexpr double kMaxColumnWidth = 255;  // Excel's widest column

struct Column {
    int source = 0;
    Kind kind = Kind::Text;
    int decimals = 2;
    bool showTime = false;
    QByteArray numFormat;
    lxw_format* title = nullptr;  // the column-title cell of row 2
    lxw_format* cell = nullptr;   // the data cells
    lxw_format* fraction = nullptr;  // a whole-number column's cell that holds a fraction after all
    double width = 0;             // in characters of the default font
};

QVariant cellValue(const QAbstractItemModel& model, int row, int column)
{
    const QModelIndex index = model.index(row, column);
    const QVariant v = model.data(index, Qt::EditRole);
    return v.isValid() ? v : model.data(index, Qt::DisplayRole);
}

bool isEmpty(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isEmpty();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QByteArray:  // pictures and other binary values have no cell text
        return true;
    case QMetaType::Double:
    case QMetaType::Float:  // NaN and infinity have no cell value either
        return !std::isfinite(v.toDouble());
    default:
        return false;
    }
}

Kind kindOfValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Number;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QTime:
        return Kind::Time;
    default:
        return Kind::Text;
    }
}

QByteArray numberFormat(const Column& c)
{
    switch (c.kind) {
    case Kind::Integer:
        return "0_ ";
    case Kind::Number:
        return c.decimals == 0 ? QByteArray("0") : "0." + QByteArray(c.decimals, '0');
    case Kind::Date:
        return "yyyy-mm-dd";
    case Kind::DateTime:
        return c.showTime ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd";
    case Kind::Time:
        return "hh:mm:ss";
    case Kind::Text:
        break;
    }
    return "@";  // text keeps codes with leading zeros as they are
}

// Excel counts days from 1899-12-30 and the time of day as the fraction. Its 1900 system holds a
// 29 February 1900 that never was, so days before 1900-03-01 count from 1899-12-31 (as the reader
// counts them back); days before 1900 have no serial.
std::optional<double> excelSerial(const QDate& date, const QTime& time)
{
    static const QDate epoch(1899, 12, 30);
    static const QDate leapDay(1900, 3, 1);
    if (date.isValid() && date.year() < 1900)
        return std::nullopt;
    double serial = !date.isValid() ? 0.0 : date < leapDay ? double(epoch.daysTo(date) - 1) : double(epoch.daysTo(date));
    if (time.isValid())
        serial += time.msecsSinceStartOfDay() / 86400000.0;
    return serial;
}

std::optional<double> dateSerial(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return excelSerial(v.toDate(), {});
    case QMetaType::QDateTime:
        return excelSerial(v.toDateTime().date(), v.toDateTime().time());
    case QMetaType::QTime:
        return excelSerial({}, v.toTime());
    case QMetaType::QString:
        if (const auto dt = DateTimeUtils::ParseDateTimeText(v.toString()))
            return excelSerial(dt->date(), dt->time());
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<double> numberOf(const QVariant& v)
{
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    return x;
}

// Width of a text in characters of the default font: East Asian characters take two.
double textWidth(const QString& text)
{
    double width = 0;
    for (const char32_t u : text.toUcs4()) {
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                          (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6) || u >= 0x20000;
        width += wide ? 2 : 1;
    }
    return width;
}

// A value written as text; in a date column, a date without a serial in the column's pattern.
QString textOf(const Column& c, const QVariant& v)
{
    if (c.kind != Kind::Date && c.kind != Kind::DateTime)
        return v.toString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(fmt::ShortDate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(c.showTime ? fmt::LongDate : fmt::ShortDate);
    default:
        return v.toString();
    }
}

// The text a cell shows, for the column width.
QString shownText(const Column& c, const QVariant& v, const std::optional<double>& number)
{
    switch (c.kind) {
    case Kind::Integer:
        if (number)
            return QString::number(*number, 'f', 0) + u' ';
        break;
    case Kind::Number:
        if (number)
            return QString::number(*number, 'f', c.decimals);
        break;
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Time:
        if (number)
            return QString(QLatin1String(numberFormat(c)));  // as long as its pattern
        break;
    case Kind::Text:
        break;
    }
    return textOf(c, v);
}

lxw_format* addFormat(lxw_workbook* book, const QByteArray& numFormat, bool border)
{
    lxw_format* f = workbook_add_format(book);
    if (!numFormat.isEmpty())
        format_set_num_format(f, numFormat.constData());
    if (border)
        format_set_border(f, LXW_BORDER_THIN);
    return f;
}

// What a sheet is written from: the columns' titles and kinds by position, the rows in batches.
struct Source {
    QStringList titles;
    QHash<int, int> decimals;  // by position: number columns and their places
    QSet<int> timeColumns;     // by position
    std::function<QList<QVariantList>()> next;  // the next batch, values by position; empty at the end
    // A column's decimal places as the model's catalogue declares them, when it does.
    std::function<std::optional<int>(int position)> scale;
    // The kind of a column over all its rows, when the source can tell (a model can); otherwise
    // the first batch decides.
    std::function<std::optional<Kind>(int position)> valuesKind;
};

// The kind the values so far give a column: the first non-empty value's, except that a number
// with a fraction below whole numbers makes it a number column (SQLite hands a whole value of a
// decimal column over as an integer).
void widenKind(std::optional<Kind>& kind, const QVariant& v)
{
    if (isEmpty(v))
        return;
    const Kind k = kindOfValue(v);
    if (!kind || (*kind == Kind::Integer && k == Kind::Number))
        kind = k;
}

QList<Column> planColumns(lxw_workbook* book, const Source& source, const QList<QVariantList>& first)
{
    const bool empty = first.isEmpty();
    QList<Column> columns;
    for (int i = 0; i < source.titles.size(); ++i) {
        Column c;
        c.source = i;
        const std::optional<int> scale = source.scale ? source.scale(i) : std::nullopt;
        if (source.decimals.contains(i) || scale) {
            c.kind = Kind::Number;
            c.decimals = std::clamp(source.decimals.contains(i) ? source.decimals.value(i) : *scale, 0, kMaxDecimals);
        } else {
            std::optional<Kind> kind;
            if (source.valuesKind)
                kind = source.valuesKind(i);
            else
                for (const QVariantList& row : first)
                    widenKind(kind, row.value(i));
            c.kind = kind.value_or(Kind::Text);
        }
        c.showTime = source.timeColumns.contains(i);
        c.numFormat = numberFormat(c);
        // Without records the format range of a column covers its title and the row below it.
        c.title = empty ? addFormat(book, c.numFormat, true) : addFormat(book, {}, true);
        c.cell = addFormat(book, c.numFormat, !empty);
        if (c.kind == Kind::Integer) {
            Column wider = c;
            wider.kind = Kind::Number;
            c.fraction = addFormat(book, numberFormat(wider), !empty);
        }
        columns << c;
    }
    return columns;
}

// A NUL ends a C string: libxlsxwriter would keep the cell only up to it, so such a text is refused.
lxw_error writeRow(lxw_worksheet* sheet, lxw_row_t row, QList<Column>& columns, const QStringList& titles,
                   const QVariantList& values, QString& refusal)
{
    lxw_error rc = LXW_NO_ERROR;
    for (int i = 0; i < columns.size() && rc == LXW_NO_ERROR; ++i) {
        Column& c = columns[i];
        const QVariant v = values.value(c.source);
        const auto col = lxw_col_t(i);
        if (isEmpty(v)) {
            rc = worksheet_write_blank(sheet, row, col, c.cell);
            continue;
        }
        std::optional<double> number;
        switch (c.kind) {
        case Kind::Integer:
        case Kind::Number:
            number = numberOf(v);
            break;
        case Kind::Date:
        case Kind::DateTime:
        case Kind::Time:
            number = dateSerial(v);
            break;
        case Kind::Text:
            break;
        }
        if (number) {
            // A whole-number column read from its first batch: a later fraction is not rounded away.
            const bool fraction = c.fraction && *number != std::trunc(*number);
            rc = worksheet_write_number(sheet, row, col, *number, fraction ? c.fraction : c.cell);
            if (fraction) {
                Column wider = c;
                wider.kind = Kind::Number;
                c.width = std::max(c.width, textWidth(shownText(wider, v, number)));
                continue;
            }
        } else {
            const QString text = textOf(c, v);
            if (text.contains(QChar(0))) {
                refusal = QStringLiteral("第%1行[%2]含有工作簿不能保存的空字符(NUL)！").arg(row - 1).arg(titles.value(c.source));
                return LXW_ERROR_PARAMETER_VALIDATION;
            }
            rc = worksheet_write_string(sheet, row, col, text.toUtf8().constData(), c.cell);
        }
        c.width = std::max(c.width, textWidth(shownText(c, v, number)));
    }
    return rc;
}

// Rows are written strictly in order, as the constant-memory mode needs.
lxw_error fillSheet(lxw_workbook* book, const Source& source, const ExcelExportOptions& o, QString& refusal)
{
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    QList<QVariantList> batch = source.next ? source.next() : QList<QVariantList>();
    QList<Column> columns = planColumns(book, source, batch);
    const int n = int(columns.size());

    lxw_format* title = workbook_add_format(book);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    const QByteArray fontName = o.TitleFontName.toUtf8();
    if (!fontName.isEmpty())
        format_set_font_name(title, fontName.constData());
    if (o.TitleFontSize > 0)
        format_set_font_size(title, o.TitleFontSize);
    // The default height lets the program that opens the file fit the row to the title font.
    lxw_error rc = worksheet_set_row(sheet, 0, LXW_DEF_ROW_HEIGHT, title);
    const QByteArray titleText = o.Title.toUtf8();
    if (rc == LXW_NO_ERROR) {
        if (n > 1)  // a single cell cannot be merged
            rc = worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(n - 1), titleText.constData(), title);
        else
            rc = worksheet_write_string(sheet, 0, 0, titleText.constData(), title);
    }

    for (int i = 0; i < n && rc == LXW_NO_ERROR; ++i) {
        Column& c = columns[i];
        const QString& text = source.titles[c.source];
        c.width = textWidth(text);
        rc = worksheet_write_string(sheet, 1, lxw_col_t(i), text.toUtf8().constData(), c.title);
    }
    if (batch.isEmpty())
        for (int i = 0; i < n && rc == LXW_NO_ERROR; ++i)
            rc = worksheet_write_blank(sheet, 2, lxw_col_t(i), columns[i].cell);

    lxw_row_t row = 2;
    while (!batch.isEmpty() && rc == LXW_NO_ERROR) {
        for (const QVariantList& values : batch) {
            rc = writeRow(sheet, row++, columns, source.titles, values, refusal);
            if (rc != LXW_NO_ERROR)
                break;
        }
        batch = rc == LXW_NO_ERROR && source.next ? source.next() : QList<QVariantList>();
    }

    for (int i = 0; i < n && rc == LXW_NO_ERROR; ++i) {
        const Column& c = columns[i];
        // A column without any text keeps the default width, as fitting an empty column does.
        const double width = c.width > 0 ? std::min(c.width + 1, kMaxColumnWidth) : LXW_DEF_COL_WIDTH;
        rc = worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), width, nullptr);
    }
    return rc;
}

// The workbook is made in a folder of its own and copied over the target only when complete, so a
// failed export leaves no half-written file and an existing one untouched.
bool writeBook(const Source& source, const ExcelExportOptions& options, bool constantMemory, const QString& fileName,
               QString& error)
{
    error.clear();
    QTemporaryDir work;
    if (!work.isValid()) {
        error = work.errorString();
        return false;
    }
    const QString scratch = work.filePath(QStringLiteral("book.xlsx"));
    QByteArray tmpdir = QFile::encodeName(work.path());
    lxw_workbook_options bookOptions{};
    bookOptions.tmpdir = tmpdir.data();
    bookOptions.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(scratch).constData(), &bookOptions);
    if (!book) {
        error = QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
        return false;
    }
    QString refusal;
    const lxw_error filled = fillSheet(book, source, options, refusal);
    const lxw_error closed = workbook_close(book);  // also frees the workbook
    if (filled != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        error = !refusal.isEmpty() ? refusal : QString::fromUtf8(lxw_strerror(filled != LXW_NO_ERROR ? filled : closed));
        return false;
    }

    QFile in(scratch);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    // Copied in pieces: a large workbook is never held whole.
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) < 0) {
            error = out.errorString();
            return false;
        }
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

// Where the save dialog starts: the folder of the last export of this run.
QString& lastFolder()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

QList<int> VisibleColumns(const QTableView& grid)
{
    QList<int> columns;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

bool WriteModelToXlsx(const QAbstractItemModel& model, const ExcelExportOptions& options, const QString& fileName,
                      QString& error)
{
    QList<int> sources;
    if (options.Columns) {
        for (int c : *options.Columns)
            if (c >= 0 && c < model.columnCount())
                sources << c;
    } else {
        for (int c = 0; c < model.columnCount(); ++c)
            sources << c;
    }
    Source source;
    for (int i = 0; i < sources.size(); ++i) {
        source.titles << model.headerData(sources[i], Qt::Horizontal, Qt::DisplayRole).toString();
        if (options.Decimals.contains(sources[i]))
            source.decimals.insert(i, options.Decimals.value(sources[i]));
        if (options.TimeColumns.contains(sources[i]))
            source.timeColumns.insert(i);
    }
    const int rows = model.rowCount();
    source.scale = [&](int position) -> std::optional<int> {
        const QVariant s = model.headerData(sources[position], Qt::Horizontal, kColumnScaleRole);
        if (!s.isValid())
            return std::nullopt;
        return s.toInt();
    };
    source.valuesKind = [&](int position) {
        // Only a whole-number column can still become another kind: the others stop at their first value.
        std::optional<Kind> kind;
        for (int r = 0; r < rows && (!kind || *kind == Kind::Integer); ++r)
            widenKind(kind, cellValue(model, r, sources[position]));
        return kind;
    };
    int at = 0;
    source.next = [&]() {
        QList<QVariantList> batch;
        for (const int end = std::min(rows, at + 1000); at < end; ++at) {
            QVariantList values;
            for (int c : sources)
                values << cellValue(model, at, c);
            batch << values;
        }
        return batch;
    };
    return writeBook(source, options, false, fileName, error);
}

bool WriteRowsToXlsx(const XlsxRows& rows, const ExcelExportOptions& options, const QString& fileName, QString& error)
{
    Source source;
    source.titles = rows.titles;
    source.decimals = options.Decimals;
    source.timeColumns = options.TimeColumns;
    source.next = rows.nextBatch;
    return writeBook(source, options, true, fileName, error);
}

namespace {

// Asks for the file, writes it through 'write' under a wait cursor and opens it.
bool exportAsked(QWidget* owner, const ExcelExportOptions& options,
                 const std::function<bool(const QString& fileName, QString& error)>& write)
{
    QFileDialog dialog(owner, QStringLiteral("另存为"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the chosen file is replaced without asking
    dialog.setNameFilter(QStringLiteral("Excel files (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    if (!lastFolder().isEmpty())
        dialog.setDirectory(lastFolder());
    QString proposed = options.Title;
    proposed.replace(u'/', u'_');  // a title may hold what a file name cannot
    if (!proposed.isEmpty())
        dialog.selectFile(proposed + QStringLiteral(".xlsx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString fileName = dialog.selectedFiles().constFirst();
    lastFolder() = QFileInfo(fileName).absolutePath();

    QCoreApplication::processEvents();  // let the dialog disappear before the wait
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = write(fileName, error);
    }
    if (!written) {
        MsgBoxWithReason(owner, QStringLiteral("打开Excel失败！"), error, QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    return true;
}

}  // namespace

bool ExportDataSetToExcel(QWidget* owner, const QAbstractItemModel& model, const ExcelExportOptions& options)
{
    return exportAsked(owner, options, [&](const QString& fileName, QString& error) {
        return WriteModelToXlsx(model, options, fileName, error);
    });
}

bool ExportRowsToExcel(QWidget* owner, const XlsxRows& rows, const ExcelExportOptions& options)
{
    return exportAsked(owner, options, [&](const QString& fileName, QString& error) {
        return WriteRowsToXlsx(rows, options, fileName, error);
    });
}
