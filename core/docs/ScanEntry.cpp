#include "docs/ScanEntry.h"

#include "docs/Rounding.h"

ScanEntry ClassifyScanEntry(const QString& text)
{
    ScanEntry e;
    e.text = text.trimmed();
    if (e.text.isEmpty())
        return e;
    if (IsQuantityEntry(e.text)) {
        e.kind = ScanEntryKind::Quantity;
        e.number = StrToFloatDefault(e.text.mid(1), 0);
    } else if (IsPriceEntry(e.text)) {
        e.kind = ScanEntryKind::Price;
        e.number = StrToFloatDefault(e.text, 0);
    } else if (IsTraceCodeEntry(e.text)) {
        e.kind = ScanEntryKind::TraceCode;
    } else {
        e.kind = ScanEntryKind::Barcode;
    }
    return e;
}
