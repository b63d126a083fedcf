/*
 * Lays a report template and its datasets out into pages of items positioned in millimetres, then
 * paints those pages on a PDF, a printer or an image. Prepare walks the master rows and places the
 * bands; for each one measure fills in the objects' texts through evaluate and resolve, with Scope
 * telling them the current row, page and group. The finished pages stay in pages_, and PaintPage
 * merely reads them, scaling to the device's resolution. Print, PrintTo and RenderPage run Prepare
 * themselves when prepared_ is false, whereas PaintPage expects it to have run.
 */
#include "print/ReportEngine.h"
#include "print/CurrentPrinter.h"

#include "db/DateTimeUtils.h"
#include "db/RowSet.h"

#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <zint.h>

namespace report {

// Goes by the variant's stored type, not its content: the string "12" is no number here, and
// formatValue parses such text itself when the object's format calls for it.
bool IsNumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

namespace {

constexpr double mmPerInch = 25.4;
constexpr int measureDpi = 720;
constexpr double textPadding = 0.5;  // mm inside a text object's frame, left and right
// Stands for the page count until the pages are painted (the count is known only after layout).
const QString totalPagesMark = QStringLiteral("\uE000");

// One pixel that serves for its resolution alone: 720 / 25.4 * 1000 rounds to 28346 dots per
// metre, so text is measured in units of about 0.035 mm whatever device is printed to later.
QImage& measureDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(int(std::lround(measureDpi / mmPerInch * 1000)));
        i.setDotsPerMeterY(int(std::lround(measureDpi / mmPerInch * 1000)));
        return i;
    }();
    return image;
}

