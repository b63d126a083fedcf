// The stock posting step: the one way a posting document moves the stock rows of KC_KCDTB (one
// row per department, warehouse, medicine, production batch and receipt batch). Every posting
// document calls PostStockLine for each of its lines, inside its own posting transaction, with the
// policy of its kind (which columns move, by what, how the receipt batch is found, whether the row
// is locked, the average cost kept and the negative and stop-sale checks made).
//
// Promises: nothing runs outside the caller's open transaction; the row a line changes is read
// for update (FOR UPDATE on PostgreSQL; on SQLite the write transaction itself, BEGIN IMMEDIATE,
// keeps every other writer out) and written at once (or, with the context's RowWrites, after the
// last line, the row kept current in memory meanwhile), so a later line reaching the same row sees
// this one's change, and of two postings taking the last unit one waits and then finds it gone. A
// missing row is made by an insert that gives way to one made at the same moment, so two
// postings creating the same batch both succeed. A refusal (negative stock, a stopped batch, an
// average cost out of range) throws PostingError with the text the caller shows after its
// rollback; no message box is ever asked for. A line of cost method "N" touches nothing.
#pragma once

#include "db/Db.h"
#include "db/SqlText.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QHash>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

struct SystemSettings;

namespace documents {

// The quantity columns a posting may move.
enum class StockColumn { KCSL, KYSL, YDSL, JCSL, JRSL };
// What moves a column: the line's quantity, or the opening stock's own lent-out and borrowed-in
// quantities.
enum class StockAmount { Quantity, LentOut, BorrowedIn };

struct StockMove {
    StockColumn column;
    StockAmount amount = StockAmount::Quantity;
    int sign = 1;  // +1 with the posting's direction, -1 against it
};

// Where the receipt batch (RKPH) of the lookup comes from.
enum class ReceiptBatchSource {
    Rule,  // the line's own, else kind + number for "A" lines under RKPH_Auto (DefaultInboundBatchNo)
    Line,  // the line's own, unchanged
    None,  // always empty (reservation rows)
};

// The middle parts of the negative-stock text (operation name + part + quantity + ")将为负数！").
inline const QString kAvailableOfLine = QStringLiteral("后，当前行药品的可用库存数量(");
inline const QString kAvailableOfSplit = QStringLiteral("后，拆零药品的可用库存数量(");
inline const QString kAvailableOfAssembled = QStringLiteral("后，组装药品的可用库存数量(");
inline const QString kAvailableOfSending = QStringLiteral("后，调出仓库当前行药品的可用库存数量(");
inline const QString kAvailableOfReceiving = QStringLiteral("后，调入仓库当前行药品的可用库存数量(");
inline const QString kAvailableAtTill = QStringLiteral("落单后，当前行药品的可用库存数量(");
inline const QString kStoppedFromSale = QStringLiteral("当前行的药品已经停售！");

// How one kind of document (or one side of it) moves a stock row.
struct StockPolicy {
    bool inbound = true;          // approval adds (inbound) or subtracts (outbound); unapproval the reverse
    QList<StockMove> moves;       // the quantity columns moved
    bool movesValue = true;       // KCJE moves by the line's value
    QString valueField;           // the line field the value is read from ("JE", "XSCB", "DBCB"); empty: none
    ReceiptBatchSource receiptBatch = ReceiptBatchSource::Rule;
    bool lock = true;             // read for update (PostgreSQL)
    bool recomputeCost = true;    // CBJJ = KCJE / KCSL while KCSL stays above 0
    bool negativeCheck = true;    // refused when KYSL ends below 0 (unless ALLOW_FKC)
    QString negativeText = kAvailableOfLine;
    bool operationInText = true;  // the negative text starts with the operation name
    bool stopSaleCheck = false;   // a stopped row (ZT 1) refuses a line that takes stock out of it
    // The line's value is a cost priced at the row's average: an approval that takes the row's last
    // quantity takes its remaining value instead, so an emptied row holds no value.
    bool takesRemainder = false;
};

// The posting documents of the system, and the sides of those that move two kinds of row.
enum class StockKind {
    StockIn,            // RKD
    PurchaseReturn,     // THD
    PriceCorrection,    // CJD
    OpeningStock,       // QCKCD
    SalesDelivery,      // XSD
    SalesReturn,        // XTD
    TillSale,
    TillReturn,
    SalesOrder,         // XDD, the reservation row
    Loss,               // BSD
    Overflow,           // BYD
    SplitSource,        // CLD, the medicine split
    SplitProduct,       // CLD, its pieces
    AssemblySource,     // ASS, the parts
    AssemblyProduct,    // ASS, the medicine assembled
    TransferOut,        // DBD, the sending row
    TransferIn,         // DBD and its acceptance, the receiving row
    StockTaking,        // PDD
    CostAdjustment,     // TZD
    OtherInboundBorrowing,  // ORD type 0: borrowed in
    OtherInboundReturn,     // ORD: goods lent out come back
    OtherOutboundLending,   // OCD type 0: lent out
    OtherOutboundReturn,    // OCD: goods borrowed in go back
};
const StockPolicy& PolicyFor(StockKind kind);

// The stock rows LockStockRows read for update, as PostStockLine keeps them current.
struct LockedStockRows;
class RowWrites;
struct StockLine;

// What the posting takes of the login.
struct StockPostingContext {
    db::Connection& connection;
    int priceDecimals = 0;                 // decimals of CBJJ
    bool allowNegative = false;            // ALLOW_FKC
    bool automaticReceiptBatches = false;  // [Public] RKPH_Auto
    // Filled by LockStockRows and shared by the context's copies: a line then reads its row no
    // more. It holds only inside the transaction that read it, so a posting takes a fresh context.
    std::shared_ptr<LockedStockRows> lockedRows = {};
    // When given, a line whose row LockStockRows read leaves its write there (RowWrites.h), to go
    // with the other lines' writes once the caller has walked them all.
    RowWrites* writes = nullptr;
    // When given, called with the row's KCSL as each line finds it, before the line moves it (a
    // kind's own check of the row, which refuses by throwing PostingError).
    std::function<void(const StockLine& line, double owned)> rowFound = {};
    // Set by a posting none of whose statements writes a locked stock row but PostStockLine and
    // WriteStockRowColumns: the gathered writes then find the rows by the place their lock read
    // them at (RowWrites::set), not by their keys.
    bool writesByPlace = false;
    // Set by a posting none of whose steps reads or writes its lines' stock rows but PostStockLine
    // and WriteStockRowColumns: on SQLite LockStockRows then reads them all (making the missing
    // ones) in a few statements, and the lines work from those figures as they do on PostgreSQL,
    // instead of each reading its row. Nothing changes on PostgreSQL, which always reads them so.
    bool readsRowsTogether = false;
};
StockPostingContext MakeStockPostingContext(db::Connection& connection, const SystemSettings& settings);

// The settings a posting document's rules take of the login.
struct PostingSettings {
    bool traceCodesRequired = false;       // GG_XTBL JG_NEED
    int priceDecimals = 0;                 // of CBJJ
    bool allowNegative = false;            // ALLOW_FKC
    bool automaticReceiptBatches = false;  // [Public] RKPH_Auto
    QString insuranceVendor;               // [YB] InterfaceType
};
PostingSettings PostingSettingsOf(const SystemSettings& settings);

// The document being posted.
struct StockDocument {
    QString kind;    // its kind code, for the receipt-batch rule ("RKD")
    QString number;  // its number
    bool approve = true;
    // "审核通过" or "取消审核", the start of the refusals' text.
    QString operation() const;
};

// One line as the posting sees it.
struct StockLine {
    QString BMBM;  // the document's stock department
    QString CKBM;
    QString CKMC;  // set on a new row only
    QString YPBM;
    QString SCPH;
    QString RKPH;  // the line's own receipt batch
    QString CB;    // cost method: "N" lines are skipped
    double quantity = 0;
    double value = 0;
    double lentOut = 0;     // the opening stock's JCSL
    double borrowedIn = 0;  // the opening stock's JRSL
    // Descriptive columns the document copies onto the row (DWBM, RKRQ, YXQZ …): names of KC_KCDTB
    // other than the key and the columns the posting moves.
    QList<QPair<db::Name, QVariant>> columns;
};

struct StockPostResult {
    bool posted = false;       // false: a line of cost method "N"
    bool created = false;      // the row was made by this line
    QString RKPH;              // the receipt batch of the row (the caller may keep it on the line)
    double availableBefore = 0;  // KYSL as the line found it
    // The value the line moved: its own, or the row's remaining value when it emptied the row
    // (StockPolicy::takesRemainder). The caller stores it on the line when it differs, so the
    // unapproval puts back exactly what left.
    double value = 0;
};

// The receipt batch a line of the document reaches under the policy.
QString ReceiptBatchOf(const StockPostingContext& ctx, const StockPolicy& policy, const StockDocument& doc,
                       const StockLine& line);

// Posts one line onto its stock row. Throws PostingError for a refusal, db::DbError for a database
// failure, std::logic_error when no transaction is open on the connection.
StockPostResult PostStockLine(StockPostingContext& ctx, const StockPolicy& policy, const StockDocument& doc,
                              const StockLine& line);
// Columns a posting writes onto a line's stock row besides what PostStockLine wrote there (the
// dates of a row the line made), on the row of the receipt batch it reached: kept with the row's
// gathered write when the context gathers them (StockPostingContext::writes), else written now.
void WriteStockRowColumns(StockPostingContext& ctx, const StockLine& line, const QString& receiptBatch,
                          const QList<QPair<db::Name, QVariant>>& values);

// Reads for update every row the lines reach (making the missing ones), in key order, before a
// document walks its lines: postings that share batches then queue in one order and never wait
// for each other in a ring. The rows read are kept in the context, and PostStockLine works from
// them (and keeps them current) instead of reading its row again. Nothing for a policy without
// lock or for "N" lines; on SQLite (whose write transaction holds every other writer off) nothing
// either, unless the context's readsRowsTogether asks for the rows to be read and made at once.
// Needs the open transaction (std::logic_error otherwise).
void LockStockRows(StockPostingContext& ctx, const StockPolicy& policy, const StockDocument& doc,
                   const QList<StockLine>& lines);
// The same for rows the caller knows exist (a transaction that committed made or read them, and
// stock rows are not deleted while it runs): read for update in key order without first trying to
// make them, so the server passes over the keys once, not twice. The key's receipt batch is the
// line's own. False when a row was not found: the rows found stay held, and the caller takes
// LockStockRows for all (a row another posting makes meanwhile is then waited for, and a ring of
// waits with it is ended by the server with an error, never with a lost change). True on SQLite.
bool LockKnownStockRows(StockPostingContext& ctx, const QList<StockLine>& lines);
// A stock row's figures as LockStockRows read them for update, kept current by the lines posted
// onto the row since.
struct LockedStockFigures {
    double KCSL = 0, KYSL = 0, YDSL = 0, JCSL = 0, JRSL = 0, KCJE = 0, CBJJ = 0;
    int ZT = 0;
    // The row's ctid as the lock read it, for a caller that writes the held rows itself right
    // after (one statement finds them by it, not by their keys): empty once a posted line or
    // WriteStockRowColumns wrote the row; any other write of the row since leaves it stale.
    QString place;
};
// The figures of the row of the key (the receipt batch as the row has it) that LockStockRows read
// in the transaction now open on the context's connection: a caller that writes the row itself
// reads it no more. None where it read none (SQLite without readsRowsTogether, a policy without
// lock, another transaction depth, a key it was not given).
std::optional<LockedStockFigures> LockedStockRow(const StockPostingContext& ctx, const StockLine& line,
                                                 const QString& receiptBatch);
// One side of a document that moves two kinds of row (a transfer's sending and receiving rows,
// a split's source and pieces): its policy and its lines.
struct StockLeg {
    const StockPolicy* policy;
    const QList<StockLine>* lines;
};
// LockStockRows over several legs of one document at once: the rows of all legs in one key
// order, so two documents moving goods both ways between the same rows never wait in a ring.
void LockStockRows(StockPostingContext& ctx, const StockDocument& doc, const QList<StockLeg>& legs);

// The medicines whose has-stock mark (db/StockMark.h) the lines may change: those with a row whose
// available stock may start or stop being above 0, judged from the rows LockStockRows read (every
// medicine whose available stock the lines move, where it read none). The posting holds them with
// its medicines (LockMedicines), so the triggers that count the marks wait for no lock out of the
// one order. Empty on SQLite and on a set without the mark.
std::set<QString> StockMarkMayChange(StockPostingContext& ctx, const StockPolicy& policy, const StockDocument& doc,
                                     const QList<StockLine>& lines);

// A stored document line as the posting sees it: CKBM, CKMC, YPBM, SCPH, RKPH, CB, SL and the
// value JE read through 'value' (by upper-case column name), on the stock department 'dept'.
StockLine StoredStockLine(const std::function<QVariant(const QString&)>& value, const QString& dept);
// After a line was posted: a receipt batch the rule derived is written to the stored line (lines
// table, document number, NB), so unapproval and the documents copied from it reach the same row
// whatever their workstation's own setting says; with 'later', together with the other lines'.
void KeepReceiptBatch(db::Connection& connection, const db::Name& linesTable, const QString& id, int nb,
                      const StockLine& line, const StockPostResult& posted, RowWrites* later = nullptr);
// The approval state of the document's trace codes (JG_JGDTB of the kind and number).
void SetTraceCodesState(db::Connection& connection, const QString& kind, const QString& id, bool approve);
// The same as a statement's text (:sh, :k, :id) and its values: for a caller that runs it inside
// a statement of its own.
const QString& TraceCodesStateText();
void BindTraceCodesState(db::Query& q, const QString& kind, const QString& id, bool approve);

// Reads the medicines' BM_YP rows for update in code order (a statement per thousand), after the
// stock rows: the posting steps that write a medicine then queue like the stock rows. Nothing on
// SQLite. Returns the rows read, by code: the values of 'columns' in their order, for the steps
// that would otherwise read them again (they keep them current as they write).
QHash<QString, QVariantList> LockMedicines(db::Connection& connection, const std::set<QString>& codes,
                                           const QList<db::Name>& columns = {});

// The one lock order. Every writer of stock rows, medicines and department prices (the postings,
// and every save or purge that changes such rows) takes them in this order inside its
// transaction before it writes, so no two of them ever wait for each other in a ring:
//   1. the document's header (its claim);
//   2. the stock rows (KC_KCDTB) by BMBM, CKBM, YPBM, SCPH, RKPH (LockStockRows);
//   3. the medicines (BM_YP) by code (LockMedicines);
//   4. the department prices (YP_PRICE) by BMBM, YPBM, each after its medicine: a posting writes a
//      department price only under its medicine's lock, which keeps the price's writers apart;
//   5. the partner's balance.
// A writer that changes only one such row in its transaction is in order by itself. RowLocks is
// the locker of the writers outside the postings: it gathers the rows and takes them table by
// table in that order. Rows that do not exist are not made. Only PostgreSQL has row locks to ask
// for: on SQLite the write transaction (BEGIN IMMEDIATE) already keeps every other writer out, and
// lock() does nothing.
class RowLocks {
public:
    // Every batch of the medicine in the department's warehouse.
    void addStockRowsOf(const QString& BMBM, const QString& CKBM, const QString& YPBM);
    void addMedicine(const QString& code);
    // Every department's price of the medicine, and so the medicine too.
    void addDepartmentPricesOf(const QString& YPBM);
    // False where lock() does nothing (SQLite): a writer need not read what it would lock there.
    static bool takesLocks(const db::Connection& connection);

