// The till sale's promotions over its lines, without a window: the single-product gift of a line
// (the same product free, money off or a discount on a line of its own, or another product given
// with its batch, warehouse, cost and prices), the removal of a line's same-product gift lines,
// the combined spend tiers into the header's TJE, and the components of a bundle medicine. Gift
// and component lines are ordinary sale lines, inserted before the line they belong to.
//
// Each routine clears the document's recalculation guard while it writes and gives it back as it
// found it (a repricing loop runs them with the guard off), and returns where the line it was
// given stands afterwards, so the window can keep it current. They report nothing; a scheme not
// in force, a missing gift medicine or a bundle without components leave the sale as it was.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

class GoodsDocument;
class QWidget;
class RowSet;
class TFormDM;

namespace till {

struct PromotionContext {
    explicit PromotionContext(TFormDM& module) : dm(module) {}
    TFormDM& dm;
    // The stock department's schemes in force (the window's SQL_BM_ZPCX); null or closed: none.
    const RowSet* schemes = nullptr;
    QString stockDept;
    QString deptWarehouse, deptWarehouseName;  // the stock department's single warehouse, if any
    QString priceColumn = QStringLiteral("LSJ");  // the customer's price column
    bool member = false;
    double doses = 1;
    double wholeSaleDiscount = 100;
    double prescriptionRatio = 0;  // percent added to a component's price
    bool lastPrice = false;        // the box "the customer's last price" is ticked
    QDate date;                    // the sale's day, for a promotion price
    QWidget* owner = nullptr;      // the calculators' overflow messages
};

// The gift promotion of the line 'row' (its ZPCX): lapsed, its same-product gift lines go; reached,
// its gift line is made or refreshed for the number of whole multiples.
int ApplyGiftPromotion(const PromotionContext& c, GoodsDocument& sale, int row);
// The same-product gift lines (ZP "T", same YPBM) of the line 'row', unless it is itself a gift line
// or has no scheme. Gift lines of another product stay.
int RemoveGiftLines(const PromotionContext& c, GoodsDocument& sale, int row);
// The same for a line given as its record (upper-case names), one that has already gone;
// 'current' is the line to follow.
int RemoveGiftLinesOf(GoodsDocument& sale, const QVariantMap& line, int current);
// The reductions of the combined schemes (LX "1") reached by their lines' amounts, summed into TJE.
// A sale without lines keeps its TJE.
void ApplySpendReduction(const PromotionContext& c, GoodsDocument& sale);
// The component lines of the bundle on line 'row' (KB "T", its YP_KB rows by XH), each at its
// quantity per bundle times the bundle's quantity on all lines, and priced.
int AddBundle(const PromotionContext& c, GoodsDocument& sale, int row);

}  // namespace till
