// A report template: a page, the datasets it reads and its bands of objects, all in millimetres.
// It is plain data (build one in code, or load it from JSON); it carries no script, so a template
// can only lay out values, never run anything. ReportEngine prints it.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace report {

// A template that cannot be read or stored (damaged, foreign, too large, wrong shape).
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

struct Font {
    QString family = QStringLiteral("宋体");
    double size = 9;  // points
    bool bold = false;
    bool operator==(const Font&) const = default;
};

enum class ObjectKind { Text, Line, Box, Image, Barcode };

// Sides of a frame, combined as bits.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;  // mm, from the band's top left corner; a line runs from the top left to the bottom right
    // Text: fixed words with references in brackets, e.g. "合计：[SUM(SQL_MX.\"HJ\")]".
    QString text;
    Font font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    int frame = FrameNone;
    double lineWidth = 0.2;  // mm, of the frame, the line or the box
    QColor fill;             // invalid: none
    int decimals = -1;       // numbers: fixed decimals (-1: as they come)
    QString dateFormat;      // dates: a Qt pattern (empty: yyyy-MM-dd)
    bool zeroBlank = false;  // a number that is zero prints nothing
    // Image: embedded bytes (PNG, JPEG …) and/or `text` naming a value with the bytes: a column,
    // e.g. "[SQL_ZB.\"ZP\"]", or one the caller's callback supplies by name, e.g. "[Picture1]".
    // The named bytes print when there are any, else the embedded ones. Drawn whole inside the
    // rect, its proportions kept.
    QByteArray image;
    // Barcode: "EAN13", "Code128" or "QR"; `text` gives its value (references allowed).
    QString barcode;
    bool operator==(const ReportObject&) const = default;
};

enum class BandKind { Title, PageHeader, ColumnHeader, MasterData, GroupHeader, GroupFooter, PageFooter, Summary };

struct Band {
    BandKind kind = BandKind::MasterData;
    double height = 5;       // mm
    bool stretch = false;    // grows to fit its wrapped texts
    bool startNewPage = false;
    QString dataset;         // master data: the dataset it runs over
    int rowsPerPage = 0;     // master data: most rows on a page (0: as many as fit)
    // Master data: rows side by side, left to right (labels); each column columnWidth mm wide
    // (0: the printable width shared out).
    int columns = 1;
    double columnWidth = 0;
    QString groupBy;         // group header: the column whose change starts a group
    QList<ReportObject> objects;
    bool operator==(const Band&) const = default;
};

struct Page {
    QString paper = QStringLiteral("A4");  // a named size; empty: size below
    QSizeF size;                           // mm, portrait, when no paper is named
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};     // mm
    // The paper as printed (orientation applied). Throws TemplateError for an unknown paper.
    QSizeF sizeMm() const;
    bool operator==(const Page&) const = default;
};

// Paper by its Windows code (8 = A3, 9 = A4, …) or name; empty when unknown.
QString PaperName(int code);
// Size of a named paper in mm (portrait); empty size when unknown.
QSizeF PaperSize(const QString& name);

struct ReportTemplate {
    static constexpr int CurrentVersion = 1;
    int version = CurrentVersion;
    Page page;
    QStringList datasets;  // documents: "SQL_ZB" (header), "SQL_MX" (lines)
    QList<Band> bands;

    QJsonObject toJson() const;
    // Throws TemplateError for a shape it does not know (a newer version, bad kinds, no bands object).
    static ReportTemplate fromJson(const QJsonObject& json);
    bool operator==(const ReportTemplate&) const = default;
};

}  // namespace report