// Shared by textHeight and PaintPage, so that text wraps in painting under the same rules by which
// its height was measured. A word longer than the line is broken inside rather than cut.
QTextOption textOption(const ReportObject& o)
{
    QTextOption option(o.alignment);
    option.setWrapMode(o.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

// Height in mm that a wrapped text needs at the object's width.
double textHeight(const ReportObject& o, const QString& text)
{
    // A value's line breaks count as the painter draws them (it breaks at "\n", a layout does not).
    QString broken = text;
    broken.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(broken, ResolveFont(o.font), &measureDevice());
    layout.setTextOption(textOption(o));
    // A 40 mm object leaves 39 mm between its paddings, which is about 1105 units at 720 dpi. The
    // floor of 1 keeps an object narrower than its paddings from giving a negative width.
    const double width = std::max(1.0, (o.rect.width() - 2 * textPadding) * measureDpi / mmPerInch);
    double height = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the height is read: this call lays the line out, and the
        // next createLine starts where it ended.
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return height * mmPerInch / measureDpi + 0.5;  // a little room: devices hint a little differently
}

// A number as printed: digits with separators, a sign, a currency sign or a percent.
bool isNumberText(const QString& text)
{
    // Matches "-1,234.50", "¥-5" and "12%"; "3 盒" or a date such as "2024-01-05" does not match
    // and keeps its font size.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[-+]?[¥￥$]?\s*[-+]?[\d,]*\.?\d+\s*%?\s*$)"));
    return number.match(text).hasMatch();
}

// A number wider than its one-line cell is drawn smaller to fit: cut, it would print another number.
QFont fittedFont(const ReportObject& o, const QString& text)
{
    QFont f = ResolveFont(o.font);
    if (o.wrap || !isNumberText(text))
        return f;
    const double room = o.rect.width() - 2 * textPadding;
    const double need = QFontMetricsF(f, &measureDevice()).horizontalAdvance(text) * mmPerInch / measureDpi;
    // At 9 pt, a number needing 25 mm in 19 mm of room becomes 9 * 19 / 25 * 0.97, about 6.6 pt;
    // the 0.97 leaves some slack. Without room > 0 a very narrow cell would give a negative size.
    if (room > 0 && need > room)
        f.setPointSizeF(f.pointSizeF() * room / need * 0.97);
    return f;
}

// Turns one resolved value into text by the object's format. Dates are dealt with before numbers,
// and a null prints as nothing.
QString formatValue(const ReportObject& o, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(o.dateFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd") : o.dateFormat);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(o.dateFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : o.dateFormat);
    // A date handed over as text (a document's header value) takes the object's format too.
    if (!o.dateFormat.isEmpty() && v.typeId() == QMetaType::QString)
        if (const auto date = DateTimeUtils::ParseDateTimeText(v.toString().trimmed()))
            return date->toString(o.dateFormat);
    bool numeric = IsNumberValue(v);
    double number = 0;
    if (numeric)
        number = v.toDouble();
    else if (o.decimals >= 0 || o.zeroBlank)
        number = v.toString().trimmed().toDouble(&numeric);  // a numeric column read as text
    // With decimals 2, both the double 12 and the text "12" print as "12.00". Text that does not
    // parse, such as "abc", leaves numeric false and is returned unchanged below.
    if (numeric) {
        // Tests the value before rounding: 0.004 with two decimals still prints "0.00".
        if (o.zeroBlank && number == 0)
            return {};
        if (o.decimals >= 0)
            return QString::number(number, 'f', o.decimals);
        // Fifteen significant digits hide binary residue, so 0.1 + 0.2 prints as 0.3. Numeric text
        // without a decimals setting keeps its own spelling, "007" for instance.
        return IsNumberValue(v) ? QString::number(number, 'g', 15) : v.toString();
    }
    return v.toString();
}

// Case, dashes and spaces do not count, so "ean-13" is EAN13. Both callers take 0 as an unknown
// kind and stop there.
int symbology(const QString& name)
{
    const QString n = name.toUpper().remove('-').remove(' ');
    if (n == "EAN13" || n == "EAN")
        return BARCODE_EANX;
    if (n == "CODE128")
        return BARCODE_CODE128;
    if (n == "QR" || n == "QRCODE")
        return BARCODE_QRCODE;
    return 0;
}

// Paints zint's vectors of the symbol into the rect (px), centred, its proportions kept. A value
// the symbology cannot carry (letters in an EAN-13, say) paints nothing.
void paintBarcode(QPainter& painter, const QRectF& r, const QString& kind, const QString& value)
{
    const int type = symbology(kind);
    if (!type || value.isEmpty())
        return;
    // The deleter frees the symbol together with its vectors on each way out, so v and everything
    // reached through it is valid only while symbol lives.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return;
    symbol->symbology = type;
    symbol->input_mode = UNICODE_MODE;
    const QByteArray data = value.toUtf8();
    // Codes below ZINT_ERROR are warnings that still leave a usable symbol, hence the comparison
    // with >= rather than a test for nonzero.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                          int(data.size()), 0) >= ZINT_ERROR)
        return;
    const zint_vector* v = symbol->vector;
    if (!v || v->width <= 0 || v->height <= 0)
        return;
    // The smaller ratio fits both ways: a 200 x 100 symbol in a 60 x 40 rect gets scale 0.3, is
    // drawn 60 x 30, and the translation leaves 5 above and below.
    const double scale = std::min(r.width() / v->width, r.height() / v->height);
    painter.save();
    painter.translate(r.x() + (r.width() - v->width * scale) / 2, r.y() + (r.height() - v->height * scale) / 2);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (auto* b = v->rectangles; b; b = b->next)
        painter.drawRect(QRectF(b->x, b->y, b->width, b->height));
    painter.setPen(Qt::black);
    // The readable text of the symbol. The painter is already scaled, so font size and positions
    // stay in zint's units; s->x is the left end, right end or middle of the text depending on
    // halign, and s->y its baseline.
    for (auto* s = v->strings; s; s = s->next) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(std::max(1, int(std::lround(s->fsize))));
        painter.setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const double w = QFontMetricsF(font).horizontalAdvance(text);
        const double x = s->halign == 1 ? s->x : s->halign == 2 ? s->x - w : s->x - w / 2;
        painter.drawText(QPointF(x, s->y), text);
    }
    painter.restore();
}

}  // namespace

// Runs the same encoding as paintBarcode without building vectors. Symbology, input mode and UTF-8
// data must stay alike in both, or this would accept values that then print as nothing.
bool CanEncodeBarcode(const QString& kind, const QString& value)
{
    const int type = symbology(kind);
    if (!type || value.isEmpty())
        return false;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return false;
    symbol->symbology = type;
    symbol->input_mode = UNICODE_MODE;
    const QByteArray data = value.toUtf8();
    return ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) <
           ZINT_ERROR;
}

// Of columns with the same name the first wins. The -1 for an unknown name can be handed straight
// to value(), which answers it with an empty variant.
int Dataset::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Any index out of range gives an invalid variant, which prints as nothing and sums as 0. Callers
// rely on this for a masterRow of -1, for unknown columns and for rows shorter than the column
// list.
QVariant Dataset::value(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {};
    return rows[row][column];
}

