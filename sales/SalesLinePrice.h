// The two steps that follow the medicine entry of a sales line: its stock batch (batch, warehouse,
// shelf location, cost) and its price (tax rate, starting quantity, reference prices, discount,
// selling price). They take the document's line as the entry left it (medicine columns copied,
// the calculators' guard off) and what the window knows as a small context; no window is needed
// (the batch picker goes through the picker registry), and they run outside any transaction.
//
// What each document kind gets follows its code (GoodsDocument::kind().K):
// - XSD delivery note: the batch that expires first among the free stock rows (rows without an
//   expiry date first), every price source in turn.
// - XTD return: no batch (the returned one is typed or scanned later), cost and location from the
//   medicine; the last price, the promotion and the department price, no retail fallback.
// - XDD order: no batch, warehouse or cost; the promotion and the department price.
// - BHD request: no batch; the retail price LSJ into DJ.
#pragma once

#include "GoodsDocument.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;
class RowSet;
class TFormDM;

namespace sales {

// What the two steps read of the medicine's BM_YP row.
struct SalesMedicine {
    QString BM;
    QString CCTJ;     // storage condition: picks the department's warehouse of that condition
    QString HWBH;     // the medicine's own shelf location
    QString DZ_FLAG;  // "T": the order's document discount applies
    double JJ = 0;    // purchase price: the cost without a batch
    double RT = 0;
    double LSJ = 0;
    double ZDJ = 0;
    double ZGJ = 0;
    double bargain_price = 0;
    QVariant bargain_quantity;  // copied onto the line as they are (a null stays null)
    QVariant bargain_days;
    QMap<QString, double> prices;  // the sale price columns PFJ, LSJ, HYJ, P1 … P5

    // The medicine's value in a sale price column (0 for another name).
    double price(const QString& column) const { return prices.value(column.toUpper()); }
    // The fields from a row of BM_YP columns (the entry's lookup); a missing column stays empty.
    static SalesMedicine FromRow(const RowSet& rows, int row);
};

struct SalesBatchContext {
    QString stockDept;      // the department whose stock the line draws on
    QDateTime documentDate; // the window's date: the picker marks expired rows by it
    // Restrictions of the entry (a scanned trace code's batch); empty: none.
    QString batch;
    QString receiptBatch;
    // The window's warehouse memories: the stock department's single warehouse and the warehouse
    // last set on a line of this document (either may be empty).
    QString deptWarehouse, deptWarehouseName;
    QString lastWarehouse, lastWarehouseName;
    QWidget* owner = nullptr;
    // The kind the batch chooser is opened for; empty: the document's.
    QString pickerKind;
};

// Gives the line 'row' of doc its batch columns (SCPH, RKPH, SCRQ, YXQZ), warehouse (CKBM, CKMC),
// shelf location (HWBH) and cost (CBJJ). The delivery note takes, among the stock department's
// rows of the medicine with KYSL above 0 and no reserved quantity (YDSL 0 or null), within the
// given batch and receipt batch, the first by expiry date (none first), lower SCPH, larger KCSL;
// with [Public] PH_Auto and two or more rows the batch picker opens on them, and its chosen row is
// taken; closed without OK it keeps the first. No row: batch columns empty and cost 0 (the
// medicine's JJ with GG_XTBL ALLOW_FKC). A line without a warehouse from its row gets the
// department's, else the default one of the medicine's storage condition, else the last one.
// The return clears the batch columns, costs JJ and takes the location of that warehouse. The
// order and the request are left alone. The window then takes the line's warehouse as its last
// one (TGoodsDocumentForm::warehouseWritten).
void ChooseSalesBatch(TFormDM& dm, GoodsDocument& doc, int row, const SalesMedicine& medicine,
                      const SalesBatchContext& context);

struct SalesPriceContext {
    QString stockDept;
    QDateTime documentDate;                      // the day a promotion must run on
    QString priceColumn = QStringLiteral("LSJ");  // the document's price column: PFJ, LSJ, HYJ, P1 … P5
    double documentDiscount = 100;               // the header's ZDZK in percent
    double doses = 1;                            // prescription doses: the starting quantity
    double prescriptionBL = 0;                   // the prescription's increase in percent
    bool lastPrice = false;                      // the box "use this customer's last price"
    QString customer;                            // the header's DWBM
    QWidget* owner = nullptr;
    // The window's totals; empty: GoodsDocument::Totals.
    std::function<void()> totals;
};

// Prices the line 'row' of doc and recomputes it: RT (the medicine's, GG_XTBL RT when it has 0),
// the starting quantity, the reference prices DJ_LSJ, DJ_ZDJ, DJ_ZGJ and the bargain limits; then
// the first price above 0 of: the customer's last delivery-note price (with lastPrice; it ends
// the step, the line recomputed from XS), the bargain price while the customer bought less than
// bargain_quantity within bargain_days, a running promotion, the department price in the price
// column, the medicine's LSJ. A bargain or promotion line takes no discount and earns no points
// (DZ, JF "F"); ZK is the document discount on a discountable line (DZ "T"), else 100, and with
// ZK 100 the list price (YJ, or YJ_HS, the one the price goes to) is the department's retail
// price. The price times (1 + BL/100) goes into the column GG_XTBL SJ_GZFS names ("DJ" when
// empty), which recomputes the line (CalcSaleLine), then the totals run once. The other kinds
// follow their table of differences (see the top of this file). Leaves the guard on.
void ChooseSalesPrice(TFormDM& dm, GoodsDocument& doc, int row, const SalesMedicine& medicine,
                      const SalesPriceContext& context);

}  // namespace sales
