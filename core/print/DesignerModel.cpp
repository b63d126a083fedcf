/*
 * Holds a report template while it is edited in the designer: a selection, the edits and the
 * geometry that maps bands to a canvas. The selection is a pair of indexes into the template, so
 * edits that insert or remove bands or objects set it anew. Object rectangles are relative to
 * their band's top left corner, and the edits that place or resize them pass them through kept,
 * which holds them inside the band and the printable width. On the canvas the bands are stacked,
 * each below its own caption strip, and hitTest turns a canvas point back into indexes.
 */
#include "print/DesignerModel.h"
#include "print/ReportVariables.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace report {

// This order also decides where addBand inserts. A kind left out would get index -1 there and sort
// before all others.
const QList<BandKind>& BandKindsInOrder()
{
    static const QList<BandKind> kinds = {BandKind::Title,       BandKind::PageHeader,  BandKind::ColumnHeader,
                                          BandKind::GroupHeader, BandKind::MasterData,  BandKind::GroupFooter,
                                          BandKind::PageFooter,  BandKind::Summary};
    return kinds;
}

QString BandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return QStringLiteral("报表标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::ColumnHeader: return QStringLiteral("列标题");
    case BandKind::MasterData: return QStringLiteral("主数据");
    case BandKind::GroupHeader: return QStringLiteral("分组头");
    case BandKind::GroupFooter: return QStringLiteral("分组尾");
    case BandKind::PageFooter: return QStringLiteral("页脚");
    case BandKind::Summary: return QStringLiteral("报表合计");
    }
    return {};
}