    // Reads the rows for update in the one order (a statement per table, more past some thousand
    // keys). Needs the caller's open transaction (std::logic_error otherwise).
    void lock(db::Connection& connection) const;

private:
    std::set<std::tuple<QString, QString, QString>> stockRowsOf_;
    std::set<QString> medicines_;
    std::set<QString> pricesOf_;
};

// For a statement that changes stock rows by a condition (PostgreSQL): a condition on KC_KCDTB
// that first holds the rows 'condition' picks (on KC_KCDTB's own columns, bound by the caller), all
// of them and in the one order, and then picks those very rows. The statement waits for rows only
// in that order and changes only rows it holds. But it reads on the snapshot it started with: a
// held row that another transaction changed while it waited is left unchanged and not counted (no
// error). Fine for a purge (the row just survives); a writer that must reach every row uses
// LockStockRowsWhere and then a plain statement.
QString HeldStockRowsWhere(const QString& condition);

// Holds, for the caller's open transaction, the stock rows 'condition' picks (as above), in the
// one order; a following plain statement over the same condition then sees each of them as its
// last holder left it. Nothing to do where writes need no row locks (SQLite).
void LockStockRowsWhere(db::Connection& connection, const QString& condition,
                        const QList<QPair<QString, QVariant>>& params);

// ":v0", ":v1" …: the bound names of the values a posting step writes, made once rather than per line.
const QString& PostedValueName(int i);

// Tests only: called by PostStockLine before it posts a line (a test halts or ends the process
// there, between two lines of a posting). Empty by default.
void SetStockLineHookForTests(std::function<void(const StockLine&)> hook);

}  // namespace documents
