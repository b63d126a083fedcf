// The lines of a purchase document that takes goods out of stock (the purchase return; the price
// correction chooses its batches the same way), without a window: which stock row a line leaves
// (earliest expiry first), a batch chosen in the picker or typed, the split of a typed quantity
// over the batches in stock, the trace-code duplicate test, the line check and the repricing for a
// supplier. The window gathers what the user did, calls these and refreshes its controls after.
//
// Promises: every value is bound; stock is read without locks (the approval reads it again under
// lock and refuses negative stock); a line is written with the recalculation guard off and
// recomputed once; a line split over batches never carries another line's trace codes (UID).
#pragma once

#include "GoodsDocument.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;
class RowSet;
class TFormDM;
struct BatchChoice;

namespace db {
class Connection;
}

namespace purchasing {

struct SupplierPrices;

// A stock row (KC_KCDTB) as an outgoing line takes it.
struct OutgoingBatch {
    QString SCPH, RKPH, CKBM, CKMC, HWBH;
    QVariant SCRQ, YXQZ;
    double KYSL = 0;
    double KCSL = 0;
    double CBJJ = 0;
};

// The stock department and the settings the line routines read.
struct OutgoingLines {
    explicit OutgoingLines(TFormDM& d) : dm(d) {}
    TFormDM& dm;
    QString stockDept;
    // The stock department's single warehouse (empty when it has none or several).
    QString deptWarehouse, deptWarehouseName;
    // The warehouse last written to a line: a line whose medicine finds no other takes it.
    QString lastWarehouse, lastWarehouseName;
    bool negativeStock = false;  // ALLOW_FKC
    QString priceBasis;          // JJ_GZFS: the line field a purchase price goes into ("DJ" when empty)
    QWidget* owner = nullptr;    // of the calculators' overflow messages
};

// The warehouse of a line whose batch names none: the department's single one, else the one of
// the medicine's storage condition, else the last one written to a line.
void OutgoingWarehouse(const OutgoingLines& ctx, const QString& storageCondition, QString& code, QString& name);

// The medicine columns a split's shortfall line reads (BM_YP).
struct OutgoingMedicine {
    double JJ = 0;
    QString CCTJ, HWBH;
};
OutgoingMedicine ReadOutgoingMedicine(db::Connection& c, const QString& drug);

// The department's rows of the medicine with available stock (KYSL above 0), within the batch when
// given, in the order an outgoing line takes them: rows without an expiry date first (on both
// kinds), then by expiry, by batch (its bytes), the larger stock quantity KCSL first.
void OpenOutgoingBatches(db::Connection& c, RowSet& rows, const QString& dept, const QString& drug,
                         const QString& batch = {});
OutgoingBatch OutgoingBatchOf(const RowSet& rows, int row);
QList<OutgoingBatch> OutgoingBatches(const RowSet& rows);
// The batch picker's choice as a stock row.
OutgoingBatch OutgoingBatchOf(const BatchChoice& choice);

// The batch an entered medicine takes: the first of the rows, or with 'choose' (PH_Auto) and two
// or more rows the one chosen in 'chooser' (given the rows, it returns the index, -1 when
// cancelled). Nothing: cancelled, and the line is to stay as it was. An empty batch (SCPH and
// warehouse empty, cost 0): the medicine has no row.
struct BatchPick {
    bool cancelled = false;
    std::optional<OutgoingBatch> batch;
};
BatchPick ChooseOutgoingBatch(RowSet& rows, bool choose, const std::function<int(RowSet& rows)>& chooser);

// How a filled line is priced (the window's state).
struct OutgoingPricing {
    bool lastSupplierPrice = false;  // CheckBox_Price: the supplier's last stock-in price first
    double wholeDiscount = 100;      // ZDZK
    // The supplier's last stock-in prices of the line's medicine copied into the line, and the
    // price of the pricing basis (0: none, the line unchanged).
    std::function<double(int row)> lastPrice;
};

// Fills a line whose medicine columns were just written (the guard off): the batch's SCPH, RKPH,
// SCRQ, YXQZ, warehouse and location; without a batch warehouse the department's, else the one of
// the medicine's storage condition, else the last one; the location from the medicine's when
// the row has none; SL and SS 1; then the price: the supplier's last (recomputed from SL), else
// GZJ, else JJ at the whole discount into the pricing basis, else the batch's cost CBJJ into DJ.
// The guard is on afterwards and the line recomputed; the totals are the caller's.
void FillOutgoingLine(const OutgoingLines& ctx, GoodsDocument& doc, int row, const RowSet& drug, int drugRow,
                      const std::optional<OutgoingBatch>& batch, const OutgoingPricing& pricing);

// A batch chosen in the picker or typed, onto the line: SCPH, RKPH, SCRQ, YXQZ, the warehouse and
// the location (the warehouse's location when the row has none); then DJ := cost, recomputed.
// withRow false (a typed batch no stock row has): only SCPH, the dates and RKPH emptied.
void PutChosenBatch(const OutgoingLines& ctx, GoodsDocument& doc, int row, const OutgoingBatch& batch, bool withRow,
                    double cost);

// A batch typed into a line: the batch number the text names (a scanned link's last part) and the
// department's first stock row of the medicine with that batch, whatever its stock.
struct TypedOutgoingBatch {
    QString code;
    std::optional<OutgoingBatch> row;
};
TypedOutgoingBatch LookUpTypedBatch(db::Connection& c, const QString& dept, const QString& drug, const QString& typed);

// Spreads the typed quantity of the line over the candidates (OpenOutgoingBatches' rows): the
// line's own batch alone when its first row covers the whole quantity, else every candidate from
// the earliest. The line typed into takes the first share, each further share a new line, a copy
// of the line without its trace codes (UID empty); each share takes its row's batch, dates,
// warehouse, location and cost CBJJ. What the stock does not cover goes on one more line at the
// medicine's JJ in the department's (or the storage condition's) warehouse, without a batch unless
// negative stock is allowed, so that the save refuses it. Every line is repriced from the cost
// (CalcPurchaseLine "JJ" at its ZK and RT) and its packages follow SL. The guard is on afterwards;
// the totals are the caller's. Returns the lines written, the typed one first; nothing for a
// quantity of 0 or below.
QList<int> SplitOutgoingQuantity(const OutgoingLines& ctx, GoodsDocument& doc, int row, double quantity,
                                 const QList<OutgoingBatch>& candidates, const OutgoingMedicine& medicine);

// Whether the document's trace codes already hold the code (without regard to case).
bool HoldsTraceCode(const RowSet& codes, const QString& code);

// What a return line still lacks, the later finding winning: "仓库" (CB not "N" without CKBM),
// "数量" (CB not "N" with SL 0), "生产批号" (CB "A" without SCPH), "追溯码" (JG "T" without UID
// when traceCodesRequired), "有效期至" (YXQX above 0 without YXQZ); with reviewFields "复核结论",
// "质量状况", "包装情况" (FHJL, ZLZK, BZQK empty). Empty when complete; an expired batch passes.
QString MissingReturnLineItem(const RowSet& lines, int row, bool traceCodesRequired, bool reviewFields);

// The return's save checks on its kind: the due date SKQZ := RQ + SKQX days before the checks,
// the settlement method required (after the frame's supplier, department and handler), the line
// check above (the review fields only when an approval saves in review mode) and the summary ZY
// from the first line.
struct ReturnChecks {
    bool traceCodesRequired = false;  // JG_NEED
    std::function<bool()> reviewMode;
};
void UsePurchaseReturnChecks(DocKind& kind, ReturnChecks checks);

// Every line with a medicine repriced for the header's supplier with the guard off: its last
// stock-in price, else the medicine's JJ, into the pricing basis at the whole discount, and
// recomputed from it (CalcPurchaseLine "JJ"). The guard is on afterwards; the totals are the caller's.
void RepriceOutgoingLines(GoodsDocument& doc, double wholeDiscount, const QString& priceBasis,
                          const SupplierPrices& prices, QWidget* owner);

// The review columns of a line judged fit: BZQK, ZLZK and FHJL "合格", FHRQ the day (a new line
// without GspCheck, and every line at 全部合格).
void PassReturnLineReview(RowSet& lines, int row, const QDate& day);

// An approved stock-in copied into the return: its lines (with the medicine's storage condition
// and default location) in NB order, the empty line 'row' first, else lines appended ('row' in and
// out: the line to fill next). Each keeps the stock-in's batch and receipt batch (RKPH), so the
// approval takes the goods out of the rows the stock-in made, and its quantities and amounts as
// they stand (the approval's negative check is the limit). Its own line key stays (two copies, or
// a copy after typed lines, never repeat an XH). The warehouse: the department's single one,
// else the stock-in's when the stock-in's stock department is the return's, else the default of
// the medicine's storage condition; then the location of that warehouse and batch. The guard is
// off while copying; the totals are the caller's. The number of lines copied (0: no such
// stock-in or no lines).
int CopyStockInIntoReturn(const OutgoingLines& ctx, GoodsDocument& doc, const QString& stockInId, int& row);

}  // namespace purchasing
