/*
 * Keeps a sales document's received amount, change, settled and open amounts in step with its due,
 * and mirrors the received amount onto the first settlement line. ReceivedChanged takes YJS and SK
 * from the header, so both must be written before it runs. NoteTotalChanged derives the due from
 * total and deduction, DueTyped derives the deduction from total and due, and both do nothing
 * while the calculation guard is off. The method look-ups supply the kind on which the limits of a
 * received amount depend.
 */
#include "SalesSettlement.h"

#include "GoodsDocument.h"
#include "SettlementLines.h"
#include "db/FixedPoint.h"
#include "db/RowSet.h"

#include <algorithm>

namespace sales {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Fixed point lets NoteTotalChanged compare the due with ==; in plain doubles 0.3 - 0.1 does not
// equal 0.2.
double difference(double a, double b) { return FixedSum(kAmountScale).add(a).subtract(b).value(); }

double amount(const GoodsDocument& doc, const char* column) { return doc.headerValue(QString::fromLatin1(column)).toDouble(); }

void put(GoodsDocument& doc, const char* column, const QVariant& value) { doc.setHeaderValue(QString::fromLatin1(column), value); }

// The due written by the fields themselves: the line calculation stays off meanwhile.
class CalculationOff {
public:
    explicit CalculationOff(GoodsDocument& doc) : doc_(doc), was_(doc.calcEnabled) { doc.calcEnabled = false; }
    // Gives back the value found, not simply true, so a use nested in another leaves the guard off
    // until the outer one ends.
    ~CalculationOff() { doc_.calcEnabled = was_; }
    CalculationOff(const CalculationOff&) = delete;
    CalculationOff& operator=(const CalculationOff&) = delete;

private:
    GoodsDocument& doc_;
    bool was_;
};

}  // namespace

int MethodRow(const RowSet& methods, const QString& code)
{
    // Without this test a blank code would match a method whose BM is empty or null, since text()
    // gives an empty string for both.
    if (code.trimmed().isEmpty())
        return -1;
    for (int r = 0; r < methods.count(); ++r)
        if (text(methods.value(r, QStringLiteral("BM"))) == code.trimmed())
            return r;
    return -1;
}

int HeaderMethodKind(const GoodsDocument& doc, const RowSet& methods)
{
    const int m = MethodRow(methods, text(doc.headerValue(QStringLiteral("JSFSBM"))));
    // The -1 differs from kCashMethod, so a header without a known method falls under the non-cash
    // limits below.
    return m < 0 ? -1 : methods.value(m, QStringLiteral("LX")).toInt();
}

int RebuildSettlementLines(RowSet& lines, const RowSet& methods, int method, const QString& documentId,
                           const QString& shownCode)
{
    const bool several = documents::FillSettlementLines(lines, methods, method, documentId, shownCode, QVariant());
    if (lines.count() == 0)
        return -1;
    if (several)
        for (int r = 0; r < lines.count(); ++r)
            if (text(lines.value(r, QStringLiteral("BM"))) == shownCode.trimmed())
                return r;
    return 0;
}

ReceivedRefusal ReceivedRefused(int methodKind, double amount, double due)
{
    if (methodKind == kSeveralMethods)
        return ReceivedRefusal::SeveralMethods;
    // An amount equal to the due passes: with 80 due, a non-cash 80 is accepted and 80.01 is
    // refused.
    if (methodKind != kCashMethod && amount > due)
        return ReceivedRefusal::AboveDue;
    return ReceivedRefusal::None;
}

QVariant ReceivedForMethod(int methodKind, const QVariant& received, double due)
{
    // With 80 due, a received 100 drops to 80 for a non-cash method, the several-methods kind
    // included.
    if (methodKind != kCashMethod && received.toDouble() > due)
        return due;
    return received;
}

