// Filling the open transfer's lines in bulk: the out-warehouse's whole available stock, an
// approved stock-in batch for batch, the medicines and quantities of an approved transfer or
// replenishment request spread over the free stock, or the rows a sheet import appended. Nothing
// is saved and no source document is written; the window asks its questions and pickers first.
//
// While a fill works the document's line calculation is off; it is back on when the fill object
// goes, also after a database error (the lines added so far stay, unsaved). Finish recomputes every
// line's transfer cost and difference and the totals once.
#pragma once

#include "lists/RefDocumentQuery.h"

#include <QString>

class GoodsDocument;
class QWidget;
class RowSet;
class TFormDM;

namespace inventory {

struct TransferFillContext {
    QString outStockDept;  // the department holding the out-department's stock
    QString outWarehouse;  // DCCKBM
    QString outDept;       // DCBMBM: the department of the trace codes leaving
    QString priceField;    // the applied price's field (CBJJ: the cost price)
    bool allowNegative = false;  // ALLOW_FKC: a cost of 0 becomes the purchase price JJ
    int qtyDecimals = 2;
};

class TransferFill {
public:
    // currentLine: the line under the window's cursor; an empty one is filled first.
    TransferFill(TFormDM& dm, GoodsDocument& doc, TransferFillContext context, int currentLine);
    ~TransferFill();
    TransferFill(const TransferFill&) = delete;
    TransferFill& operator=(const TransferFill&) = delete;

    // Each returns the number of lines it wrote; db::DbError passes through.
    // Every out-warehouse row with available stock, of the category and those below it ("%": all).
    int AllStock(const QString& category);
    // The lines of an approved stock-in, each with its trace codes as outgoing (DCD) codes.
    int StockIn(const QString& id, RowSet& traceCodes);
    // Medicine and quantity of each line of a transfer (DBD) or replenishment request (BHD), over
    // the out-warehouse's available rows earliest expiry first; what they do not cover, without batch.
    int Request(RefSource source, const QString& id);
    // The lines from 'first' on, as a sheet import appended them: medicine columns from the
    // catalogue (by code, else barcode), quantities and packages, cost and price.
    int CompleteImported(int first);
    // The line calculation back on, every line's DBCB and DBCE, the totals.
    void Finish(QWidget* owner);

private:
    int takeLine();
    void costAndPrice(int row, double cost, double purchasePrice, double ownPrice, double retail);
    void splitPackages(int row);
    void amount(int row);

    TFormDM& dm_;
    GoodsDocument& doc_;
    TransferFillContext context_;
    int cursor_;
    bool guard_;
};

}  // namespace inventory