QList<FieldGroup> FieldList(const ReportTemplate& t, const QHash<QString, Dataset>& datasets)
{
    QList<FieldGroup> out;
    // Names from the template come first, so its spelling and order win over those of the data. A
    // dataset the template names but the data lacks still gets a group, without references.
    QStringList names = t.datasets;
    for (const Band& b : t.bands)
        if (!b.dataset.isEmpty())
            names << b.dataset;
    for (auto it = datasets.begin(); it != datasets.end(); ++it)
        names << it.key();
    QStringList seen;
    for (const QString& name : names) {
        if (seen.contains(name, Qt::CaseInsensitive))
            continue;
        seen << name;
        FieldGroup g{name, {}};
        // Compares key by key because a hash lookup would miss a name that differs only in case.
        for (auto it = datasets.begin(); it != datasets.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                for (const QString& column : it->columns)
                    g.references << QStringLiteral("[%1.\"%2\"]").arg(name, column);
        out << g;
    }
    for (const VariableGroup& v : RegisteredVariables()) {
        FieldGroup g{v.heading, {}};
        for (const QString& name : v.names)
            g.references << QLatin1Char('[') + name + QLatin1Char(']');
        out << g;
    }
    out << FieldGroup{QStringLiteral("系统变量"),
                      {QStringLiteral("[PAGE#]"), QStringLiteral("[TOTALPAGES#]"), QStringLiteral("[LINE#]"),
                       QStringLiteral("[DATE]"), QStringLiteral("[TIME]")}};
    return out;
}

DesignerModel::DesignerModel(ReportTemplate t) : t_(std::move(t)) {}

// An invalid band clears the whole selection; an invalid object, such as the default, selects the
// band alone.
void DesignerModel::select(int band, int object)
{
    if (band < 0 || band >= t_.bands.size()) {
        band_ = object_ = -1;
        return;
    }
    band_ = band;
    object_ = object >= 0 && object < t_.bands[band].objects.size() ? object : -1;
}

// The pointer leads into the template's own list, so do not hold it across an edit.
const Band* DesignerModel::selectedBand() const { return band_ >= 0 ? &t_.bands[band_] : nullptr; }

const ReportObject* DesignerModel::selectedObject() const
{
    return band_ >= 0 && object_ >= 0 ? &t_.bands[band_].objects[object_] : nullptr;
}

// Keeps at most one band of a kind and returns -1 for a second. With Title and MasterData present,
// a PageHeader passes the Title, stops at MasterData and lands at index 1.
int DesignerModel::addBand(BandKind kind)
{
    for (const Band& b : t_.bands)
        if (b.kind == kind)
            return -1;
    const auto order = [](BandKind k) { return BandKindsInOrder().indexOf(k); };
    int at = 0;
    while (at < t_.bands.size() && order(t_.bands[at].kind) < order(kind))
        ++at;
    Band b;
    b.kind = kind;
    b.height = kind == BandKind::Title ? 12 : 6;
    if (kind == BandKind::MasterData)
        b.dataset = t_.datasets.isEmpty() ? QStringLiteral("SQL_MX") : t_.datasets.last();
    t_.bands.insert(at, b);
    select(at);
    modified_ = true;
    return at;
}

void DesignerModel::deleteBand(int band)
{
    if (band < 0 || band >= t_.bands.size())
        return;
    t_.bands.removeAt(band);
    select(-1);
    modified_ = true;
}

// The bottom of the lowest object, so that shrinking a band never cuts one off. The index is not
// checked here; callers do that first.
double DesignerModel::leastBandHeight(int band) const
{
    double least = MinBandHeight;
    for (const ReportObject& o : t_.bands[band].objects)
        least = std::max(least, o.rect.bottom());
    return least;
}

void DesignerModel::setBandHeight(int band, double height)
{
    if (band < 0 || band >= t_.bands.size())
        return;
    const double h = std::max(height, leastBandHeight(band));
    // A fuzzy comparison, so that rounding noise from a drag does not mark the template as
    // modified.
    if (qFuzzyCompare(h, t_.bands[band].height))
        return;
    t_.bands[band].height = h;
    modified_ = true;
}

void DesignerModel::setBandSettings(int band, const Band& settings)
{
    if (band < 0 || band >= t_.bands.size())
        return;
    Band& b = t_.bands[band];
    Band next = settings;
    // Kind and objects come from the band itself, whatever the caller passes: a changed kind would
    // break the band order and the one-per-kind rule.
    next.kind = b.kind;
    next.objects = b.objects;
    next.height = std::max(settings.height, leastBandHeight(band));
    next.columns = std::max(1, next.columns);
    next.columnWidth = std::max(0.0, next.columnWidth);
    next.rowsPerPage = std::max(0, next.rowsPerPage);
    // Compared after the limits are applied, so a setting that is clamped back to the old value
    // counts as no change.
    if (next == b)
        return;
    b = next;
    modified_ = true;
}

int DesignerModel::addObject(int band, ObjectKind kind, QPointF at, const QString& text)
{
    if (band < 0 || band >= t_.bands.size())
        return -1;
    Band& b = t_.bands[band];
    ReportObject o;
    o.kind = kind;
    o.text = text;
    switch (kind) {
    case ObjectKind::Text: o.rect = QRectF(at, QSizeF(30, 5)); break;
    case ObjectKind::Line: o.rect = QRectF(at, QSizeF(30, 0)); break;
    case ObjectKind::Box: o.rect = QRectF(at, QSizeF(30, 5)); break;
    case ObjectKind::Image: o.rect = QRectF(at, QSizeF(20, 20)); break;
    case ObjectKind::Barcode:
        o.rect = QRectF(at, QSizeF(40, 12));
        o.barcode = QStringLiteral("Code128");
        if (o.text.isEmpty())
            o.text = QStringLiteral("123456");
        break;
    }
    // A new object makes room for itself rather than being squeezed into a low band.
    b.height = std::max(b.height, o.rect.bottom());
    // Must follow the growth of the band, because kept clamps to the band's height. Without it, a
    // line dropped at y 8 in a band 6 high would be pulled up to y 6.
    o.rect = kept(b, o, o.rect);
    b.objects << o;
    select(band, int(b.objects.size()) - 1);
    modified_ = true;
    return object_;
}

bool DesignerModel::deleteSelected()
{
    if (!selectedObject())
        return false;
    t_.bands[band_].objects.removeAt(object_);
    object_ = -1;
    modified_ = true;
    return true;
}

// Fixes the size first, since the room left for the position depends on it: with a width of 30 on
// a printable width of 190, x 180 becomes 160. Lines may shrink to zero in either direction. The
// inner std::max calls keep each upper bound from falling below its lower one, which std::clamp
// requires.
QRectF DesignerModel::kept(const Band& band, const ReportObject& o, QRectF r) const
{
    const double least = o.kind == ObjectKind::Line ? 0 : MinSize;
    const double w = std::clamp(r.width(), least, width());
    const double h = std::clamp(r.height(), least, std::max(least, band.height));
    const double x = std::clamp(r.x(), 0.0, std::max(0.0, width() - w));
    const double y = std::clamp(r.y(), 0.0, std::max(0.0, band.height - h));
    return QRectF(x, y, w, h);
}

void DesignerModel::setObjectRect(int band, int object, const QRectF& rect)
{
    if (band < 0 || band >= t_.bands.size() || object < 0 || object >= t_.bands[band].objects.size())
        return;
    Band& b = t_.bands[band];
    const QRectF r = kept(b, b.objects[object], rect);
    if (r == b.objects[object].rect)
        return;
    b.objects[object].rect = r;
    modified_ = true;
}

void DesignerModel::moveSelected(double dx, double dy)
{
    if (const ReportObject* o = selectedObject())
        setObjectRect(band_, object_, o->rect.translated(dx, dy));
}

// Moves the right and bottom edges only. Growth past the printable width shifts the object left: x
// 160, width 30, grown by 10 on a width of 190, becomes x 150, width 40.
void DesignerModel::resizeSelected(double dw, double dh)
{
    if (const ReportObject* o = selectedObject())
        setObjectRect(band_, object_, o->rect.adjusted(0, 0, dw, dh));
}

void DesignerModel::setSelectedObject(const ReportObject& o)
{
    if (!selectedObject())
        return;
    ReportObject next = o;
    next.rect = kept(t_.bands[band_], o, o.rect);
    if (next == *selectedObject())
        return;
    t_.bands[band_].objects[object_] = next;
    modified_ = true;
}

// Objects keep their rectangles; a new printable width limits them at their next change.
void DesignerModel::setPage(const Page& page)
{
    if (page == t_.page)
        return;
    t_.page = page;
    modified_ = true;
}

double DesignerModel::width() const
{
    QSizeF size;
    try {
        size = t_.page.sizeMm();
    } catch (const TemplateError&) {
        size = PaperSize(QStringLiteral("A4"));
    }
    // The floor of 10 keeps the width positive when the margins use up the paper.
    return std::max(10.0, size.width() - t_.page.margins.left() - t_.page.margins.right());
}

// Sums the captions and heights of the bands above: below bands of 12 and 6, the third caption
// starts at 18 plus two caption heights.
QRectF DesignerModel::captionArea(int band) const
{
    double y = 0;
    for (int i = 0; i < band; ++i)
        y += CaptionHeight + t_.bands[i].height;
    return QRectF(0, y, width(), CaptionHeight);
}

QRectF DesignerModel::bandArea(int band) const
{
    const QRectF caption = captionArea(band);
    return QRectF(0, caption.bottom(), width(), t_.bands[band].height);
}

double DesignerModel::height() const
{
    return t_.bands.isEmpty() ? CaptionHeight : bandArea(int(t_.bands.size()) - 1).bottom();
}

// Goes through the bands from the top, so a point slightly below a band's edge still belongs to
// that band and not to the next caption. Within a band the selected object's corner comes first,
// then objects, then the edge.
DesignerModel::Hit DesignerModel::hitTest(QPointF p, double tolerance) const
{
    Hit hit;
    for (int i = 0; i < t_.bands.size(); ++i) {
        const QRectF area = bandArea(i);
        if (std::abs(p.y() - area.bottom()) <= tolerance && p.x() >= 0 && p.x() <= area.right() + tolerance) {
            hit.band = i;
            hit.bandEdge = true;
            // An object's corner on the edge still wins below.
        }
        if (p.y() < captionArea(i).top() || p.y() > area.bottom() + tolerance)
            continue;
        hit.band = i;
        const QPointF local = p - area.topLeft();
        // The resize corner is tested only for the selected object, before the others, so an
        // object covering it cannot take the grab.
        if (i == band_ && object_ >= 0) {
            const QRectF r = t_.bands[i].objects[object_].rect;
            if (QLineF(local, r.bottomRight()).length() <= tolerance * 1.5)
                return {i, object_, false, true};
        }
        const auto& objects = t_.bands[i].objects;
        // Backwards, so that of overlapping objects the one added last is hit.
        for (int o = int(objects.size()) - 1; o >= 0; --o)
            if (objects[o].rect.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(local)) {
                // Near the band's edge an object must really contain the point; being within the
                // tolerance is not enough, or an object ending at the edge would block dragging
                // it.
                if (hit.bandEdge && !objects[o].rect.contains(local))
                    break;
                return {i, o, false, false};
            }
        return hit;
    }
    return hit;
}

}  // namespace report
