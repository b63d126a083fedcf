/*
 * Works out the money of a stock-in held in a GoodsDocument: line discounts, header totals, footer
 * sums and the repricing of lines after a discount or supplier change. Both whole-document
 * repricings go through repriceEveryLine and then call CalcStockInTotals, which needs the repriced
 * amounts already in the lines. The single-line entry shares the same pricing rule but leaves
 * guard and totals to its caller.
 */
#include "StockInTotals.h"

#include "SettlementLines.h"

#include "db/RowSet.h"
#include "GoodsDocument.h"
#include "db/FixedPoint.h"
#include "docs/LineAmounts.h"
#include "docs/Rounding.h"

#include <QStringList>

namespace purchasing {

using namespace documents;


namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

double round2(double v) { return RoundChecked(nullptr, 2, QString(), v); }

// The line calculators write many fields of a line; its own change handlers must not follow
// each write, so the guard is off while the lines are repriced, and on again afterwards.
template <typename Reprice>
void repriceEveryLine(GoodsDocument& document, Reprice reprice)
{
    // The guard ends on whatever it was before, so a caller that holds it off itself must set it
    // off again afterwards.
    RowSet& lines = document.lines();
    document.calcEnabled = false;
    for (int r = 0; r < lines.count(); ++r) {
        RowSetLineFields line(lines, r);
        reprice(r, line);
    }
    document.calcEnabled = true;
}

}  // namespace

void CalcStockInTotals(GoodsDocument& document, QWidget* owner)
{
    if (!document.isOpen())
        return;
    document.Totals(owner);
    RowSet& lines = document.lines();
    FixedSum discount(kAmountScale);
    for (int r = 0; r < lines.count(); ++r) {
        // SL 3, YJ 10.00 and JE 27.10 give 30.00 - 27.10 = 2.90. The outer rounding removes the
        // binary residue the subtraction leaves (2.8999…).
        const double zkje = round2(round2(lines.value(r, QStringLiteral("SL")).toDouble() *
                                          lines.value(r, QStringLiteral("YJ")).toDouble()) -
                                   lines.value(r, QStringLiteral("JE")).toDouble());
        // A line priced above YJ gives a negative amount; it is stored as empty and adds 0 to the
        // header's sum.
        const bool none = lines.value(r, QStringLiteral("ZK")).toDouble() == 100 || zkje <= 0;
        const QVariant v = none ? QVariant() : QVariant(zkje);
        const QVariant old = lines.value(r, QStringLiteral("ZKJE"));
        // Emptiness is compared as well as the number, because an empty value and 0 both read as
        // 0. An unchanged line is not written again.
        if (old.isNull() != v.isNull() || old.toDouble() != v.toDouble())
            lines.setValue(r, QStringLiteral("ZKJE"), v);
        discount += v.toDouble();
    }
    const double zzk = RoundAmountChecked(owner, QStringLiteral("总折扣"), discount.value());
    if (document.headerValue(QStringLiteral("ZZK")).toDouble() != zzk)
        document.setHeaderValue(QStringLiteral("ZZK"), zzk);
    // An approved document keeps the amounts to settle it was approved with.
    if (!document.approved())
        UpdateAmountsToSettle(document);
}

double FooterSum(const RowSet& lines, const QString& field, int priceDecimals)
{
    static const QStringList salePrices{QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ")};
    // The match is case-sensitive: "lsj" would be summed as a plain column.
    const bool saleValue = salePrices.contains(field);
    double sum = 0;
    for (int r = 0; r < lines.count(); ++r) {
        const double v = lines.value(r, field).toDouble();
        // Rounding comes before adding, so the footer agrees with line values rounded one by one:
        // two lines of 0.3 x 1.11 give 0.33 + 0.33 = 0.66, where rounding their sum 0.666 would
        // give 0.67.
        sum += saleValue ? RoundChecked(nullptr, priceDecimals, QString(), v * lines.value(r, QStringLiteral("SL")).toDouble())
                         : v;
    }
    return sum;
}

bool ApplyWholeDiscount(GoodsDocument& document, QWidget* owner)
{
    if (!document.isOpen() || document.lines().count() == 0)
        return false;
    const double discount = document.headerValue(QStringLiteral("ZDZK")).toDouble();
    const LineSettings& settings = document.context().lineSettings;
    // ZK must be in the line before the calculation, which is told that ZK is the field that
    // changed.
    repriceEveryLine(document, [&](int r, RowSetLineFields& line) {
        document.lines().setValue(r, QStringLiteral("ZK"), discount);
        CalcPurchaseLine(owner, QStringLiteral("ZK"), line, 0, 0, 0, settings);
    });
    CalcStockInTotals(document, owner);
    return true;
}

namespace {
QString priceBasisOf(const RowSet& lines, const QString& priceBasis)
{
    // " jj " becomes "JJ"; a name the lines have no column for falls back to DJ, so the price is
    // written to a column that exists.
    const QString basis = priceBasis.trimmed().toUpper();
    return basis.isEmpty() || lines.columnIndex(basis) < 0 ? QStringLiteral("DJ") : basis;
}

void repriceLine(GoodsDocument& document, int r, RowSetLineFields& line, double wholeDiscount, const QString& basis,
                 const SupplierPrices& prices, QWidget* owner)
{
    RowSet& lines = document.lines();
    const LineSettings& settings = document.context().lineSettings;
    // The call does more than test: it also copies the supplier's prices into the line, so it must
    // run once and before CalcOrderLine.
    if (prices.lastPrice(r) > 0) {
        // The document's own guard is off during repricing, so the calculation gets a local flag
        // that is on.
        bool enabled = true;
        CalcOrderLine(owner, QStringLiteral("SL"), line, enabled, settings);
        return;
    }
    // Discount and price both go in before the calculation. "JJ" names the step, while the price
    // itself sits in the basis column, which may be another one.
    lines.setValue(r, QStringLiteral("ZK"), wholeDiscount);
    lines.setValue(r, basis, prices.purchasePrice(text(lines.value(r, QStringLiteral("YPBM")))));
    CalcPurchaseLine(owner, QStringLiteral("JJ"), line, 0, 0, 0, settings);
}
}  // namespace

void RepriceLineForSupplier(GoodsDocument& document, int row, double wholeDiscount, const QString& priceBasis,
                            const SupplierPrices& prices, QWidget* owner)
{
    RowSetLineFields line(document.lines(), row);
    repriceLine(document, row, line, wholeDiscount, priceBasisOf(document.lines(), priceBasis), prices, owner);
}

void RepriceForSupplier(GoodsDocument& document, double wholeDiscount, const QString& priceBasis,
                        const SupplierPrices& prices, QWidget* owner)
{
    // Resolved once, since the columns are the same for every line.
    const QString basis = priceBasisOf(document.lines(), priceBasis);
    repriceEveryLine(document, [&](int r, RowSetLineFields& line) {
        repriceLine(document, r, line, wholeDiscount, basis, prices, owner);
    });
    CalcStockInTotals(document, owner);
}

}  // namespace purchasing
