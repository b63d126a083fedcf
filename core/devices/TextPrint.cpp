/*
 * Paints text lines onto a printer, top to bottom. begin() must succeed before writeLine(), which
 * tracks the height used in y_, and end() closes the document; the destructor ends a job left
 * open.
 */
#include "devices/TextPrint.h"

#include "print/CurrentPrinter.h"
#include "print/ReportEngine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

TextPrintJob::TextPrintJob() = default;

TextPrintJob::~TextPrintJob()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

bool TextPrintJob::begin(const QString& printerName, bool choosePrinter)
{
    report::PrinterChoice& current = report::CurrentPrinter();
    // A name that is not installed clears the current choice; without choosePrinter the choice
    // stays untouched.
    if (choosePrinter)
        current.name = QPrinterInfo::availablePrinterNames().contains(printerName) ? printerName : QString();
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    current.ApplyTo(*printer_);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get()))
        return false;
    painter_->setFont(report::ResolveFont(report::Font{QStringLiteral("宋体"), 9, false}));
    y_ = 0;
    return true;
}

bool TextPrintJob::writeLine(const QString& text)
{
    if (!painter_ || !painter_->isActive())
        return false;
    const QFontMetricsF metrics(painter_->font(), printer_.get());
    const QRectF page = printer_->pageLayout().paintRectPixels(printer_->resolution());
    // The y_ > 0 test keeps a line taller than the page from starting new pages without printing.
    if (y_ + metrics.height() > page.height() && y_ > 0) {
        if (!printer_->newPage())
            return false;
        y_ = 0;
    }
    painter_->drawText(QPointF(0, y_ + metrics.ascent()), text);
    y_ += metrics.height();
    return true;
}

bool TextPrintJob::end()
{
    return painter_ && painter_->isActive() && painter_->end();
}