// A negative onlyRow takes all rows. An index past the end takes none: for row 7 of 5, first is 7
// and last is 4, so the loop does not run and the columns stand without data.
Dataset Dataset::FromRowSet(const RowSet& rows, int onlyRow)
{
    Dataset d;
    for (const auto& c : rows.columns())
        d.columns << c.name;
    const int first = onlyRow >= 0 ? onlyRow : 0;
    const int last = onlyRow >= 0 ? std::min(onlyRow, rows.count() - 1) : rows.count() - 1;
    for (int r = first; r <= last; ++r) {
        QVariantList values;
        for (int c = 0; c < d.columns.size(); ++c)
            values << rows.value(r, c);
        d.rows << values;
    }
    return d;
}

// An empty column list means all the model's columns. The header texts become the names by which
// the template refers to the fields, so changing a heading breaks references to it.
Dataset Dataset::FromModel(const QAbstractItemModel& model, const QList<int>& columns)
{
    QList<int> shown = columns;
    if (shown.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            shown << c;
    Dataset d;
    for (int c : shown)
        d.columns << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList values;
        for (int c : shown)
            values << model.data(model.index(r, c), Qt::DisplayRole);
        d.rows << values;
    }
    return d;
}

namespace {
// Faces with one code point per glyph: the Noto CJK faces share a glyph between an ideograph and
// its Kangxi radical, and a PDF's text layer then names the radical (⼊ for 入).
const QString serif = QStringLiteral("AR PL UMing CN");
const QString sans = QStringLiteral("WenQuanYi Zen Hei");
}  // namespace

// Checks the two CJK faces that ResolveFont substitutes, not the Latin and fallback faces it puts
// around them. The font database needs a running QGuiApplication.
QStringList MissingPrintFaces()
{
    QStringList missing;
    for (const QString& f : {serif, sans})
        if (!QFontDatabase::hasFamily(f))
            missing << f;
    return missing;
}

