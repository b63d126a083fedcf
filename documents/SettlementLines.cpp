/*
 * Rebuilds a document's settlement lines from a table of payment methods, places the amount paid
 * now on one of them, and works out the header's amounts. Both filling functions empty the lines
 * first and build each new one through the same helper, while MethodOfLines goes the other way and
 * infers the method from how many lines there are. The header amounts come from the header alone:
 * XJS must be set before UpdateAmountsToSettle runs, as the lines' JSJE is not summed.
 */
#include "SettlementLines.h"

#include "db/RowSet.h"
#include "GoodsDocument.h"
#include "db/FixedPoint.h"

namespace documents {

namespace {

constexpr int kMultiAccount = 9;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Subtracts in fixed point, since plain doubles make 0.3 - 0.1 into 0.19999999999999998, which
// would look like a change when compared with a stored 0.2.
double difference(double a, double b) { return FixedSum(kAmountScale).add(a).subtract(b).value(); }

void removeAll(RowSet& lines)
{
    // From the end, so a removal does not shift the rows still to be removed.
    for (int r = lines.count() - 1; r >= 0; --r)
        lines.Remove(r);
}

void appendLine(RowSet& lines, const RowSet& methods, int m, const QString& documentId)
{
    const int r = lines.Append();
    lines.setValue(r, QStringLiteral("ID"), documentId);
    lines.setValue(r, QStringLiteral("XH"), r + 1);
    for (const char* column : {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"})
        lines.setValue(r, QString::fromLatin1(column), methods.value(m, QString::fromLatin1(column)));
    // The purchase documents' lines keep no kind; the sales lines act on it.
    if (lines.columnIndex(QStringLiteral("LX")) >= 0)
        lines.setValue(r, QStringLiteral("LX"), methods.value(m, QStringLiteral("LX")));
}

}  // namespace

bool FillSettlementLines(RowSet& lines, const RowSet& methods, int method, const QString& documentId,
                         const QString& shownName, const QVariant& paidNow)
{
    const bool several = methods.value(method, QStringLiteral("LX")).toInt() == kMultiAccount;
    if (several) {
        FillLinesOfEveryMethod(lines, methods, documentId);
    } else {
        removeAll(lines);
        appendLine(lines, methods, method, documentId);
    }
    // shownName is matched against the code BM, ignoring case and outer spaces. The last match
    // wins; with none, the amount goes on the first line.
    int current = 0;
    if (several)
        for (int r = 0; r < lines.count(); ++r)
            if (text(lines.value(r, QStringLiteral("BM"))).compare(shownName.trimmed(), Qt::CaseInsensitive) == 0)
                current = r;
    // There may be no line at all, when every method is of the multi-account kind.
    if (lines.count() > 0)
        lines.setValue(current, QStringLiteral("JSJE"), paidNow);
    return several;
}

void FillLinesOfEveryMethod(RowSet& lines, const RowSet& methods, const QString& documentId)
{
    removeAll(lines);
    for (int m = 0; m < methods.count(); ++m)
        if (methods.value(m, QStringLiteral("LX")).toInt() != kMultiAccount)
            appendLine(lines, methods, m, documentId);
}

void PutIfChanged(RowSet& rows, int row, const QString& column, const QVariant& value)
{
    const QVariant now = rows.value(row, column);
    // With a null on either side, only two nulls are the same. Otherwise the texts decide: the
    // number 5 equals the text "5" but not "5.00".
    const bool same = now.isNull() || value.isNull() ? now.isNull() == value.isNull() : now.toString() == value.toString();
    if (!same)
        rows.setValue(row, column, value);
}

std::pair<QString, QString> MethodOfLines(const RowSet& lines, const RowSet& methods, const QString& defaultMethod)
{
    const auto of = [](const RowSet& rows, int r) {
        return std::pair{text(rows.value(r, QStringLiteral("BM"))), text(rows.value(r, QStringLiteral("MC")))};
    };
    // Stays a pair of empty texts when no method fits.
    std::pair<QString, QString> method;
    if (lines.count() > 1) {
        for (int m = 0; m < methods.count(); ++m)
            if (methods.value(m, QStringLiteral("LX")).toInt() == kMultiAccount)
                method = of(methods, m);
    } else if (lines.count() == 1) {
        method = of(lines, 0);
    } else {
        for (int m = 0; m < methods.count(); ++m)
            if (text(methods.value(m, QStringLiteral("BM"))) == defaultMethod.trimmed())
                method = of(methods, m);
    }
    return method;
}

void PutPaidNowOnFirstLine(RowSet& lines, const QVariant& paidNow)
{
    // The first line is cleared too, so it loses its PH and gets back only the amount.
    for (int r = lines.count() - 1; r >= 0; --r) {
        lines.setValue(r, QStringLiteral("JSJE"), QVariant());
        lines.setValue(r, QStringLiteral("PH"), QVariant());
    }
    if (lines.count() > 0)
        lines.setValue(0, QStringLiteral("JSJE"), paidNow);
}

void UpdateAmountsToSettle(GoodsDocument& document, const QString& totalColumn)
{
    const double yjs = difference(document.headerValue(totalColumn).toDouble(),
                                  document.headerValue(QStringLiteral("TJE")).toDouble());
    const double xjs = document.headerValue(QStringLiteral("XJS")).toDouble();
    auto put = [&document](const char* column, double v) {
        const QString c = QString::fromLatin1(column);
        const QVariant old = document.headerValue(c);
        // A null reads as 0, so it is tested apart; otherwise a computed 0 would leave the column
        // null.
        if (old.isNull() || old.toDouble() != v)
            document.setHeaderValue(c, v);
    };
    put("YJS", yjs);
    // With a total of 100, returns of 20 and XJS 50, YJS is 80, WJS 30 and EJS 50.
    put("WJS", difference(yjs, xjs));
    put("EJS", xjs);
}

}  // namespace documents