void ReceivedChanged(GoodsDocument& doc, RowSet& lines)
{
    const double received = amount(doc, "SK");
    const double due = amount(doc, "YJS");
    const double change = std::max(0.0, difference(received, due));
    // Received 100 on a due of 80 settles 80 with 20 change; received 50 settles 50 and leaves 30
    // open. The test on received matters for a negative due: nothing received on -10 would
    // otherwise show 10 as change, where it must stay open as -10.
    if (received > 0 && change > 0) {
        put(doc, "XJS", due);
        put(doc, "EJS", due);
        put(doc, "ZL", change);
        put(doc, "WJS", 0.0);
    } else {
        put(doc, "XJS", received);
        put(doc, "EJS", received);
        put(doc, "WJS", difference(due, received));
        put(doc, "ZL", 0.0);
    }
    for (int r = 0; r < lines.count(); ++r)
        for (const char* c : {"PH", "SK", "ZL", "JSJE", "DXJF"})
            if (lines.columnIndex(QString::fromLatin1(c)) >= 0)
                lines.setValue(r, QString::fromLatin1(c), QVariant());
    if (lines.count() == 0)
        return;
    const double lineChange = amount(doc, "ZL");
    lines.setValue(0, QStringLiteral("SK"), received);
    lines.setValue(0, QStringLiteral("ZL"), lineChange);
    // The line settles what is kept after the change: 100 - 20 = 80, the same as the header's XJS.
    lines.setValue(0, QStringLiteral("JSJE"), difference(received, lineChange));
}

bool NoteTotalChanged(GoodsDocument& doc, RowSet& lines)
{
    if (!doc.calcEnabled)
        return false;
    const double due = difference(amount(doc, "ZHJ"), amount(doc, "TJE"));
    // After DueTyped has set TJE to ZHJ - YJS this holds, so a typed due does not clear the
    // received amount.
    if (amount(doc, "YJS") == due)
        return false;
    {
        CalculationOff off(doc);
        put(doc, "YJS", due);
    }
    if (amount(doc, "SK") != 0) {
        // SK must be 0 before the call, which then finds nothing received: it opens the whole new
        // due, zeroes the change and empties the lines.
        put(doc, "SK", 0.0);
        ReceivedChanged(doc, lines);
    } else {
        put(doc, "XJS", 0.0);
        put(doc, "EJS", 0.0);
        put(doc, "WJS", due);
    }
    return true;
}

void DueTyped(GoodsDocument& doc)
{
    if (!doc.calcEnabled)
        return;
    CalculationOff off(doc);
    put(doc, "TJE", difference(amount(doc, "ZHJ"), amount(doc, "YJS")));
}

void ReturnPaidNowChanged(GoodsDocument& doc, RowSet& lines)
{
    if (lines.columnIndex(QStringLiteral("DXJF")) >= 0)
        for (int r = 0; r < lines.count(); ++r)
            lines.setValue(r, QStringLiteral("DXJF"), QVariant());
    documents::PutPaidNowOnFirstLine(lines, doc.headerValue(QStringLiteral("XJS")));
    documents::UpdateAmountsToSettle(doc);
}

void FillOrderLine(RowSet& lines, const RowSet& methods, int method, const QString& documentId, const QVariant& prepaid)
{
    if (method < 0 || method >= methods.count())
        return;
    // An existing first line is reused, so its columns not written below keep their values.
    if (lines.count() == 0)
        lines.Append();
    lines.setValue(0, QStringLiteral("ID"), documentId);
    lines.setValue(0, QStringLiteral("XH"), 1);
    for (const char* c : {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"})
        lines.setValue(0, QString::fromLatin1(c), methods.value(method, QString::fromLatin1(c)));
    lines.setValue(0, QStringLiteral("JSJE"), prepaid);
}

void OrderPrepaymentChanged(RowSet& lines, const QVariant& prepaid)
{
    if (lines.count() > 0)
        lines.setValue(0, QStringLiteral("JSJE"), prepaid);
}

}  // namespace sales
