// The cost-difference adjustment (库存成本差额调整单, TZD) without its window: the document kind on
// the money-document frame, the generation of its lines and the posting of their values.
//
// Promises: a document's lines are only ever the generation's: one per stock row of the stock
// department and warehouse that holds a value at no quantity, as it was when generated. The
// approval is one transaction that the claim opens (SH from F to T; back only while PZH is empty,
// as stored), and it posts the lines as stored: each takes its JE out of its stock row (the row
// made with its key when gone), the rows held through the stock posting's locker in its key order
// first, quantities never touched, the average cost recomputed while the row holds a quantity.
// Unapproval puts back exactly what the approval took.
#pragma once

#include "DocumentKinds.h"
#include "StockPosting.h"

#include <QString>

class GoodsDocument;
class QWidget;
struct DocKind;

namespace inventory {

const DocumentKindDecl& CostAdjustmentKind();

// Posts (approve) or reverses the stored adjustment inside the caller's transaction, after its
// claim. Throws PostingError or db::DbError.
void PostCostAdjustment(db::Connection& connection, const documents::PostingSettings& settings, const QString& id,
                        bool approve);

// The kind's save rules and posting: 仓库 and 库管员 after the department, no line walk (the lines
// are written as generated), a save without lines refused.
void UseCostAdjustmentRules(DocKind& kind, documents::PostingSettings settings);

// Replaces the open, unapproved document's lines by the stock rows of 'stockDept' and 'warehouse'
// with KCSL 0 and KCJE not 0, ordered by category, medicine and production batch, numbered from 1
// (XH by NewIntegerKey); ZY from the first line, ZJE the rounded total. An empty warehouse leaves
// the document without lines. False when nothing was done (no document, approved).
bool GenerateCostAdjustmentLines(GoodsDocument& doc, const QString& stockDept, const QString& warehouse,
                                 QWidget* owner = nullptr);

}  // namespace inventory
