// The inventory documents without their windows: the declarations of the loss (报损单, BSD) and
// the overflow (报溢单, BYD), the save rules every inventory document shares (warehouse and
// keeper required, the line check, the summary, the regional upload before a silent save) and the
// stock posting of an approval.
//
// Promises: the approval is one transaction that the claim opens (SH from F to T, back with PZH
// empty to unapprove) and that posts the header and lines as stored, never a window's copy, so
// two workstations approving one document post it once. The stock department is the stored
// department's (a clinic section posts into its parent), the warehouse the header's. A receipt
// batch the overflow derives is written back to its line, so unapproval reaches the same row
// whatever the other workstation's RKPH_Auto. An average cost out of range and negative stock
// (without ALLOW_FKC) fail the posting. The upload runs before the save's transaction, never
// inside one, and never for the Save button.
#pragma once

#include "DocumentKinds.h"
#include "DocumentPosting.h"
#include "StockPosting.h"

#include "db/SqlText.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <functional>

class InsuranceModule;
class QWidget;
class RowSet;
struct SystemSettings;

namespace inventory {

// The regional platform that takes the loss and overflow uploads.
inline const QString kRegionalVendor = QStringLiteral("易联众");

const DocumentKindDecl& LossKind();
const DocumentKindDecl& OverflowKind();
QList<const DocumentKindDecl*> InventoryKinds();

// How an inventory kind posts: its tables, its stock policy and what a line writes onto its row
// besides the figures (in both directions).
struct InventoryPostingDecl {
    QString kind;
    db::Name headerTable;
    db::Name linesTable;
    documents::StockKind stockKind{};
    // Row columns from header columns ("RKRQ" from "RQ"), then row columns from the line's own.
    QList<QPair<db::Name, db::Name>> headerRowColumns;
    QList<db::Name> lineRowColumns;
    // The start of the upload's refusal ("同步报损单失败,原因：").
    QString uploadFailure;
    // Header columns the posting reads besides ID, BMBM, CKBM, CKMC and those above (the type LX).
    QList<db::Name> headerColumns = {};
    // The policy by the stored header (the other documents' type); unset: stockKind.
    std::function<documents::StockKind(const QVariantMap& header)> stockKindOf = {};
    // Row columns from header columns written by an approval only (an unapproval leaves them).
    QList<QPair<db::Name, db::Name>> approvalHeaderRowColumns = {};
};
const InventoryPostingDecl& LossPosting();
const InventoryPostingDecl& OverflowPosting();

// Posts (approve) or reverses the stored document inside the caller's transaction, after its
// claim: the stored lines last to first onto the rows of the stock department and the header's
// warehouse. Throws PostingError (negative stock, an average cost out of range) or db::DbError.
void PostInventoryDocument(db::Connection& connection, const InventoryPostingDecl& declaration,
                           const documents::PostingSettings& settings, const QString& id, bool approve);

// What a kept line still lacks at save, by three tests in this order, a later failing one naming
// the item: "数量" (SL 0), "生产批号" (CB "A" without SCPH), "有效期至" (YXQX above 0 without
// YXQZ). Empty when complete.
QString MissingInventoryLineItem(const RowSet& lines, int row);

// The stock department of a department code (the documents' own).
using documents::StockDepartmentOf;

// The upload of a silent save: the module's call for the kind (SyncLoss, SyncOverflow).
using InventoryUpload = std::function<bool(InsuranceModule&, QWidget*, const RowSet& header, const RowSet& lines)>;

struct InventoryRules : documents::PostingSettings {
    std::function<InsuranceModule*()> insurance;  // the started module; null: none
};
InventoryRules MakeInventoryRules(const SystemSettings& settings);

// Fills the kind's hooks: the header check (仓库, 库管员 after the department), the line check
// and the summary of a save, the upload before a silent save under 易联众 (false stops the save
// and what asked for it), and the posting.
void UseInventoryRules(DocKind& kind, const InventoryPostingDecl& posting, InventoryRules rules, InventoryUpload upload);

}  // namespace inventory
