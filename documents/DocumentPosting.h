// The document posting skeleton: the one order in which every goods document's posting runs
// inside its approval's transaction, after the claim (SH from F to T, or back). A kind declares what
// differs (PostingDeclaration: tables and columns read, stock kind, how a stored line becomes a
// StockLine, the department, the medicines and rows it locks, its per-line and final steps, the
// partner balance) and PostDocument runs it:
//  1. the header as stored, by ID (none: PostingError "单据已被其他用户修改或删除。"), and its lines
//     by NB — never a window's copy;
//  2. one StockLine per stored line on the stock department, with the kind's descriptive columns;
//  3. the locks, in the order every writer takes them: the stock rows in key order (LockStockRows,
//     made when missing, read once for the lines), the medicines (LockMedicines, with the columns
//     the steps read; with them those whose has-stock mark the lines may change,
//     StockMarkMayChange), the kind's own rows (lockRows: an order's lines …); the partner's row last,
//     read for update by the balance step (6);
//  4. the lines from the last to the first: beforeLine; then, unless of cost method "N",
//     PostStockLine with the kind's policy, the receipt batch it derived kept on the stored line
//     (KeepReceiptBatch), the value it took when it emptied its row (lineCostColumns), afterLine;
//     with writesLinesTogether, the writes the lines left go now, and the header's cost totals;
//  5. the trace codes' approval state;
//  6. the partner's balance by the stored amount (PostPartnerBalance; approval adds), and the
//     kind's own changes of that row with it (partnerChange: one read, one write);
//  7. the kind's final steps.
// Unapproval runs the same order in the other direction and reverses exactly what the approval
// moved: every figure comes from the stored rows, the derived receipt batch too.
//
// A new kind's posting is a declaration (its tables, columns and StockKind), its own locks in
// lockRows, what a line does besides its stock row in beforeLine/afterLine and what follows in
// finish; its DocKind::posting calls PostDocument.
//
// Promises: every step runs inside the caller's open transaction (std::logic_error when none is
// open); a refusal throws (PostingError, db::DbError) and the caller's guard rolls back all of it.
// No message box and no outside call in any step, the hooks included. Work that must follow the
// posting (a window's display, uploads, an online store) is no step of it: it runs only after the
// outermost transaction has committed — the goods document calls DocKind::afterCommit after its
// commit; a posting run outside a goods document registers that work on its guard with
// db::Transaction::onCommit, which runs it after the outermost commit and never after a rollback.
#pragma once

#include "StockPosting.h"
#include "StoredRows.h"

#include "db/Db.h"
#include "db/SqlText.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <functional>

class PartnerRow;

namespace documents {

// What the steps of one posting see: the document as stored, its stock lines and the posting's
// stock context.
struct PostingRun {
    db::Connection& connection;
    QString id;
    bool approve;
    QVariantMap header;           // the stored header, by upper-case column name
    StoredRows lines;             // the stored lines, by NB
    QString department;           // the stock department
    QList<StockLine> stockLines;  // one per stored line, at the same index
    StockPostingContext stock;
    const StockPolicy& policy;
    StockDocument document;
    // The locked medicines' rows (PostingDeclaration::medicineColumns), by code; none on SQLite.
    // A step that writes one of those columns keeps the row current for the next line.
    QHash<QString, QVariantList> medicines;

    QVariant line(int row, const QString& column) const { return lines.value(row, column); }
};

// The partner's balance a posting moves: by the header's amount, added by an approval.
struct PartnerBalanceStep {
    QString partnerColumn;  // the header column naming the partner ("DWBM"); empty: no balance moves
    QString partnerLabel;   // the refusal of a partner without a row names it ("供货商")
    QString balanceColumn;  // of BM_WLDW ("YINFYE"); empty: partnerChange moves the amount its own way
    QString amountColumn;   // the header column of the amount ("WJS")
};

// How one kind of document posts.
struct PostingDeclaration {
    QString kind;                   // its kind code: the trace codes' and the receipt batches' ("RKD")
    db::Name headerTable;           // read by ID
    QList<db::Name> headerColumns;  // what the steps read of the header
    db::Name linesTable;            // read by ID in NB order; the derived receipt batch is written back there;
                                    // empty: a document of its header alone, no lines read
    // What the steps read of a line: NB, YPBM, CKBM, CKMC, SCPH, RKPH, CB, SL, the policy's value
    // field (JE, XSCB …) and the descriptive columns.
    QList<db::Name> lineColumns;
    StockKind stockKind{};
    // A kind whose stored header picks its policy (the other documents' type LX): asked with the
    // stored header, read after the claim, never a window's; unset: stockKind.
    std::function<StockKind(const QVariantMap& header)> stockKindOf;

