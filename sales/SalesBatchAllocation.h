// The stock batches behind a delivery note's or return's line, without a window: the free stock
// rows of a medicine in the order a sale takes them, a typed batch looked up in the stock (with
// the note's refusals), and the note's spread of a typed quantity over the free batches, one
// line per batch.
#pragma once

#include "SalesLinePrice.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class GoodsDocument;
class QWidget;
class RowSet;
class TFormDM;

namespace db {
class Connection;
}

namespace sales {

// The free stock rows (KC_KCDTB, KYSL above 0, no reserved quantity) of the medicine in the
// department, within the batch and receipt batch when given, in the order a sale takes them:
// rows without an expiry date first (where the batch pickers put them, on both kinds), then by
// expiry, batch (by its bytes), the larger owned quantity.
void OpenFreeStockRows(db::Connection& c, RowSet& rows, const QString& dept, const QString& drug,
                       const QString& batch = {}, const QString& receiptBatch = {});

// A stock row as the allocation takes it.
struct StockBatch {
    QString SCPH, RKPH, CKBM, CKMC, HWBH;
    QVariant SCRQ, YXQZ;
    double KYSL = 0;
    double CBJJ = 0;
};
QList<StockBatch> StockBatches(const RowSet& rows);

// A batch typed into a line, looked up among the department's stock rows of the medicine.
struct TypedBatch {
    QString code;       // the batch the text names (a scanned link's last part)
    bool found = false; // a stock row has that batch
    // The note's refusal ("该批次的药品已禁售！", "该批次的药品已过期！"); empty: taken.
    QString refusal;
    StockBatch row;     // the first such row
};
// The note refuses a stop-sale row (ZT 1) and an expired one (its YXQX above 0 and YXQZ before
// today); the return takes any.
TypedBatch LookUpTypedBatch(db::Connection& c, const QString& kind, const QString& dept, const QString& drug,
                            const QString& typed, const QDate& today);

struct SalesAllocationContext {
    QString stockDept;
    // The stock department's single warehouse (may be empty).
    QString deptWarehouse, deptWarehouseName;
    double doses = 1;
    QWidget* owner = nullptr;  // for the calculators' overflow messages
    // The window's totals, once at the end; empty: GoodsDocument::Totals.
    std::function<void()> totals;
};

// Spreads the typed quantity of the note's line 'row' over the candidate stock rows, in their
// order: the line's own batch alone when its first row covers the quantity, else every candidate
// in turn. The line typed into takes the first share; each further share is a new line right
// after the previous one, a copy of the line as it was typed into (all but ID and XH) without
// its trace-code link (UID). A share gets its row's batch, dates, warehouse, location (the
// warehouse's location when the row has none) and cost. What no candidate covers goes on one
// more line at cost 0 (JJ with negative stock allowed): the department's warehouse, else the one
// of the medicine's storage condition, and without negative stock no batch at all, so the save
// refuses it. Each line is recomputed from XS (CalcSaleLine, then the packages); the totals run
// once. Returns the lines written, the typed one first. The guard is on afterwards.
QList<int> AllocateSaleQuantity(TFormDM& dm, GoodsDocument& doc, int row, double quantity,
                                const QList<StockBatch>& candidates, const SalesMedicine& medicine,
                                const SalesAllocationContext& context);
// The same spread without the totals (a fill runs them once at its end).
QList<int> SpreadSaleQuantity(TFormDM& dm, GoodsDocument& doc, int row, double quantity,
                              const QList<StockBatch>& candidates, const SalesMedicine& medicine,
                              const SalesAllocationContext& context);

// One share onto the line: the batch row's batch, dates, warehouse, location and cost, or with no
// row (null) the rest line's warehouse and cost as told above; then XS := quantity, the line
// recomputed from XS at the context's doses (CalcSaleLine) and its packages. The guard is left as
// it was. Returns the line's XS.
double WriteSaleShare(TFormDM& dm, GoodsDocument& doc, int line, const StockBatch* batch, double quantity,
                      const SalesMedicine& medicine, const SalesAllocationContext& context);

}  // namespace sales
