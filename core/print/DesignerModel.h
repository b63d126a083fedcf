// What the report designer edits, without a window: the template, the selection and the design
// view's geometry (bands stacked under each other, each under a caption strip, in mm). Every change
// keeps objects inside their band and marks the template modified.
#pragma once

#include "print/ReportEngine.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace report {

// Band kinds in print order, with their captions.
const QList<BandKind>& BandKindsInOrder();
QString BandCaption(BandKind kind);

// A field list entry: a heading and the references its names insert.
struct FieldGroup {
    QString heading;
    QStringList references;  // as inserted into a text, e.g. "[SQL_MX.\"YPMC\"]"
};
// The datasets' columns (datasets named by the template but not supplied are listed empty), the
// registered variables and the engine's own values.
QList<FieldGroup> FieldList(const ReportTemplate& t, const QHash<QString, Dataset>& datasets);

class DesignerModel {
public:
    static constexpr double CaptionHeight = 4;  // mm above each band in the design view
    static constexpr double MinSize = 1;         // mm, an object's least width and height (lines: 0)
    static constexpr double MinBandHeight = 2;

    explicit DesignerModel(ReportTemplate t = {});

    const ReportTemplate& report() const { return t_; }
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // Selection: a band, and an object in it (-1: the band itself; band -1: the page).
    int band() const { return band_; }
    int object() const { return object_; }
    void select(int band, int object = -1);
    const Band* selectedBand() const;
    const ReportObject* selectedObject() const;

    // A band of a kind the template does not have yet, at its place in print order; selected.
    // -1 when the template has one already.
    int addBand(BandKind kind);
    void deleteBand(int band);
    // At least MinBandHeight and the bottom of its lowest object.
    void setBandHeight(int band, double height);
    double leastBandHeight(int band) const;
    // Changes a band's settings other than its kind, height and objects.
    void setBandSettings(int band, const Band& settings);

    // An object of a kind at a point of the band (mm in the band), of a size that suits its kind;
    // selected. Returns its index.
    int addObject(int band, ObjectKind kind, QPointF at, const QString& text = {});
    // The selected object; false when none is selected.
    bool deleteSelected();
    // Moves or resizes the selected object by mm, kept within its band.
    void moveSelected(double dx, double dy);
    void resizeSelected(double dw, double dh);
    void setObjectRect(int band, int object, const QRectF& rect);
    // Replaces the selected object's settings (its rect kept within the band).
    void setSelectedObject(const ReportObject& o);

    void setPage(const Page& page);

    // Design view, in mm: the band's area (objects' origin) and the whole view's size.
    double width() const;  // printable width of the page
    QRectF bandArea(int band) const;
    QRectF captionArea(int band) const;
    double height() const;
    struct Hit {
        int band = -1;
        int object = -1;
        bool bandEdge = false;      // on the band's lower edge: drags its height
        bool resizeHandle = false;  // on the selected object's lower right corner
    };
    Hit hitTest(QPointF mm, double tolerance) const;

private:
    QRectF kept(const Band& band, const ReportObject& o, QRectF r) const;

    ReportTemplate t_;
    int band_ = -1;
    int object_ = -1;
    bool modified_ = false;
};

}  // namespace report
