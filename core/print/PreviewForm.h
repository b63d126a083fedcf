// The preview of a prepared report: its pages at a zoom, page navigation, print (to the run's
// current printer, or through the print dialog) and save as PDF. ShowReport is what callers use.
#pragma once

#include "print/ReportEngine.h"

#include <QDialog>
#include <QHash>
#include <QSizeF>

class QLabel;
class QScrollArea;

namespace report {

// Page and zoom state, without a window: what the preview's buttons change.
class PreviewModel {
public:
    enum class ZoomMode { FitWidth, WholePage, Fixed };

    void setPageCount(int count);
    int pageCount() const { return count_; }
    int page() const { return page_; }  // 0-based
    void first() { goTo(0); }
    void previous() { goTo(page_ - 1); }
    void next() { goTo(page_ + 1); }
    void last() { goTo(count_ - 1); }
    void goTo(int page);  // kept within the pages
    QString pageText() const;  // "第 N 页 / 共 M 页"

    ZoomMode zoomMode() const { return mode_; }
    void fitWidth() { mode_ = ZoomMode::FitWidth; }
    void wholePage() { mode_ = ZoomMode::WholePage; }
    void setZoom(double factor);  // fixed, 1.0 = 100 %
    // One step from the zoom now shown (fit modes included) to the next larger or smaller one.
    void zoomIn(const QSizeF& pagePx, const QSizeF& viewportPx);
    void zoomOut(const QSizeF& pagePx, const QSizeF& viewportPx);
    // The factor for a page of pagePx (at 100 %) in a viewport of viewportPx.
    double zoom(const QSizeF& pagePx, const QSizeF& viewportPx) const;

    static const QList<double>& steps();

private:
    int count_ = 0;
    int page_ = 0;
    ZoomMode mode_ = ZoomMode::WholePage;
    double factor_ = 1.0;
};

class TFormReportPreview : public QDialog {
    Q_OBJECT
public:
    // The engine is prepared here when it is not yet (TemplateError as Prepare); copies: how many a print makes.
    explicit TFormReportPreview(ReportEngine& engine, QWidget* parent = nullptr, int copies = 1);

    PreviewModel& model() { return model_; }
    // The zoom the page is shown at now.
    double shownZoom() const;

    // Prints to the run's current printer; askPrinter: through the print dialog first, whose
    // choice becomes the current printer. False when cancelled or failed (after a message).
    bool Print(bool askPrinter);
    // Pages went to a printer from this preview.
    bool printed() const { return printed_; }
    // Asks for a PDF file and writes the pages there; false when cancelled or failed.
    bool SavePdf();

    // Shows the model's state (after the model was changed from outside).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSizeF pagePx() const;
    QSizeF viewportPx() const;

    ReportEngine& engine_;
    int copies_;
    bool printed_ = false;
    PreviewModel model_;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
    QLabel* pageLabel_ = nullptr;
};

// Previews (or, preview false, prints to the run's current printer) a template filled with the
// datasets by name and the caller's values. False when the template cannot be laid out or the
// print fails (after a message), or the print was cancelled.
// rowsPerPage: the print format's (0: the template's). printed (when given): whether pages went to
// a printer, directly or from the preview.
bool ShowReport(QWidget* owner, const ReportTemplate& t, const QHash<QString, Dataset>& datasets,
                VariableCallback callback = {}, bool preview = true, int copies = 1, int rowsPerPage = 0,
                bool* printed = nullptr);

}  // namespace report
