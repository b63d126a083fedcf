/*
 * Shows a prepared report page by page in a dialog and sends it to a printer or a PDF file. Page
 * number and zoom live in a model without a window; each navigation or zoom button changes that
 * model and then calls refresh, which has the engine render the current page at the matching
 * resolution. The fit zooms depend on the viewport, so its resize events lead to a new rendering.
 * ShowReport fills and prepares the engine first, then prints directly or runs the dialog on that
 * same engine.
 */
#include "print/PreviewForm.h"
#include "print/CurrentPrinter.h"
#include "ui/BLL_2.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace report {

namespace {
constexpr double mmPerInch = 25.4;
constexpr double screenDpi = 96;  // 100 % shows a page at its size on a common screen
// Taken once from each dimension, so a centred page that just fits keeps about 8 px on each side.
constexpr double pageGap = 16;   // px around the page inside the viewport
}  // namespace

void PreviewModel::setPageCount(int count)
{
    // goTo then pulls the current page back into range: on page index 9 of 10, a new count of 4
    // leaves index 3.
    count_ = std::max(count, 0);
    goTo(page_);
}

void PreviewModel::goTo(int page)
{
    // The inner max keeps the upper bound at 0 for an empty report, as std::clamp needs bounds in
    // order. last() then asks for -1 and gets 0, so the navigation methods need no checks of their
    // own.
    page_ = std::clamp(page, 0, std::max(count_ - 1, 0));
}

QString PreviewModel::pageText() const
{
    return QStringLiteral("第 %1 页 / 共 %2 页").arg(count_ ? page_ + 1 : 0).arg(count_);
}

const QList<double>& PreviewModel::steps()
{
    // Must stay ascending: the ends serve as zoom limits, and zoomIn and zoomOut search it by
    // halving.
    static const QList<double> s{0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
    return s;
}

void PreviewModel::setZoom(double factor)
{
    mode_ = ZoomMode::Fixed;
    factor_ = std::clamp(factor, steps().constFirst(), steps().constLast());
}

void PreviewModel::zoomIn(const QSizeF& pagePx, const QSizeF& viewportPx)
{
    const double now = zoom(pagePx, viewportPx);
    const auto& s = steps();
    // The small offset lets a zoom that equals a step up to rounding count as that step: 1.0 goes
    // to 1.25, a fitted 0.62 to 0.75. setZoom then ends the fit mode.
    const auto it = std::upper_bound(s.begin(), s.end(), now + 1e-9);
    setZoom(it == s.end() ? s.constLast() : *it);
}

void PreviewModel::zoomOut(const QSizeF& pagePx, const QSizeF& viewportPx)
{
    const double now = zoom(pagePx, viewportPx);
    const auto& s = steps();
    // Finds the first step not below the current zoom and takes the one before it: 1.0 gives 0.75,
    // 0.62 gives 0.5. At the smallest step there is none before it, so 0.1 stays.
    const auto it = std::lower_bound(s.begin(), s.end(), now - 1e-9);
    setZoom(it == s.begin() ? s.constFirst() : *std::prev(it));
}

double PreviewModel::zoom(const QSizeF& pagePx, const QSizeF& viewportPx) const
{
    // An empty page size would mean dividing by zero below, so the stored factor answers instead.
    if (mode_ == ZoomMode::Fixed || pagePx.isEmpty())
        return factor_;
    const double width = std::max(viewportPx.width() - pageGap, 1.0) / pagePx.width();
    const double height = std::max(viewportPx.height() - pageGap, 1.0) / pagePx.height();
    // For an 800 x 1100 page in an 816 x 616 viewport the width ratio is 1.0 and the height ratio
    // 600 / 1100, about 0.55; the whole page needs the smaller one.
    const double fit = mode_ == ZoomMode::FitWidth ? width : std::min(width, height);
    return std::clamp(fit, steps().constFirst(), steps().constLast());
}

TFormReportPreview::TFormReportPreview(ReportEngine& engine, QWidget* parent, int copies)
    : QDialog(parent), engine_(engine), copies_(copies)
{
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 700);
    // Pages that are already laid out, as from ShowReport, are used as they are.
    if (engine_.pageCount() == 0)
        engine_.Prepare();
    model_.setPageCount(engine_.pageCount());

    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button("btnFirst", QStringLiteral("首页"), [this] { model_.first(); refresh(); });
    button("btnPrevious", QStringLiteral("上一页"), [this] { model_.previous(); refresh(); });
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    bar->addWidget(pageLabel_);
    button("btnNext", QStringLiteral("下一页"), [this] { model_.next(); refresh(); });
    button("btnLast", QStringLiteral("末页"), [this] { model_.last(); refresh(); });
    bar->addSpacing(12);
    button("btnFitWidth", QStringLiteral("页宽"), [this] { model_.fitWidth(); refresh(); });
    button("btnWholePage", QStringLiteral("整页"), [this] { model_.wholePage(); refresh(); });
    button("btn100", QStringLiteral("100%"), [this] { model_.setZoom(1.0); refresh(); });
    button("btnZoomIn", QStringLiteral("放大"), [this] { model_.zoomIn(pagePx(), viewportPx()); refresh(); });
    button("btnZoomOut", QStringLiteral("缩小"), [this] { model_.zoomOut(pagePx(), viewportPx()); refresh(); });
    bar->addSpacing(12);
    button("btnPrint", QStringLiteral("打印"), [this] { Print(false); });
    button("btnPrintSetup", QStringLiteral("打印设置…"), [this] { Print(true); });
    button("btnSavePdf", QStringLiteral("保存PDF"), [this] { SavePdf(); });
    button("btnClose", QStringLiteral("关闭"), [this] { reject(); });
    bar->addStretch();

    // Has no parent yet because setWidget hands it to the scroll area.
    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("pageView"));
    pageView_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setWidget(pageView_);
    // The fit zooms follow the viewport's own size: the dialog's is known before the layout has
    // sized the viewport, so the first page came out tiny.
    scroll_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    refresh();
}