// Maps the template's font names to the faces used for printing: "SimHei" becomes sans, "宋体" or an
// empty name becomes serif. Another name, "Arial" say, is kept and gets serif as its next
// fallback.
QFont ResolveFont(const Font& font)
{
    const QString& f = font.family;
    QString family = f;
    if (f.contains(QStringLiteral("黑")) || f.contains(QStringLiteral("雅黑")) || f.contains("SimHei", Qt::CaseInsensitive) ||
        f.contains("YaHei", Qt::CaseInsensitive))
        family = sans;
    else if (f.isEmpty() || f.contains(QStringLiteral("宋")) || f.contains(QStringLiteral("楷")) ||
             f.contains("SimSun", Qt::CaseInsensitive) || f.contains("KaiTi", Qt::CaseInsensitive))
        family = serif;
    QFont q;
    // Latin letters and digits from a Latin face: the CJK faces shape digits after a Latin letter
    // into glyphs that the PDF's text layer cannot map back, so "XSD001" would be found as "XSD".
    // Noto CJK last, for a character the chosen face lacks.
    const QString last = family == sans ? QStringLiteral("Noto Sans CJK SC") : QStringLiteral("Noto Serif CJK SC");
    if (family == sans || family == serif)
        q.setFamilies({family == sans ? QStringLiteral("DejaVu Sans") : QStringLiteral("DejaVu Serif"), family, last});
    else
        q.setFamilies({family, serif, last});
    // Qt accepts only point sizes above zero, so a missing or negative size becomes 9.
    q.setPointSizeF(font.size > 0 ? font.size : 9);
    q.setBold(font.bold);
    // Unhinted metrics scale with the device, so a text measured once fits on every device.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

// The position in the report that a reference is resolved against. Prepare keeps one and advances
// it; place and body work on copies with the band kind set, so that kind does not carry over to
// the next band.
struct ReportEngine::Scope {
    BandKind band = BandKind::Title;
    QString master;        // the master dataset's name, upper case
    // Zero-based, and -1 until the first master row, so master fields in the first page's title
    // and headers print as nothing.
    int masterRow = -1;
    int page = 1;
    // First and last master row placed on the current page, both inclusive; -1 while it has none.
    int pageFirst = -1, pageLast = -1;
    // The whole group's rows, inclusive. Prepare looks ahead for the end, so a group header can
    // already print its group's total.
    int groupFirst = -1, groupLast = -1;
};

// The first source that knows the name wins: the callback, dataset.column, SUM or COUNT, a bare
// column, then the built-in names. A column called DATE therefore hides the built-in DATE. An
// unknown name gives an invalid variant and prints as nothing.
QVariant ReportEngine::resolve(const QString& rawName, const Scope& s) const
{
    const QString name = rawName.trimmed();
    if (callback_) {
        const auto v = callback_({name, s.band, s.masterRow, s.page, s.pageFirst, s.pageLast});
        if (v)
            return *v;
    }
    // Takes Items.Qty as well as Items."Unit Price"; the lazy capture leaves the closing quote out
    // of the column name. Dataset names are then upper-cased, which is what makes them comparable
    // with s.master.
    static const QRegularExpression field(QStringLiteral(R"re(^([A-Za-z_]\w*)\.\s*"?([^"]+?)"?$)re"));
    static const QRegularExpression aggregate(QStringLiteral(R"(^(SUM|COUNT)\s*\((.*)\)$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    auto currentRow = [&](const QString& dataset) {
        if (dataset == s.master)
            return s.masterRow;
        return 0;  // any other dataset is a header: its one row
    };
    // A known dataset settles the matter even if the column is missing. With an unknown one the
    // search goes on, so a column whose own name contains a dot can still be found as a bare name.
    if (const auto m = field.match(name); m.hasMatch()) {
        const QString ds = m.captured(1).toUpper();
        const auto it = data_.constFind(ds);
        if (it != data_.constEnd())
            return it->value(currentRow(ds), it->columnIndex(m.captured(2).trimmed()));
    }
    if (const auto m = aggregate.match(name); m.hasMatch()) {
        const auto f = field.match(m.captured(2).trimmed());
        if (!f.hasMatch())
            return {};
        const QString ds = f.captured(1).toUpper();
        const auto it = data_.constFind(ds);
        if (it == data_.constEnd())
            return {};
        // All rows by default, so a title or summary totals the whole dataset. For the master, a
        // page footer is narrowed to its page and a group band to its group: with rows 4 to 6 on
        // the page, the footer sums those three.
        int first = 0, last = int(it->rows.size()) - 1;
        if (ds == s.master) {
            if (s.band == BandKind::PageFooter)
                first = s.pageFirst, last = s.pageLast;
            else if (s.band == BandKind::GroupHeader || s.band == BandKind::GroupFooter)
                first = s.groupFirst, last = s.groupLast;
        }
        const int column = it->columnIndex(f.captured(2).trimmed());
        // Counts rows, not filled cells, and does not look at the column: rows 4 to 6 give 3, and
        // an empty dataset (0 to -1) gives 0.
        if (m.captured(1).toUpper() == "COUNT")
            return first < 0 ? 0 : last - first + 1;
        // A column the dataset does not carry (one the operator may not see) sums to nothing.
        if (column < 0)
            return {};
        double sum = 0;
        for (int r = std::max(first, 0); first >= 0 && r <= last; ++r)
            sum += it->value(r, column).toDouble();
        return sum;
    }
    // A bare column name: the master dataset's current row, then the other datasets'.
    if (const auto it = data_.constFind(s.master); it != data_.constEnd() && it->columnIndex(name) >= 0)
        return it->value(s.masterRow, it->columnIndex(name));
    for (auto it = data_.constBegin(); it != data_.constEnd(); ++it)
        if (it.key() != s.master && it->columnIndex(name) >= 0)
            return it->value(0, it->columnIndex(name));
    const QString upper = name.toUpper();
    if (upper == "PAGE#")
        return s.page;
    // PaintPage swaps the mark for the number; until then the text is measured with this single
    // character in it.
    if (upper == "TOTALPAGES#")
        return totalPagesMark;
    // Counts through the whole report, without starting again on a new page or in a new group.
    if (upper == "LINE#")
        return s.masterRow >= 0 ? QVariant(s.masterRow + 1) : QVariant();
    if (upper == "DATE")
        return now_.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (upper == "TIME")
        return now_.time().toString(QStringLiteral("hh:mm:ss"));
    return {};
}

// Replaces each [reference] in the object's text: "Total [SUM(Items.Qty)] pcs" with a sum of 12
// gives "Total 12 pcs". An opening bracket without a closing one is copied as it stands, and
// brackets inside an inserted value are not evaluated again.
QString ReportEngine::evaluate(const ReportObject& o, const Scope& s) const
{
    QString out;
    qsizetype i = 0;
    const QString& t = o.text;
    while (i < t.size()) {
        const qsizetype open = t.indexOf('[', i);
        const qsizetype close = open < 0 ? -1 : t.indexOf(']', open + 1);
        if (close < 0) {
            out += t.mid(i);
            break;
        }
        out += t.mid(i, open - i);
        out += formatValue(o, resolve(t.mid(open + 1, close - open - 1), s));
        i = close + 1;
    }
    return out;
}

// Appends the band's objects to out with their contents filled in and returns the band's height.
// Rects stay relative to the band until place moves them, and growth changes the copies, not the
// template.
double ReportEngine::measure(const Band& band, const Scope& s, QList<PreparedItem>& out) const
{
    double height = band.height;
    const qsizetype first = out.size();
    for (const auto& o : band.objects) {
        PreparedItem item{o, o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode ? evaluate(o, s) : QString(), {}};
        if (o.kind == ObjectKind::Image) {
            // The named bytes when there are any, else the template's own picture.
            const QString ref = o.text.trimmed();
            // Only a text that is one bracketed reference as a whole is looked up as picture data.
            if (ref.startsWith('[') && ref.endsWith(']'))
                item.data = resolve(ref.mid(1, ref.size() - 2), s).toByteArray();
            if (item.data.isEmpty())
                item.data = o.image;
        }
        // Cells grow but do not shrink. In a band 6 mm high, a cell at 1 mm that needs 12 mm ends
        // at 13, and the band becomes 13 mm high.
        if (band.stretch && o.kind == ObjectKind::Text && o.wrap) {
            const double need = textHeight(o, item.text);
            if (need > item.object.rect.height())
                item.object.rect.setHeight(need);
            height = std::max(height, item.object.rect.bottom());
        }
        out << item;
    }
    // In a grown band the framed cells grow with it, so the table's lines stay closed.
    if (height > band.height)
        for (qsizetype i = first; i < out.size(); ++i) {
            auto& r = out[i].object.rect;
            // Concerns cells that reach the band's lower edge, with 0.01 mm tolerance for
            // rounding; a framed cell ending further up keeps its height.
            if (out[i].object.kind == ObjectKind::Text && out[i].object.frame && r.bottom() >= band.height - 0.01)
                r.setBottom(height);
        }
    return height;
}

// Lays out all pages from the start, discarding earlier ones. y runs down the page in millimetres
// from the paper's top edge, and the lambdas below share it along with page, scope and the
// counters.
void ReportEngine::Prepare()
{
    pages_.clear();
    // Stays false if a missing master dataset throws below, so the next output call tries the
    // layout again.
    prepared_ = false;
    pageSize_ = t_.page.sizeMm();
    // Fixed once, so DATE and TIME agree on all pages even if the layout runs past midnight.
    if (!now_.isValid())
        now_ = QDateTime::currentDateTime();
    const auto& m = t_.page.margins;
    const double top = m.top(), bottom = pageSize_.height() - m.bottom();

    // Where a template has several bands of one kind, the first is used. The pointers lead into
    // t_.bands, which must not change during the layout.
    auto find = [&](BandKind kind) -> const Band* {
        for (const auto& b : t_.bands)
            if (b.kind == kind)
                return &b;
        return nullptr;
    };
    const Band* title = find(BandKind::Title);
    const Band* pageHeader = find(BandKind::PageHeader);
    const Band* columnHeader = find(BandKind::ColumnHeader);
    const Band* master = find(BandKind::MasterData);
    const Band* groupHeader = find(BandKind::GroupHeader);
    const Band* groupFooter = find(BandKind::GroupFooter);
    const Band* pageFooter = find(BandKind::PageFooter);
    const Band* summary = find(BandKind::Summary);

    Scope scope;
    const Dataset* rows = nullptr;
    if (master) {
        scope.master = master->dataset.toUpper();
        const auto it = data_.constFind(scope.master);
        if (it == data_.constEnd())
            throw TemplateError(QStringLiteral("报表的数据集“%1”没有提供").arg(master->dataset));
        rows = &*it;
    }
    // The engine's own setting goes before the template's; 0 sets no limit and leaves page breaks
    // to height and startNewPage.
    const int perPage = rowsPerPage_ > 0 ? rowsPerPage_ : master ? master->rowsPerPage : 0;
    const double footerHeight = pageFooter ? pageFooter->height : 0;

    PreparedPage page;
    double y = top;
    bool bodyOnPage = false;  // something besides the headers is on the page
    int rowsOnPage = 0;

    // Master rows side by side: the next free column and the tallest cell of the row so far.
    const int across = master ? std::max(1, master->columns) : 1;
    // Without a set width the columns share the space between the margins: 210 mm paper with 10 mm
    // margins and 3 columns gives cells of about 63.3 mm.
    const double cellWidth = !master || across == 1 ? 0
                             : master->columnWidth > 0 ? master->columnWidth
                                                       : (pageSize_.width() - m.left() - m.right()) / across;
    int column = 0;
    double cellRowHeight = 0;
    // Cells side by side share one y, so it moves down only here, by the tallest of them. Does
    // nothing when no row of cells is open.
    auto endCellRow = [&] {
        if (column > 0)
            y += cellRowHeight;
        column = 0;
        cellRowHeight = 0;
    };

    // Measures the band and moves its items from band to page coordinates at the current y. Cells
    // pass advance = false, because the next one belongs beside them.
    auto place = [&](const Band& b, BandKind kind, double dx = 0, bool advance = true) {
        Scope s = scope;
        s.band = kind;
        QList<PreparedItem> items;
        const double h = measure(b, s, items);
        for (auto& item : items)
            item.object.rect.translate(m.left() + dx, y);
        page.items << items;
        if (advance)
            y += h;
        return h;
    };
    // Clears the page's row range so that the coming footer totals its own rows alone. The title
    // stands above the page header and on the first page only.
    auto openPage = [&](bool first) {
        y = top;
        bodyOnPage = false;
        rowsOnPage = 0;
        scope.pageFirst = scope.pageLast = -1;
        if (first && title)
            place(*title, BandKind::Title);
        if (pageHeader)
            place(*pageHeader, BandKind::PageHeader);
        if (columnHeader && master)
            place(*columnHeader, BandKind::ColumnHeader);
    };
    // The footer goes to a fixed place at the bottom margin, wherever the body ended. It has to be
    // placed before scope.page is raised and before openPage clears the row range, as it prints
    // both.
    auto closePage = [&] {
        endCellRow();
        if (pageFooter) {
            y = bottom - footerHeight;
            place(*pageFooter, BandKind::PageFooter);
        }
        pages_ << page;
        page = {};
        ++scope.page;
    };
    // A body band: on a new page first when it asks for one, when the master's rows per page are
    // used up, or when it does not fit (unless the page holds no body yet: then it overflows).
    auto body = [&](const Band& b, BandKind kind, bool isMaster) {
        // The probe's items are thrown away, as only the height is wanted. place measures again
        // because a page break in between changes what page references resolve to.
        QList<PreparedItem> probe;
        Scope s = scope;
        s.band = kind;
        const double h = measure(b, s, probe);
        const bool full = isMaster && perPage > 0 && rowsOnPage >= perPage;
        if (isMaster && across > 1) {
            // A row of cells starts like a band; the next cells go beside it.
            if (column == 0 && bodyOnPage && (b.startNewPage || full || y + h > bottom - footerHeight + 1e-6)) {
                closePage();
                openPage(false);
            } else if (column > 0 && full) {
                // The limit counts cells, not lines: with 3 across and 20 per page, the seventh
                // line holds two cells when it is reached. closePage ends that line and resets
                // column, so this cell starts at the left of the new page.
                closePage();
                openPage(false);
            }
            cellRowHeight = std::max(cellRowHeight, place(b, kind, column * cellWidth, false));
            bodyOnPage = true;
            if (++column == across)
                endCellRow();
            return;
        }
        // A group footer after two of three cells must start below them. This moves y, so it has
        // to come before the test for room.
        endCellRow();
        // The 1e-6 keeps a band that exactly fills the page from being pushed over by rounding.
        if (bodyOnPage && (b.startNewPage || full || y + h > bottom - footerHeight + 1e-6)) {
            closePage();
            openPage(false);
        }
        place(b, kind);
        bodyOnPage = true;
    };

    openPage(true);
    if (master && rows) {
        const int n = int(rows->rows.size());
        // With an unknown group column the index is -1, each key is empty, and all rows form one
        // group.
        const int groupColumn = groupHeader ? rows->columnIndex(groupHeader->groupBy) : -1;
        auto key = [&](int r) { return rows->value(r, groupColumn).toString(); };
        // Compares neighbouring rows only, so the data must arrive sorted by the group column:
        // keys A, A, B, A make three groups, not two.
        auto groupEnd = [&](int r) {
            while (r + 1 < n && key(r + 1) == key(r))
                ++r;
            return r;
        };
        for (int r = 0; r < n; ++r) {
            const bool groupStarts = groupHeader && (r == 0 || key(r) != key(r - 1));
            scope.masterRow = r;  // a group header prints its group's first row
            if (groupStarts) {
                // Set before the header is placed, since its SUM and COUNT read this range.
                scope.groupFirst = r;
                scope.groupLast = groupEnd(r);
                body(*groupHeader, BandKind::GroupHeader, false);
            }
            body(*master, BandKind::MasterData, true);
            // The page's range and row count are updated after body, not before: body may close
            // the page, whose footer must not count this row, and opening the next one resets
            // both.
            if (scope.pageFirst < 0)
                scope.pageFirst = r;
            scope.pageLast = r;
            ++rowsOnPage;
            if (groupFooter && groupHeader && r == scope.groupLast)
                body(*groupFooter, BandKind::GroupFooter, false);
        }
    }
    if (summary)
        body(*summary, BandKind::Summary, false);
    // Runs even without any rows, so an empty report still yields one page with its title, headers
    // and footer.
    closePage();
    prepared_ = true;
}

// Needs the pages from Prepare; an index outside them paints nothing. Positions in mm are scaled
// by the device's logical resolution, so at 300 dpi 25.4 mm become 300 units.
void ReportEngine::PaintPage(QPainter& painter, int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pages_.size())
        return;
    const double sx = painter.device()->logicalDpiX() / mmPerInch;
    const double sy = painter.device()->logicalDpiY() / mmPerInch;
    auto px = [&](const QRectF& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
    // A line of 0.1 mm would be 0.38 px at 96 dpi; the minimum of 0.5 keeps it visible.
    auto pen = [&](double widthMm) {
        QPen p(Qt::black);
        p.setWidthF(std::max(widthMm * sx, 0.5));
        return p;
    };
    const QString total = QString::number(pages_.size());
    painter.save();
    for (const auto& item : pages_[pageIndex].items) {
        const auto& o = item.object;
        const QRectF r = px(o.rect);
        switch (o.kind) {
        case ObjectKind::Line:
            painter.setPen(pen(o.lineWidth));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Box:
            painter.setPen(pen(o.lineWidth));
            painter.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        case ObjectKind::Image: {
            // Empty or undecodable bytes give a null image, and the object is left out.
            const QImage image = QImage::fromData(item.data);
            if (image.isNull())
                break;
            const QSizeF fit = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.x() + (r.width() - fit.width()) / 2, r.y() + (r.height() - fit.height()) / 2,
                                     fit.width(), fit.height()), image);
            break;
        }
        case ObjectKind::Barcode:
            paintBarcode(painter, r, o.barcode, item.text);
            break;
        case ObjectKind::Text: {
            // Fill, frame and text in this order, since a later fill would cover the other two.
            if (o.fill.isValid())
                painter.fillRect(r, o.fill);
            if (o.frame) {
                painter.setPen(pen(o.lineWidth));
                if (o.frame & FrameLeft) painter.drawLine(r.topLeft(), r.bottomLeft());
                if (o.frame & FrameTop) painter.drawLine(r.topLeft(), r.topRight());
                if (o.frame & FrameRight) painter.drawLine(r.topRight(), r.bottomRight());
                if (o.frame & FrameBottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            QString text = item.text;
            // Must come before fittedFont, which has to measure the real digits rather than the
            // mark.
            text.replace(totalPagesMark, total);
            painter.setPen(Qt::black);
            painter.setFont(fittedFont(o, text));
            painter.drawText(r.adjusted(textPadding * sx, 0, -textPadding * sx, 0), text, textOption(o));
            break;
        }
        }
    }
    painter.restore();
}

void ReportEngine::Print(QPagedPaintDevice& device, int copies, const QMarginsF& unprintable)
{
    if (!prepared_)
        Prepare();
    // Where the device cannot print as close to the edge as the template's margins go, the page is
    // drawn a little smaller inside what it can print, so no column is cut off.
    const QMarginsF& tm = t_.page.margins;
    const QRectF content(tm.left(), tm.top(), pageSize_.width() - tm.left() - tm.right(),
                         pageSize_.height() - tm.top() - tm.bottom());
    const QMarginsF held(std::max(tm.left(), unprintable.left()), std::max(tm.top(), unprintable.top()),
                         std::max(tm.right(), unprintable.right()), std::max(tm.bottom(), unprintable.bottom()));
    const QRectF target(held.left(), held.top(), pageSize_.width() - held.left() - held.right(),
                        pageSize_.height() - held.top() - held.bottom());
    // The tighter direction decides, and nothing is enlarged: A4 with 5 mm margins has content 200
    // mm wide; if the printer needs 10 mm on the left, 195 mm remain and the page is drawn at
    // 0.975.
    const double fit = content.isEmpty() || target.isEmpty()
                           ? 1
                           : std::min({1.0, target.width() / content.width(), target.height() / content.height()});
    const QSizeF portrait(std::min(pageSize_.width(), pageSize_.height()), std::max(pageSize_.width(), pageSize_.height()));
    // The size is given upright and the orientation separately, so 297 x 210 becomes 210 x 297
    // landscape. Margins are zero because item positions already include the template's. All this
    // must be set before the painter begins.
    device.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                     pageSize_.width() > pageSize_.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&device))
        throw TemplateError(QStringLiteral("无法开始打印"));
    bool first = true;
    // Copies come as whole sets, pages 1, 2, 1, 2. A count of zero or less prints one set.
    for (int c = 0; c < std::max(copies, 1); ++c)
        for (int p = 0; p < pages_.size(); ++p) {
            // Called between pages rather than after each, which would leave a blank sheet at the
            // end.
            if (!first)
                device.newPage();
            first = false;
            if (held != tm) {
                const double sx = painter.device()->logicalDpiX() / mmPerInch;
                const double sy = painter.device()->logicalDpiY() / mmPerInch;
                // Applied in reverse order of the calls: the content's corner goes to the origin,
                // is scaled there, then moved to the printable area's corner. setTransform
                // replaces the previous matrix, so the shrinking does not add up over the pages.
                QTransform place;
                place.translate(target.left() * sx, target.top() * sy);
                place.scale(fit, fit);
                place.translate(-content.left() * sx, -content.top() * sy);
                painter.setTransform(place);
            }
            PaintPage(painter, p);
        }
    painter.end();
}

void ReportEngine::SavePdf(const QString& path, int copies)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("pharmacy"));
    Print(writer, copies);
}

void ReportEngine::PrintTo(QPrinter& printer, int copies)
{
    printer.setFullPage(true);  // the template's margins are its own, unless the printer's are wider
    // pageSize_ is filled in by Prepare, so the layout has to exist before the paper is chosen
    // from it.
    if (!prepared_)
        Prepare();
    QPageLayout layout = printer.pageLayout();
    layout.setPageSize(QPageSize(QSizeF(std::min(pageSize_.width(), pageSize_.height()),
                                        std::max(pageSize_.width(), pageSize_.height())),
                                 QPageSize::Millimeter));
    layout.setOrientation(pageSize_.width() > pageSize_.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageLayout(layout);
    // Read back after the paper is set, because the minimum margins depend on it, and converted to
    // millimetres, the unit Print works in.
    QPageLayout held = printer.pageLayout();
    held.setUnits(QPageLayout::Millimeter);
    Print(printer, copies, held.minimumMargins());
}

void ReportEngine::PrintTo(const QString& printerName, int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    // An empty name stands for the currently configured printer; a printer that turns out invalid
    // throws before anything is laid out.
    if (printerName.isEmpty())
        CurrentPrinter().ApplyTo(printer);
    else
        printer.setPrinterName(printerName);
    if (!printer.isValid())
        throw TemplateError(QStringLiteral("找不到打印机“%1”").arg(printerName));
    PrintTo(printer, copies);
}

// A4 at 96 dpi gives 794 x 1123 pixels. The dots per metre must match dpi, since PaintPage takes
// its scale from them. A page number out of range returns a blank white image.
QImage ReportEngine::RenderPage(int page, int dpi)
{
    if (!prepared_)
        Prepare();
    QImage image(int(std::lround(pageSize_.width() / mmPerInch * dpi)), int(std::lround(pageSize_.height() / mmPerInch * dpi)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dpi / mmPerInch * 1000)));
    image.setDotsPerMeterY(int(std::lround(dpi / mmPerInch * 1000)));
    // A new QImage has uninitialised pixels, and the page paints no background of its own.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page);
    return image;
}

}  // namespace report
