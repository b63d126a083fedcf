// The settlement fields of the sales documents without a window: the lines a chosen method gives,
// the received amount and what follows it (change, settled now, still open, the first line), the
// amount due after a total or a typed due, the return's amount refunded now and the order's single
// prepayment line. The window decides when each runs (not on an approved document, nothing while
// a dialog writes the lines) and shows the messages.
#pragma once

#include <QString>
#include <QVariant>

class GoodsDocument;
class RowSet;

namespace sales {

// The kinds of BM_JSFS.LX the fields act on.
constexpr int kCashMethod = 0;
constexpr int kSeveralMethods = 9;

// The methods' row of a code, -1 for none; the kind of the header's method, -1 for none.
int MethodRow(const RowSet& methods, const QString& code);
int HeaderMethodKind(const GoodsDocument& doc, const RowSet& methods);

// The settlement lines of methods' row `method`, rebuilt from scratch: one line (XH 1) for a plain
// method, one per other enabled method for the several-methods kind, numbered in the methods'
// order. Returns the line standing for `shownCode` (else the first; -1 without lines).
int RebuildSettlementLines(RowSet& lines, const RowSet& methods, int method, const QString& documentId,
                           const QString& shownCode);

// Why a typed received amount is refused: none, the several-methods kind (entered only through the
// allocation), a non-cash amount above the due.
enum class ReceivedRefusal { None, SeveralMethods, AboveDue };
ReceivedRefusal ReceivedRefused(int methodKind, double amount, double due);
// The received amount that stays after a method was chosen: only cash may exceed the due.
QVariant ReceivedForMethod(int methodKind, const QVariant& received, double due);

// The received amount SK changed: ZL, XJS, EJS and WJS of the header, and the lines emptied but the
// first, which carries the received amount, the change and what they settle.
void ReceivedChanged(GoodsDocument& doc, RowSet& lines);

// The total ZHJ changed (the note): the due follows ZHJ - TJE when it differs, and what was received
// is cleared (SK to 0 through ReceivedChanged, else XJS, EJS 0 and WJS the due). False when the due
// already read so, or while the line calculation is off (nothing changed then).
bool NoteTotalChanged(GoodsDocument& doc, RowSet& lines);

// A typed due YJS: the deduction TJE becomes ZHJ - YJS (only while the line calculation is on).
void DueTyped(GoodsDocument& doc);

// The return's amount refunded now XJS changed: every line emptied, the first carries XJS; then
// the due, the settled and the open amount follow the total.
void ReturnPaidNowChanged(GoodsDocument& doc, RowSet& lines);

// The order's single line: the method's accounts on the first line (made when there is none),
// settling the prepayment YJS. The order's YJS changed: the first line settles it.
void FillOrderLine(RowSet& lines, const RowSet& methods, int method, const QString& documentId, const QVariant& prepaid);
void OrderPrepaymentChanged(RowSet& lines, const QVariant& prepaid);

}  // namespace sales
