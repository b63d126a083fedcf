// The report designer: a template file's bands on a page view, objects moved and sized by mouse
// and arrow keys, band heights dragged, a property panel (page, band or object), the field list of
// the caller's datasets and the registered variables, a preview with the caller's data, and a
// save into the file itself.
#pragma once

#include "print/DesignerModel.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double PixelsPerMm = 4;

    DesignCanvas(DesignerModel& model, QWidget* parent = nullptr);
    QPointF toMm(const QPointF& px) const;
    QPointF toPx(const QPointF& mm) const;
    QSize sizeHint() const override;
    // Size follows the template's (after a band or the page changed).
    void relayout();

Q_SIGNALS:
    void selectionChanged();
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandEdge };
    DesignerModel& model_;
    Drag drag_ = Drag::None;
    QPointF dragStart_;
    QRectF startRect_;
    double startHeight_ = 0;
    int dragBand_ = -1;
};

class TFormReportDesigner : public QDialog {
    Q_OBJECT
public:
    TFormReportDesigner(const QString& fileName, ReportTemplate t, ReportData data, QWidget* parent = nullptr);

    DesignerModel& model() { return model_; }
    const QString& fileName() const { return fileName_; }

    // Into the file (a temporary file renamed over it); false after a message.
    bool Save();
    // The template as it stands, filled with the caller's data (datasets it lacks are empty).
    bool Preview();
    // A text object with the reference, in the selected band (else the master data band).
    void insertField(const QString& reference);
    void addObject(ObjectKind kind);
    void addBand(BandKind kind);
    void deleteSelection();

    DesignCanvas* canvas;
    QTreeWidget* fieldList;
    QPushButton* btSave;
    QPushButton* btPreview;
    QPushButton* btPage;
    QPushButton* btAddBand;
    QPushButton* btDeleteBand;
    QPushButton* btText;
    QPushButton* btLine;
    QPushButton* btBox;
    QPushButton* btImage;
    QPushButton* btBarcode;
    QPushButton* btDelete;
    QPushButton* btExit;

    // Property panel: one page each for the page, a band and an object.
    QStackedWidget* properties;
    QComboBox* cbPaper;
    QDoubleSpinBox* sePaperWidth;
    QDoubleSpinBox* sePaperHeight;
    QCheckBox* chLandscape;
    QDoubleSpinBox* seMargins[4];  // left, top, right, bottom

    QLineEdit* edBandKind;
    QDoubleSpinBox* seBandHeight;
    QComboBox* cbDataset;
    QSpinBox* seRowsPerPage;
    QSpinBox* seColumns;
    QDoubleSpinBox* seColumnWidth;
    QLineEdit* edGroupBy;
    QCheckBox* chStretch;
    QCheckBox* chNewPage;

    QLineEdit* edText;
    QDoubleSpinBox* seRect[4];  // left, top, width, height
    QComboBox* cbFont;
    QDoubleSpinBox* seFontSize;
    QCheckBox* chBold;
    QComboBox* cbAlign;
    QCheckBox* chWrap;
    QCheckBox* chFrame;
    QSpinBox* seDecimals;
    QCheckBox* chZeroBlank;
    QComboBox* cbBarcode;

public Q_SLOTS:
    void reject() override;

private:
    void showSelection();
    void pageEdited();
    void bandEdited();
    void objectEdited();
    void updateCaption();
    void changed();

    QString fileName_;
    DesignerModel model_;
    ReportData data_;
    bool loading_ = false;
};

// Opens the designer on a template file (modal); a file that cannot be read gets a message and is
// left as it is.
void DesignReport(QWidget* owner, const QString& fileName, const ReportData* data = nullptr);

// Gives the print formats' design buttons this designer (they send ticket layouts to their editor).
void RegisterReportDesigner();

}  // namespace report