    // The stock department: the hook's answer, or when it has none (or gives an empty one) the
    // header's column.
    std::function<QString()> department;
    db::Name departmentColumn = "BMBM";
    // The header's department is resolved to the one that holds its stock (StockDepartmentOf: a
    // clinic section posts into its parent); a department without a row refuses the posting.
    bool stockDepartmentOfHeader = false;
    // The lines keep no warehouse of their own: the header's CKBM and CKMC hold every line's (an
    // inventory document of one warehouse).
    bool headerWarehouse = false;

    // The descriptive columns of KC_KCDTB a line writes, in this order: on approval only (an
    // unapproval leaves them as they are), each row column from a header column; then, on both,
    // the line's columns of the same name.
    QList<QPair<db::Name, db::Name>> approvalHeaderColumns;
    QList<db::Name> lineRowColumns;
    // The rest of a stock line the kind fills itself (the opening stock's lent-out and borrowed-in).
    std::function<void(const PostingRun&, int row, StockLine&)> stockLine;

    // The medicines whose BM_YP rows a step writes: a line's medicine is locked when this says so.
    std::function<bool(const PostingRun&, int row)> locksMedicine;
    // What the steps read of a locked medicine: read with its lock into PostingRun::medicines.
    QList<db::Name> medicineColumns;
    // The kind's own rows, read for update after the stock rows and the medicines.
    std::function<void(PostingRun&)> lockRows;
    // For each line, last to first: before its stock row (also for "N" lines), and after it.
    std::function<void(PostingRun&, int row)> beforeLine;
    std::function<void(PostingRun&, int row, const StockPostResult&)> afterLine;

    // On PostgreSQL the lines' writes (stock rows, the derived receipt batches, and what the
    // kind's steps leave in PostingRun::stock.writes) wait until the last line and go together, a
    // statement per table (RowWrites.h). Only for a kind whose steps read none of those rows from
    // the tables meanwhile.
    bool writesLinesTogether = false;
    // An approved line that emptied its row took the row's remaining value (StockPostResult::value):
    // the stored line's value field takes it, and these columns move by the difference times
    // their sign (a margin by -1), the line's and the header's totals of them alike, so the books
    // keep what the stock lost. Each must be read (lineColumns, headerColumns).
    QList<QPair<db::Name, int>> lineCostColumns;
    QList<QPair<db::Name, int>> headerCostColumns;
    bool traceCodes = true;  // the trace codes of the kind and number follow the approval
    // False for a value-only kind whose lines keep no cost method CB (and, moving no quantity, no
    // SL): every line then posts.
    bool linesHaveCostMethod = true;
    PartnerBalanceStep partner;
    // The kind's own changes of the partner's row after its balance (a member's consumption): the
    // row is then read whole once (PartnerRow::Load) and written once, with the balance. Nothing
    // when the partner has no row and no balance moves; with a balance to move, the refusal.
    std::function<void(PostingRun&, PartnerRow&)> partnerChange;
    // After the partner's balance, still inside the transaction.
    std::function<void(PostingRun&)> finish;
};

// The stock department of a department code: a clinic section's parent (LX "科室"), else itself;
// empty for an unknown code.
QString StockDepartmentOf(db::Connection& connection, const QString& dept);

// For a posting of its own (a transfer, a split …) whose line took its row's remaining value: the
// stored row of 'table' where the key columns hold, each of 'columns' moved by 'difference' times
// its sign, in cents (read and written here: no amount is computed in SQL). Nothing when the
// difference is 0.
void MoveStoredAmounts(db::Connection& connection, const db::Name& table,
                       const QList<QPair<db::Name, QVariant>>& key, const QList<QPair<db::Name, int>>& columns,
                       double difference);

// Posts (approve) or reverses the stored document 'id' inside the caller's transaction, after its
// claim, in the order above. Throws PostingError (a gone document, negative stock, a partner
// without a row …) or db::DbError; std::logic_error when no transaction is open.
void PostDocument(db::Connection& connection, const PostingDeclaration& declaration, const PostingSettings& settings,
                  const QString& id, bool approve);

}  // namespace documents
