// The printer the operator chose for this run ("打印设置"): every print without a printer of its
// own goes there. Kept in memory only; the next start begins with the system's default printer.
#pragma once

#include <QPageLayout>
#include <QString>

class QPrinter;

namespace report {

struct PrinterChoice {
    QString name;        // empty: the system's default printer
    QString outputFile;  // set when the operator chose to print to a file
    QString paper;       // a QPageSize key ("A4"); empty: the printer's own
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    // Copies the choice onto a printer before printing or before a print dialog opens.
    void ApplyTo(QPrinter& printer) const;
    // What the operator picked in a print dialog.
    static PrinterChoice From(const QPrinter& printer);
};

// The run's choice (one per program).
PrinterChoice& CurrentPrinter();

}  // namespace report
