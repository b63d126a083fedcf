// The price correction's line rule and totals, without a window. A line names one stock batch,
// its quantity SL, its old cost YJ and its new price XJ; its difference DJ and amount JE follow:
//   DJ = YJ − XJ (positive when the price falls), exact at the cents;
//   JE = SL × DJ, rounded by the one rule of stored amounts (out of range: 0, after its message).
// A typed DJ recomputes JE only; a typed JE stands until SL, YJ, XJ or DJ changes again. The
// header keeps ZSL and ZJE, the lines' exact sums, and while unapproved the amounts to settle
// (YJS = ZJE, WJS = YJS − XJS, EJS = XJS). Nothing follows while the document's recalculation
// guard is off (a routine writing several fields of a line): it recomputes once it is done.
#pragma once

#include "GoodsDocument.h"
#include "PurchaseReturnLines.h"

#include <optional>

class QWidget;

namespace purchasing {

// The rule after a change of the line's field (upper case): YJ or XJ sets DJ and JE, SL or DJ
// sets JE, JE stands; then the totals. Other fields change nothing here.
void PriceCorrectionLineChanged(GoodsDocument& document, int row, const QString& field, QWidget* owner);

// ZSL and ZJE from the lines (each written only when it changes), then the amounts to settle
// unless the document is approved.
void CalcPriceCorrectionTotals(GoodsDocument& document, QWidget* owner);

// Both as the kind's line calculation and totals.
void UsePriceCorrectionLines(DocKind& kind);

// The batches of a line come from the stock rows as the purchase return takes them (its batch
// choice, typed batch and split, PurchaseReturnLines.h); what a correction line takes of a row is
// its own: the batch's cost as both its old cost and its new price, so DJ and JE start at 0 until
// a new price is typed. Each routine writes with the guard off, then recomputes the lines it wrote
// by the rule above; the totals are the caller's.

// A line whose medicine columns were just written: the batch's SCPH, RKPH, SCRQ, YXQZ, YJ = XJ =
// its CBJJ, SL = its KYSL and its warehouse; without a row all of these empty and 0. A line whose
// row gave no warehouse takes the department's, else the storage condition's, else the last one.
void FillPriceCorrectionLine(const OutgoingLines& ctx, GoodsDocument& doc, int row, const QString& storageCondition,
                             const std::optional<OutgoingBatch>& batch);

// A batch chosen in the picker or typed onto the line: SCPH, RKPH, the dates, YJ = XJ = 'cost',
// SL = 'quantity' and the warehouse of the row; withRow false (a typed batch no stock row has):
// the typed SCPH stays, the rest empty and 0.
void PutPriceCorrectionBatch(const OutgoingLines& ctx, GoodsDocument& doc, int row, const OutgoingBatch& batch,
                             bool withRow, double cost, double quantity);

// A typed quantity spread over the candidates (OpenOutgoingBatches' rows) as the return spreads
// it: each share takes its row's batch, dates, warehouse and cost CBJJ as YJ and keeps the line's
// new price XJ; the rest the stock does not cover goes on one more line at the medicine's JJ, in
// the department's (or the storage condition's, else the last) warehouse, its batch cleared
// unless negative stock is allowed. Returns the lines written, the typed one first; nothing for
// a quantity of 0 or below.
QList<int> SplitPriceCorrectionQuantity(const OutgoingLines& ctx, GoodsDocument& doc, int row, double quantity,
                                        const QList<OutgoingBatch>& candidates, const OutgoingMedicine& medicine);

}  // namespace purchasing
