// The department price management without its window: the medicine list of a category under
// price conditions, a department's prices laid over it, the percentage adjustment and the save.
//
// Promises: every code, prefix and class is bound, the conditions' columns come from the fixed map
// and their numbers are bound as numbers. A save is one transaction that first holds the rows it
// writes through the stock posting's locker (the medicines for "全部", the listed medicines'
// department prices for one department): "全部" writes the list's pending changes to BM_YP (a row
// another user changed meanwhile fails the whole save with the row set's message); one department
// writes a YP_PRICE row (its eight prices) for every listed medicine, changed or not, reading the
// department's prices once. Nothing is written on failure and the edits stay pending.
#pragma once

#include "Promotions.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class QWidget;
class RowSet;

namespace db {
class Connection;
}

namespace inventory {

// The eight sale prices, in the window's order, and their labels.
const std::array<const char*, 8>& SalePriceColumns();
const std::array<const char*, 8>& SalePriceLabels();
// The nine items of a price box (进价 first) and the column of an item (TFormPriceManager.PriceColumnOf).
QString PriceColumnOf(int index);

struct PriceListQuery {
    QString category = QStringLiteral("%");       // code prefix; "%" every one
    std::array<PriceCondition, 3> conditions{};   // equal, greater, less
    bool seeAll = true;                           // SEE_ALL_YP: else BJ "*" medicines are left out
    QString salesClass;                           // YXFL name; empty or "全部": any
};
// The list (BM_YP, writable) ordered by LB, BM.
void OpenPriceList(RowSet& rows, const PriceListQuery& query);
// The department's prices laid over the listed medicines (BM matched case-insensitively), value for
// value, as pending edits. Nothing for "%".
void OverlayDepartmentPrices(RowSet& rows, const QString& dept);

// The eight percentage texts: each empty one nullopt, else its number; false when one is no number.
bool ParsePercentages(const QStringList& texts, std::array<std::optional<double>, 8>& percentages);
// Every shown row, last to first: each price column with a percentage := base × (p / 100 + 1),
// rounded to the price decimals (RoundChecked with the column's label); an empty base counts 0.
void AdjustPrices(RowSet& rows, int baseIndex, const std::array<std::optional<double>, 8>& percentages,
                  int priceDecimals, QWidget* owner = nullptr);

// The save, in one transaction on the rows' connection. Throws db::DbError.
void SavePrices(RowSet& rows, const QString& dept);

}  // namespace inventory