QSizeF TFormReportPreview::pagePx() const
{
    // A page 210 mm wide gives 210 / 25.4 * 96, about 794 px.
    return engine_.pageSizeMm() / mmPerInch * screenDpi;
}

QSizeF TFormReportPreview::viewportPx() const
{
    return scroll_->viewport()->size();
}

double TFormReportPreview::shownZoom() const
{
    return model_.zoom(pagePx(), viewportPx());
}

void TFormReportPreview::refresh()
{
    pageLabel_->setText(model_.pageText());
    if (model_.pageCount() == 0) {
        pageView_->clear();
        return;
    }
    // The zoom becomes a resolution, 150 % being 144 dpi, so the page is drawn anew at that size
    // and not scaled as a picture.
    const QImage image = engine_.RenderPage(model_.page(), int(std::lround(screenDpi * shownZoom())));
    pageView_->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by default, so the label has to take the image's
    // size itself for the scroll range to match.
    pageView_->resize(image.size());
}

bool TFormReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize &&
        model_.zoomMode() != PreviewModel::ZoomMode::Fixed)
        refresh();
    // The event is only observed and still goes its normal way.
    return QDialog::eventFilter(watched, event);
}

bool TFormReportPreview::Print(bool askPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    // Applied before the dialog opens, so the dialog starts from the current printer; a cancel
    // returns before that choice is replaced.
    CurrentPrinter().ApplyTo(printer);
    if (askPrinter) {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        CurrentPrinter() = PrinterChoice::From(printer);
        QCoreApplication::processEvents();  // let the dialog disappear before the print
    }
    if (!printer.isValid()) {
        MsgBox(this, QStringLiteral("找不到打印机“%1”").arg(printer.printerName()), QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    try {
        engine_.PrintTo(printer, copies_);
    } catch (const TemplateError& e) {
        MsgBoxWithReason(this, QStringLiteral("打印失败！"), e.text(), QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    printed_ = true;
    return true;
}

bool TFormReportPreview::SavePdf()
{
    QFileDialog dialog(this, QStringLiteral("保存为PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().constFirst();
    // Lets the file dialog disappear before the writing holds up the event loop.
    QCoreApplication::processEvents();
    try {
        engine_.SavePdf(path);
    } catch (const TemplateError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存PDF失败！"), e.text(), QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    return true;
}

bool ShowReport(QWidget* owner, const ReportTemplate& t, const QHash<QString, Dataset>& datasets, VariableCallback callback,
                bool preview, int copies, int rowsPerPage, bool* printed)
{
    // Cleared first, so a return after an error reports that nothing was printed.
    if (printed)
        *printed = false;
    ReportEngine engine(t);
    engine.SetRowsPerPage(rowsPerPage);
    for (auto it = datasets.begin(); it != datasets.end(); ++it)
        engine.SetDataset(it.key(), it.value());
    engine.SetVariables(std::move(callback));
    try {
        engine.Prepare();
        if (!preview) {
            engine.PrintTo(QString(), copies);
            if (printed)
                *printed = true;
            return true;
        }
    } catch (const TemplateError& e) {
        MsgBoxWithReason(owner, preview ? QStringLiteral("无法预览报表！") : QStringLiteral("打印失败！"), e.text(),
                         QStringLiteral("提示："), mb::IconWarning);
        return false;
    }
    // The form keeps a reference to the local engine, which holds because exec returns only once
    // the dialog is closed.
    TFormReportPreview form(engine, owner, copies);
    form.exec();
    if (printed)
        *printed = form.printed();
    // Closing the preview without printing is also a success; printed tells the two apart.
    return true;
}

}  // namespace report
