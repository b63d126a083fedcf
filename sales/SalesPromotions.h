// The promotions of a sale over its lines, without a window, shared by the delivery note and the
// till: the department's schemes in force and its store-wide discount day, the single-product gift
// of a line (the same product free, money off or a discount on a line of its own, or another
// product given with its batch, warehouse, cost and prices), the removal of a line's same-product
// gift lines, the spend tiers into the header's TJE, and the components of a bundle medicine.
// Gift and component lines are ordinary sale lines: the till puts a new one before the line it
// belongs to, the note after the last line.
//
// Each routine clears the document's recalculation guard while it writes and gives it back as it
// found it (a repricing loop runs them with the guard off), and returns where the line it was
// given stands afterwards, so the window can keep it current. They report nothing; a scheme not
// in force, a missing gift medicine or a bundle without components leave the sale as it was.
// Scheme codes are compared without regard to case; every look-up binds its values.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

class GoodsDocument;
class QDateTime;
class QWidget;
class RowSet;
class TFormDM;
namespace db {
class Connection;
}

namespace sales {

// The account set's store-wide discount settings (GG_XTBL).
struct StoreWideOptions {
    bool enabled = false;     // QCDZ_QY
    QString departments;      // SYBM: quoted codes
    QString weekDays;         // SYRQ1: digits 0 (Sunday) .. 6
    QString monthDays;        // SYRQ2: comma list
    double rate = 0;          // QCDZ_BL
    bool membersOnly = false; // QCDZ_VIP
    double pointsFactor = 1;  // QCDZ_JFBS
    static StoreWideOptions Read(db::Connection& c);
};
struct StoreWideDiscount {
    double rate = 100;        // percent; 100 is none
    bool membersOnly = false;
    double pointsFactor = 1;
};
// What applies to the stock department on the day: the rate (0 or less is 100), the members-only
// flag and the points factor when enabled for the department (a whole code of SYBM) and the week
// day or month day; otherwise no discount and factor 1.
StoreWideDiscount StoreWideFor(const StoreWideOptions& options, const QString& stockDepartment, const QDate& day);

// The promotion schemes in force for the stock department: the BM_ZPCX rows of "ALL" or the
// department, enabled, whose days QSSJ .. JZSJ + 1 hold the moment now. A set without the table
// leaves the rows closed.
void LoadDepartmentPromotions(db::Connection& c, RowSet& into, const QString& stockDepartment, const QDateTime& now);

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
    // The discount a discountable component takes: the till's whole-sale discount, the note's
    // level discount.
    double levelDiscount = 100;
    double prescriptionRatio = 0;  // percent added to a component's price
    bool lastPrice = false;        // the box "the customer's last price" is ticked
    QDate date;                    // the sale's day, for a promotion price
    QWidget* owner = nullptr;      // the calculators' overflow messages
    // New gift and component lines go after the last line (the note), else before the line they
    // belong to (the till).
    bool newLinesAtEnd = false;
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
// The reductions of the spend-tier schemes (LX "1") reached by their lines' amounts JE, summed
// into TJE (also 0). A sale without lines keeps its TJE.
void ApplyAmountPromotion(const PromotionContext& c, GoodsDocument& sale);
// The component lines of the bundle on line 'row' (KB "T", its YP_KB rows by XH), each at its
// quantity per bundle times the bundle's quantity on all lines, and priced.
int AddBundle(const PromotionContext& c, GoodsDocument& sale, int row);

}  // namespace sales
