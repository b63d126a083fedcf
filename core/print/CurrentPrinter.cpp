/*
 * Moves print settings between a QPrinter and a plain struct that lives as long as the program.
 * From reads a printer into the struct, ApplyTo writes the struct to another printer, and
 * CurrentPrinter hands out the one shared, mutable instance.
 */
#include "print/CurrentPrinter.h"

#include <QPageSize>
#include <QPrinter>

namespace report {

void PrinterChoice::ApplyTo(QPrinter& printer) const
{
    // The file wins over the printer name; with both empty the printer keeps its current target.
    if (!outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
    } else if (!name.isEmpty()) {
        printer.setPrinterName(name);
    }
    if (!paper.isEmpty()) {
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
            if (QPageSize::key(QPageSize::PageSizeId(id)) == paper) {
                printer.setPageSize(QPageSize(QPageSize::PageSizeId(id)));
                break;
            }
    }
    printer.setPageOrientation(orientation);
}

PrinterChoice PrinterChoice::From(const QPrinter& printer)
{
    PrinterChoice choice;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        choice.outputFile = printer.outputFileName();
    else
        choice.name = printer.printerName();
    const QPageSize size = printer.pageLayout().pageSize();
    // The id of a custom size does not carry its dimensions, so paper stays empty.
    if (size.id() != QPageSize::Custom)
        choice.paper = QPageSize::key(size.id());
    choice.orientation = printer.pageLayout().orientation();
    return choice;
}

PrinterChoice& CurrentPrinter()
{
    static PrinterChoice choice;
    return choice;
}

}  // namespace report
