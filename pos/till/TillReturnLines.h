// The till return's line rules that need no window: its document kind (the sales return "XTD"
// shown under the key "XTD_POS"), when a line may come or go, where an entered medicine goes, what
// a new medicine writes onto its line, the line's price and the whole-return discount spread over
// the lines. The till return window calls them; its totals are the sales return's (SalesTotals).
#pragma once

#include "DocumentKinds.h"
#include "SalesLinePrice.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;
class RowSet;
class TFormDM;

namespace till {

// The sales return's declaration (tables XTD_ZB, XTD_MX, XTD_JS, its trace codes and insurance
// row by DJLX "XTD", counter and rights of "XTD") whose layout, hot keys, print formats and
// Default.ini section are "XTD_POS". Not registered: "XTD" opens the back office's return.
const DocumentKindDecl& TillReturnKind();

// A line may be inserted on an open return that is not approved, and while lines may come only
// from a sale (Limit_XSD) only while the fill from the sale runs.
bool ReturnLineInsertAllowed(bool approved, bool limitToSale, bool fillingFromSale);
// A line may go unless the return is approved, or the operator may not delete medicines
// (POS_DeleteYP missing) and the line has one.
bool ReturnLineRemovable(bool approved, bool denyDelete, const QString& medicine);

// Where an entry (1 picked, 2 typed, 3 scanned text, 4 scanned code, 5 trace code) puts its
// medicine: 1 and 2 the current line; the others with add-up the first line of the medicine (any
// case), else the last line while it has no medicine, else a new line at the end.
struct ReturnPlace {
    enum Action { Current, AddUp, Last, Append } action = Current;
    int row = -1;  // the line used or added up (Append: none)
};
ReturnPlace PlaceReturnEntry(const RowSet& lines, int current, int mode, bool addUp, const QString& medicine);

// A new line's acceptance record: packing, quality and conclusion "合格", accepted today.
void ReturnLineDefaults(RowSet& lines, int row, const QDate& today);

// The medicine's BM_YP row (upper-case column names) onto the line: its descriptive columns and
// flags, the tax rate (defaultRate when the medicine has none and the default is above 0), the
// batch columns and list prices emptied, one per dose (XS 1, SL and SS the doses) and the cost JJ.
// The caller has the calculators' guard off.
void FillReturnLine(RowSet& lines, int row, const QVariantMap& medicine, double doses, double defaultRate);

// What the price of a return line reads of the window.
struct ReturnPriceContext {
    QString stockDept;
    QDate day;                                    // the promotion's day
    QString priceColumn = QStringLiteral("LSJ");  // PFJ, LSJ, HYJ, P1 … P5
    double wholeDiscount = 100;                   // the customer's or the typed whole discount
    double doses = 1;
    bool lastPrice = false;                       // the box "使用当前客户最近一次购买价格"
    QString customer;                             // the header's DWBM
    QWidget* owner = nullptr;
    std::function<void()> totals;                 // the window's totals after the line
};
// The line's price: with lastPrice the customer's latest sale of the medicine (its prices copied,
// the line recomputed from XS) when above 0; else a running promotion (the line then takes no
// discount and earns no points: DZ, JF "F"), else the department's price with the medicine's own
// price as default. ZK is the whole discount on a discountable line (DZ "T"), else 100; the price
// goes into the SJ_GZFS column and the line is recomputed from it. The totals follow either way.
// Leaves the guard on.
void PriceReturnLine(TFormDM& dm, GoodsDocument& doc, int row, const sales::SalesMedicine& medicine,
                     const ReturnPriceContext& context);

// The whole-return discount (ZDZK) onto the lines: ZK := discount on the discountable lines, every
// line recomputed as a sales discount ("ZK_XS"), with the guard off; the caller runs the totals.
void SpreadWholeDiscount(GoodsDocument& doc, double discount, QWidget* owner);

}  // namespace till
