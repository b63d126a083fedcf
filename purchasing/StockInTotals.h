#pragma once
// The totals of a stock-in, without a window: the lines' discount amounts, the header totals and
// amounts to settle, the whole-document discount, the repricing for a supplier and the sums the
// lines' footers show. A window calls these and only refreshes its controls afterwards; every
// routine that reprices lines does so once per line with the recalculation guard off, and then
// computes the totals once.

#include <QString>
#include <functional>

class GoodsDocument;
class QWidget;
class RowSet;

namespace purchasing {

// Every line's ZKJE := round(SL x YJ, 2) - JE, empty when ZK is 100 or the amount is not above 0;
// the header's ZSL … ZHJ and ZZK (their sum), each through RoundAmountChecked with its label; and,
// unless approved, the amounts to settle (UpdateAmountsToSettle).
void CalcStockInTotals(GoodsDocument& document, QWidget* owner);

// What a line column's footer sums: for a sale price (PFJ, LSJ, HYJ) the sale value, each line's
// SL x price rounded to priceDecimals; for any other column the plain sum.
double FooterSum(const RowSet& lines, const QString& field, int priceDecimals);

// ZDZK changed: every line takes it as ZK (a typed one too) and is repriced from it
// (CalcPurchaseLine "ZK"), then the totals. False, and nothing done, without lines.
bool ApplyWholeDiscount(GoodsDocument& document, QWidget* owner);

// Where the repricing for a supplier takes its prices from.
struct SupplierPrices {
    // Copies the supplier's last stock-in prices of the line's medicine into the line and returns
    // the price of the pricing basis; 0 (the line unchanged) when it never delivered it.
    std::function<double(int row)> lastPrice;
    // The medicine's purchase price BM_YP.JJ; 0 when there is none.
    std::function<double(const QString& drug)> purchasePrice;
};

// Reprices every line for the document's supplier: a line with a last price of the supplier is
// recomputed from SL with the prices copied (CalcOrderLine); any other takes ZK := wholeDiscount
// and the purchase price in the field named by priceBasis (JJ_GZFS; "DJ" when empty or not a
// line column) and is recomputed from it (CalcPurchaseLine "JJ"). Then the totals.
void RepriceForSupplier(GoodsDocument& document, double wholeDiscount, const QString& priceBasis,
                        const SupplierPrices& prices, QWidget* owner);
// The same for one line; the caller holds the guard off and sums the totals.
void RepriceLineForSupplier(GoodsDocument& document, int row, double wholeDiscount, const QString& priceBasis,
                            const SupplierPrices& prices, QWidget* owner);

}  // namespace purchasing
