// A plain text job on a printer, as receipt tickets and the drawer command use it with the port
// "驱动": one printed line per written line, pages following as they fill.
#pragma once

#include <QString>
#include <memory>

class QPainter;
class QPrinter;

class TextPrintJob {
public:
    TextPrintJob();
    ~TextPrintJob();
    // On the printer of that name when it is installed, else the system's default; the printer
    // used becomes the run's current printer. Empty name: the run's current printer as it is.
    bool begin(const QString& printerName = QString(), bool choosePrinter = false);
    bool writeLine(const QString& text);
    // Ends the job (the document goes to the printer); false when it failed.
    bool end();

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    double y_ = 0;
};
