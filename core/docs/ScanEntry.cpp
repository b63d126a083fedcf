/*
 * Trims the text and puts it through the tests of docs/Rounding.h in turn; the first that matches
 * sets the kind. A step switched off in ScanSteps is passed over, so its text falls through to the
 * later tests and in the end to Barcode.
 */
#include "docs/ScanEntry.h"

#include "docs/Rounding.h"

ScanEntry ClassifyScanEntry(const QString& text, const ScanSteps& steps)
{
    ScanEntry e;
    e.text = text.trimmed();
    if (e.text.isEmpty())
        return e;
    if (IsQuantityEntry(e.text)) {
        e.kind = ScanEntryKind::Quantity;
        // Drops the leading "+", so "+3" gives the number 3.
        e.number = StrToFloatDefault(e.text.mid(1), 0);
    } else if (steps.price && IsPriceEntry(e.text)) {
        e.kind = ScanEntryKind::Price;
        e.number = StrToFloatDefault(e.text, 0);
    } else if (!steps.settlementCodes.isEmpty() && IsShortCodeEntry(e.text, steps.settlementCodes, &e.codeRow)) {
        e.kind = ScanEntryKind::SettlementCode;
    } else if (steps.traceCode && IsTraceCodeEntry(e.text)) {
        e.kind = ScanEntryKind::TraceCode;
    } else if (steps.packageText && IsCompositeCodeEntry(e.text)) {
        e.kind = ScanEntryKind::PackageText;
    } else {
        e.kind = ScanEntryKind::Barcode;
    }
    return e;
}
