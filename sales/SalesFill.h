// Filling a sales document's lines from another approved document, without a window: a delivery
// note from a sales order's open quantities or another note's quantities, spread over the stock
// batches as a sale takes them. The window chooses the source (the reference-document picker),
// keeps its header link and runs the totals once afterwards.
#pragma once

#include "PrescriptionRules.h"
#include "SalesBatchAllocation.h"

#include "lists/RefDocumentQuery.h"

#include <QDate>
#include <QList>
#include <QString>

class GoodsDocument;
class RowSet;
class TFormDM;

namespace db {
class Connection;
}

namespace sales {

// The picker's list of sales headers (orders and notes alike).
QList<RefColumn> SalesSourceColumns();

// The source's lines in NB order: XDD_MX for an order, XSD_MX for a note.
void ReadSalesSourceLines(db::Connection& c, RefSource source, const QString& id, RowSet& lines);

// Appends one note line or more per source line, in order, taking the quantity from the named
// column (WFSL of an order, SL of a note). 'row' (in and out) is the line to fill next: used when
// it has no medicine, else a line is appended. The medicine, its texts, flags and prices come from
// the source line; packages per piece and near-expiry period from the medicine. The free stock rows
// of the context's stock department (OpenFreeStockRows) take the quantity: a batch-held medicine
// (CB "A") at one dose is spread over them by their available KYSL, what they do not cover on a
// last line without batch; any other line takes its whole quantity on the first free row (or none).
// Each line is recomputed from XS at the doses. The guard is off meanwhile and on afterwards; the
// totals are the caller's. A database error propagates with the lines written so far kept. The
// number of lines written.
int FillFromOrder(TFormDM& dm, GoodsDocument& doc, const RowSet& sourceLines, const QString& quantityColumn, int& row,
                  const SalesAllocationContext& context);

// Copies every line of the approved note 'noteId' into the return, in the note's line order XH;
// a line whose medicine left the catalogue is not copied. Texts, batch, quantities, prices,
// amounts and cost are taken as the note holds them. Warehouse: the return's department warehouse
// when it has one; else the note line's own when the note sold from the return's stock department;
// else the one of the medicine's storage condition there. Location by the warehouse. 'row' as
// above. The guard is off meanwhile and on afterwards; the totals are the caller's. The number of
// lines copied.
struct ReturnFillContext {
    QString stockDept;
    QString deptWarehouse, deptWarehouseName;
};
int FillReturnFromNote(TFormDM& dm, GoodsDocument& doc, const QString& noteId, int& row,
                       const ReturnFillContext& context);

// The replenishment request of a sales order: one new line per order line (NB order) with its
// texts, DJ := the order line's retail price DJ_LSJ, and SL := what the department's stock does
// not cover: the order's SL less (the sum of KYSL of the department's stock rows of the medicine,
// which takes in the order's own reservation, plus SL) when that is between 0 and SL; all of it
// when nothing is covered; nothing (SL left empty) when all is. Packages and JE = SL x DJ follow.
// The guard is off meanwhile and on afterwards; the totals are the caller's. The lines written.
int FillReplenishmentFromOrder(GoodsDocument& doc, const QString& orderId, const QString& orderDept);

// A sales order's lines from an approved purchase order (DHD_MX, NB order): texts, SL, JS, SS and
// WFSL := SL; flags, points rule, retail and lowest price, tax rate (the default rate for a medicine
// without one) from the medicine; ZK := the document discount where the medicine takes it (DZ_FLAG
// "T"), else 100; the price for the customer's price column (the department's promotion, else the
// department's price) into the sales price basis, from which the line is recomputed.
struct OrderFillContext {
    QString stockDept;
    QString priceField;  // the customer's price column (LSJ, PFJ, HYJ, P1 …)
    double docDiscount = 100;
    QDate date;
};
int FillOrderFromPurchaseOrder(TFormDM& dm, GoodsDocument& doc, const QString& id, int& row,
                               const OrderFillContext& context);
// A sales order's lines copied from another approved sales order as they stand (prices and
// amounts included), WFSL := its SL; nothing is recomputed.
int FillOrderFromOrder(GoodsDocument& doc, const QString& id, int& row);

// A delivery note's lines from a prescription's medicines (ReadPrescriptionLines, NB order): each
// takes the prescribed quantity per dose ZL over the stock department's free rows
// (OpenFreeStockRows). A row takes it all unless a batch-held medicine (CB "A") at one dose finds
// less in it, which then gives the row (ShareQuantity), the rest going to the next row; what no row
// covers goes on a last line without batch, in the department's warehouse (else the one of the
// medicine's storage condition) at the medicine's JJ as cost. SL is XS times the doses. Price: the
// customer's last note price (with lastPrice; the line recomputed from XS), else a running
// promotion (no discount, no points), the department price, the medicine's LSJ; ZK the document
// discount on a discountable line, else 100 (then the list price is the department's retail
// price), into the sales price basis (GG_XTBL SJ_GZFS, "DJ" when empty). Then the packages. Only
// these lines take the uplift afterwards (RaiseLinesByRatio, not with 0): lines kept from before
// were priced with it already. 'row' as above. The guard is off meanwhile and on afterwards; the
// totals are the caller's. The lines written, in order.
struct PrescriptionFillContext {
    QString stockDept;
    QString deptWarehouse, deptWarehouseName;  // the stock department's single warehouse (may be empty)
    double doses = 1;
    double documentDiscount = 100;  // the header's ZDZK
    QString priceColumn = QStringLiteral("LSJ");
    QDate date;                     // the day a promotion must run on
    bool lastPrice = false;         // the box "use this customer's last price"
    QString customer;
    double uplift = 0;              // the prescription's BL in percent
    QWidget* owner = nullptr;
};
QList<int> FillFromPrescription(TFormDM& dm, GoodsDocument& doc, const QList<PrescriptionLine>& items, int& row,
                                const PrescriptionFillContext& context);

}  // namespace sales
