/*
 * Converts a ReportTemplate to JSON and back, and turns paper names and codes into sizes in
 * millimetres. The helpers in the unnamed namespace come in pairs, one writing a value and one
 * reading it, and both work from the same name tables. Many settings at their default are left out
 * on writing, and fromJson fills them in again, so the two directions have to change together.
 * fromJson reports what it refuses by throwing TemplateError, so a caller never receives a
 * half-read template.
 */
#include "print/ReportTemplate.h"

#include <QJsonArray>

#include <algorithm>
#include <QPageSize>

namespace report {

namespace {

struct Named {
    const char* name;
    int value;
};

// These names are the stored form. Renaming one makes saved templates that use it unreadable,
// since valueOf throws on a name it does not find. A new kind needs a row here, or nameOf writes
// an empty type.
constexpr Named bandKinds[] = {
    {"title", int(BandKind::Title)},           {"pageHeader", int(BandKind::PageHeader)},
    {"columnHeader", int(BandKind::ColumnHeader)}, {"masterData", int(BandKind::MasterData)},
    {"groupHeader", int(BandKind::GroupHeader)}, {"groupFooter", int(BandKind::GroupFooter)},
    {"pageFooter", int(BandKind::PageFooter)}, {"summary", int(BandKind::Summary)},
};
constexpr Named objectKinds[] = {
    {"text", int(ObjectKind::Text)}, {"line", int(ObjectKind::Line)}, {"box", int(ObjectKind::Box)},
    {"image", int(ObjectKind::Image)}, {"barcode", int(ObjectKind::Barcode)}};

template <size_t N>
QString nameOf(const Named (&table)[N], int value)
{
    for (const auto& n : table)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    return {};
}

template <size_t N>
int valueOf(const Named (&table)[N], const QString& name, const char* what)
{
    // The match is exact and case-sensitive; `what` is UTF-8 text that tells the user which sort
    // of name was unknown.
    for (const auto& n : table)
        if (name == QLatin1String(n.name))
            return n.value;
    throw TemplateError(QStringLiteral("模板中有未知的%1“%2”").arg(QString::fromUtf8(what), name));
}

// Alignment as text: "left|right|hcenter|justify" and "top|bottom|vcenter".
QString alignmentText(Qt::Alignment a)
{
    QStringList parts;
    // The first flag found wins on each axis, and no flag at all gives "left" and "vcenter".
    // Qt::AlignCenter therefore comes out as "hcenter|vcenter".
    parts << (a & Qt::AlignRight ? "right" : a & Qt::AlignHCenter ? "hcenter" : a & Qt::AlignJustify ? "justify" : "left");
    parts << (a & Qt::AlignTop ? "top" : a & Qt::AlignBottom ? "bottom" : "vcenter");
    return parts.join('|');
}

Qt::Alignment alignmentFrom(const QString& text)
{
    Qt::Alignment a;
    const auto parts = text.split('|', Qt::SkipEmptyParts);
    // Words add up as flags and an unknown word is skipped. "center" sets both axes; it is
    // understood here although alignmentText does not write it.
    for (const auto& p : parts) {
        if (p == "left") a |= Qt::AlignLeft;
        else if (p == "right") a |= Qt::AlignRight;
        else if (p == "hcenter") a |= Qt::AlignHCenter;
        else if (p == "justify") a |= Qt::AlignJustify;
        else if (p == "top") a |= Qt::AlignTop;
        else if (p == "bottom") a |= Qt::AlignBottom;
        else if (p == "vcenter") a |= Qt::AlignVCenter;
        else if (p == "center") a |= Qt::AlignCenter;
    }
    // An axis the text leaves open gets the default, so "right" reads as right and vertically
    // centred, and an empty text as left and vertically centred.
    if (!(a & Qt::AlignHorizontal_Mask)) a |= Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
    return a;
}

// Writes a letter per side: FrameAll gives "ltrb", and FrameLeft | FrameBottom (9) gives "lb".
QString frameText(int frame)
{
    QString s;
    if (frame & FrameLeft) s += 'l';
    if (frame & FrameTop) s += 't';
    if (frame & FrameRight) s += 'r';
    if (frame & FrameBottom) s += 'b';
    return s;
}

// The order of the letters does not matter, other letters are ignored, and an empty string means
// no frame.
int frameFrom(const QString& s)
{
    return (s.contains('l') ? FrameLeft : 0) | (s.contains('t') ? FrameTop : 0) | (s.contains('r') ? FrameRight : 0) |
           (s.contains('b') ? FrameBottom : 0);
}

QJsonObject objectJson(const ReportObject& o)
{
    QJsonObject j{{"type", nameOf(objectKinds, int(o.kind))},
                  {"x", o.rect.x()}, {"y", o.rect.y()}, {"w", o.rect.width()}, {"h", o.rect.height()}};
    // A default width is left out and objectFrom puts the current default back, so changing the
    // default in ReportObject also changes stored templates that omit it.
    if (o.lineWidth != ReportObject{}.lineWidth) j["lineWidth"] = o.lineWidth;
    if (o.kind == ObjectKind::Image || o.kind == ObjectKind::Barcode) {
        if (!o.text.isEmpty()) j["text"] = o.text;
        if (!o.image.isEmpty()) j["image"] = QString::fromLatin1(o.image.toBase64());
        if (!o.barcode.isEmpty()) j["barcode"] = o.barcode;
    }
    // Font, alignment, frame and number settings are written for text objects alone, so the other
    // kinds end here with their fill.
    if (o.kind != ObjectKind::Text) {
        if (o.fill.isValid()) j["fill"] = o.fill.name(QColor::HexArgb);
        return j;
    }
    j["text"] = o.text;
    j["font"] = QJsonObject{{"family", o.font.family}, {"size", o.font.size}, {"bold", o.font.bold}};
    j["align"] = alignmentText(o.alignment);
    if (o.wrap) j["wrap"] = true;
    if (o.frame) j["frame"] = frameText(o.frame);
    if (o.fill.isValid()) j["fill"] = o.fill.name(QColor::HexArgb);
    // Zero is a real setting (no decimals) and must be written; a negative value is left out and
    // reads back as -1.
    if (o.decimals >= 0) j["decimals"] = o.decimals;
    if (!o.dateFormat.isEmpty()) j["dateFormat"] = o.dateFormat;
    if (o.zeroBlank) j["zeroBlank"] = true;
    return j;
}

ReportObject objectFrom(const QJsonObject& j)
{
    ReportObject o;
    // A missing type means text, while a type that is present but unknown throws.
    o.kind = ObjectKind(valueOf(objectKinds, j["type"].toString("text"), "对象类型"));
    o.rect = QRectF(j["x"].toDouble(), j["y"].toDouble(), j["w"].toDouble(), j["h"].toDouble());
    // The object's own default is passed as the fallback, so a missing key leaves the value as it
    // was. The font's family and size below work the same way.
    o.lineWidth = j["lineWidth"].toDouble(o.lineWidth);
    if (j.contains("fill")) o.fill = QColor(j["fill"].toString());
    o.text = j["text"].toString();
    const auto font = j["font"].toObject();
    o.font.family = font["family"].toString(o.font.family);
    o.font.size = font["size"].toDouble(o.font.size);
    o.font.bold = font["bold"].toBool();
    o.alignment = alignmentFrom(j["align"].toString());
    // objectJson writes no alignment for these kinds, so whatever the JSON says is put back to the
    // default.
    if (o.kind != ObjectKind::Text) o.alignment = ReportObject{}.alignment;
    o.wrap = j["wrap"].toBool();
    o.frame = frameFrom(j["frame"].toString());
    o.decimals = j["decimals"].toInt(-1);
    o.dateFormat = j["dateFormat"].toString();
    o.zeroBlank = j["zeroBlank"].toBool();
    o.image = QByteArray::fromBase64(j["image"].toString().toLatin1());
    o.barcode = j["barcode"].toString();
    return o;
}

}  // namespace

QString PaperName(int code)
{
    switch (code) {
    case 8: return QStringLiteral("A3");
    case 9: return QStringLiteral("A4");
    case 11: return QStringLiteral("A5");
    case 13: return QStringLiteral("B5");
    case 1: return QStringLiteral("Letter");
    default: return {};
    }
}

// Ignores case, so "a4" gives 210 x 297. A6 is known by name here but has no code in PaperName.
QSizeF PaperSize(const QString& name)
{
    static const struct {
        const char* name;
        QPageSize::PageSizeId id;
    } papers[] = {{"A3", QPageSize::A3}, {"A4", QPageSize::A4}, {"A5", QPageSize::A5}, {"A6", QPageSize::A6},
                  {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter}};
    for (const auto& p : papers)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return QPageSize::size(p.id, QPageSize::Millimeter);
    return {};
}

QSizeF Page::sizeMm() const
{
    // A named paper wins over `size`. An unknown name yields an empty size and a QSizeF never set
    // is negative, so the one check below catches both.
    QSizeF s = paper.isEmpty() ? size : PaperSize(paper);
    if (s.width() <= 0 || s.height() <= 0)
        throw TemplateError(QStringLiteral("模板的纸张“%1”无法识别").arg(paper));
    // Sizes are held in portrait, so landscape A4 becomes 297 x 210.
    return landscape ? s.transposed() : s;
}

QJsonObject ReportTemplate::toJson() const
{
    // The margins go left, top, right, bottom, the order in which fromJson reads them.
    QJsonObject p{{"orientation", page.landscape ? "landscape" : "portrait"},
                  {"margins", QJsonArray{page.margins.left(), page.margins.top(), page.margins.right(), page.margins.bottom()}}};
    if (!page.paper.isEmpty()) p["paper"] = page.paper;
    else {
        p["width"] = page.size.width();
        p["height"] = page.size.height();
    }
    QJsonArray bandList;
    for (const auto& b : bands) {
        QJsonObject j{{"type", nameOf(bandKinds, int(b.kind))}, {"height", b.height}};
        if (b.stretch) j["stretch"] = true;
        if (b.startNewPage) j["newPage"] = true;
        if (!b.dataset.isEmpty()) j["dataset"] = b.dataset;
        if (b.rowsPerPage > 0) j["rowsPerPage"] = b.rowsPerPage;
        if (b.columns > 1) j["columns"] = b.columns;
        if (b.columnWidth > 0) j["columnWidth"] = b.columnWidth;
        if (!b.groupBy.isEmpty()) j["group"] = b.groupBy;
        QJsonArray objects;
        for (const auto& o : b.objects)
            objects.append(objectJson(o));
        j["objects"] = objects;
        bandList.append(j);
    }
    return QJsonObject{{"version", version}, {"page", p}, {"datasets", QJsonArray::fromStringList(datasets)},
                       {"bands", bandList}};
}

ReportTemplate ReportTemplate::fromJson(const QJsonObject& json)
{
    ReportTemplate t;
    t.version = json["version"].toInt(0);
    // A version that is missing or not a whole number reads as 0 and is refused here.
    if (t.version < 1 || t.version > CurrentVersion)
        throw TemplateError(QStringLiteral("模板版本 %1 不能识别").arg(json["version"].toVariant().toString()));
    if (!json["bands"].isArray())
        throw TemplateError(QStringLiteral("模板中没有报表带"));
    const auto p = json["page"].toObject();
    const auto paper = p["paper"];
    // The paper may be a code or a name: 9 becomes "A4". A missing paper becomes empty rather than
    // the default A4, so width and height must then be given.
    t.page.paper = paper.isDouble() ? PaperName(paper.toInt()) : paper.toString();
    if (paper.isDouble() && t.page.paper.isEmpty())
        throw TemplateError(QStringLiteral("模板的纸张代码 %1 无法识别").arg(paper.toInt()));
    if (p.contains("width") || p.contains("height"))
        t.page.size = QSizeF(p["width"].toDouble(), p["height"].toDouble());
    t.page.landscape = p["orientation"].toString() == "landscape";
    const auto m = p["margins"].toArray();
    // Any other number of margins leaves the default of 10 mm on all sides.
    if (m.size() == 4)
        t.page.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    t.page.sizeMm();  // refuses an unknown paper now rather than when printing
    for (const auto& d : json["datasets"].toArray())
        t.datasets << d.toString();
    for (const auto& v : json["bands"].toArray()) {
        const auto j = v.toObject();
        Band b;
        // Unlike an object, a band has no fallback type: a missing one is an empty name, which
        // valueOf refuses.
        b.kind = BandKind(valueOf(bandKinds, j["type"].toString(), "报表带类型"));
        b.height = j["height"].toDouble(b.height);
        b.stretch = j["stretch"].toBool();
        b.startNewPage = j["newPage"].toBool();
        b.dataset = j["dataset"].toString();
        b.rowsPerPage = j["rowsPerPage"].toInt();
        // Brings a stored count into range: 0 becomes 1 and 250 becomes 100. A negative column
        // width below becomes 0, which means the width is shared out.
        b.columns = std::clamp(j["columns"].toInt(1), 1, 100);
        b.columnWidth = std::max(0.0, j["columnWidth"].toDouble());
        b.groupBy = j["group"].toString();
        for (const auto& o : j["objects"].toArray())
            b.objects << objectFrom(o.toObject());
        t.bands << b;
    }
    return t;
}

}  // namespace report
