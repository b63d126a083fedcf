// The goods document: one header row, its lines and side sets (settlement lines …) held as row
// sets, with the life cycle every goods document shares: new, load, save, approve, unapprove,
// delete. It knows no window; a document kind (DocKind) gives its tables, labels and hooks, and
// the window frame shows what the operations report.
//
// Promises: a save writes the header, the lines and the side sets in one transaction or nothing
// (the edits stay); a document is approved (or unapproved) once, even when two workstations try
// at the same moment: the claim "SH from F to T" is the approval's first statement, and the one
// that finds nothing to change posts nothing; a header is deleted only while not approved; a new
// line's XH never repeats one of the document's; no message box is asked for while a transaction
// is open (an operation shows its refusal or failure only after its transaction ended).
#pragma once

#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/LineAmounts.h"
#include "docs/LineFields.h"
#include "docs/Numbering.h"
#include "lists/RefDocumentQuery.h"
#include "ui/BLL_2.h"

#include <QDate>
#include <QVariantMap>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class GoodsDocument;
class QWidget;
class TFormDM;

// How a line's medicine is looked up: by its code; by a search of the typed or scanned text
// (barcode or code, initials or approval number containing it); by a drug trace code.
enum class MedicineLookup { Exact = 1, Search = 2, Trace = 5 };

// What an operation may read of the login, without the data module.
struct DocumentContext {
    db::Connection& connection;
    QString operatorName;
    QString operatorCode;
    QString operatorId;
    QString machineCode;
    QDate sessionDate;
    LineSettings lineSettings;
    // The rights: true when missing (the user was told, as CheckBillRight / CheckOtherRight do).
    std::function<bool(const QString& kind, const QString& action)> billRightMissing;
    std::function<bool(const QString& key)> otherRightMissing;
    // Shown when the claim found the document changed: true after a message (BillStateChanged).
    std::function<bool(QWidget* owner, const QVariantMap& header, const QString& kind)> stateChanged;
    // Approval notices ("审核通过成功！") only while set (a bulk approval turns them off).
    std::function<bool()> showPostMessages;
};

// The context of the data module's login (its connection, operator, day, rights).
DocumentContext MakeDocumentContext(TFormDM& dm, QWidget* owner);

// A side set of the document: rows of another table keyed by the document's ID, or by the kind
// code and the number (kindColumn and numberColumn set: the trace codes, DJLX and DJID), since
// tables that several kinds share tell their documents apart that way.
struct DocSideTable {
    db::Name table;
    db::Name orderBy;  // a column of the table ("XH"); empty: none
    db::Name kindColumn = {};
    db::Name numberColumn = {};
    // The kind column's value when it is not the document's kind (a transfer's codes "DCD", "DRD").
    QString kindValue = {};
    // False: the rows are read with the document only; another window writes them, so the
    // document's save and deletion leave them alone.
    bool written = true;
    // Not written, yet the document's deletion removes them (rows its approval wrote for it).
    bool removedWithDocument = false;
    // Not empty: a row here holds the document, whose deletion is then refused with this message
    // (a record of money that moved, which the deletion would orphan).
    QString keepsDocument = {};
    // False: the set's changes alone are no unsaved edit the closing question asks about (rows
    // the document's own totals rewrite, as a money document's settlement line).
    bool askedOnClose = true;
    // A further condition of code constants over the table's columns ("POS=2"): the set is
    // only those rows of the document (one side of a document with two).
    QString filter = {};
    // The column holding the key XH of the line a row belongs to (a line's pictures): the rows of
    // a line go with it when it is removed (by hand or, having no medicine, by the save's check).
    db::Name lineKey = {};
};

// Why a document is saved: the save button (success announced), before its approval (the
// stricter checks, and what a kind sends out before storing), before printing or export (silent).
enum class DocSaveMode { Button, Approve, Print };

// A rule an unapproval must pass, over the stored header (code constants only): the condition
// that must hold, as SQL over the header's columns (the row itself is "K_ZB.ID"), and the refusal
// when it does not; "%1" in the refusal takes the text of 'named', a SQL expression (the number of
// a document that refers to this one).
struct UnapprovalRule {
    QString holds;
    QString refusal;
    QString named = {};
    // Values the condition names (":name"), bound wherever it is used.
    QList<QPair<QString, QVariant>> params = {};
};
// The refusals every booked or settled document shares: a voucher made of it, and settlements
// other than its own (holds: the condition of the settled columns, "round(...)=round(...)").
UnapprovalRule NotBookedRule();
UnapprovalRule NotSettledRule(const QString& holds);
// The openings a year-end carry wrote (summary beginning "年初结转") posted nothing: taking them
// back would take stock and balances that were never added.
UnapprovalRule NotCarriedOpeningRule();

// A document kind: what differs between the goods documents.
struct DocKind {
    QString K;                 // kind code, also the rights' and numbering's kind ("DHD")
    QString caption;           // window caption and print title ("采购订货单")
    // The key of the window's line layout, hot keys and print formats when it is not K (the till
    // sells the delivery note "XSD" as "XSD_POS").
    QString formKey;
    QString windowKey() const { return formKey.isEmpty() ? K : formKey; }
    // The daily counter the numbers come from when it is not K (the assembly draws on "ZZD").
    QString numberKind;
    QString counterKind() const { return numberKind.isEmpty() ? K : numberKind; }
    db::Name headerTable;      // K_ZB
    db::Name linesTable;       // K_MX; empty: a document of its header alone
    QList<DocSideTable> sides; // written after the lines in this order, deleted before them in reverse
    QString quantityLabel;     // named by the zero-quantity refusal ("数量(必须大于零)")
    QString quantityName;      // what the line calculator gets for a change of SL ("SL_DH" or "SL")
    QString buyerLabel;        // the header's handling employee ("采购人")
    QString partnerLabel = QStringLiteral("供货商");  // the header's partner DWBM, named when it is empty (empty: optional)
    QString departmentLabel = QStringLiteral("部门");  // the header's BMBM, the same way
    // The line column without which a line is dropped at save (the medicine, an account), and
    // the column the kept lines are numbered by 1, 2, 3 … (NB beside the line key XH, or XH itself).
    db::Name lineKey = "YPBM";
    db::Name lineNumber = "NB";
    // A further condition of code constants on the lines read ("POS=1"); the deletion still
    // takes every row of the document's lines table.
    QString linesFilter;
    // The refusal of a save without any line; a kind whose lines are optional turns linesRequired off.
    // False: the lines keep their key and the order lineNumber reads them in (a chart's lines by
    // account); nothing renumbers them, and a line without XH gets none.
    bool renumberLines = true;
    QString noLinesMessage = QStringLiteral("还没有填写药品明细呢！");
    bool linesRequired = true;
    // The approval's success notice only while the login shows posting notices (a bulk approval
    // turns them off); false: always.
    bool postMessagesGated = true;
    QString posts;             // posts offered for that employee ("采购岗")
    bool saveBeforeApproveRight = false;  // the approve button saves before it checks the right
    // The shared line rule "SL above 0" at save; a kind that judges quantities in its lineCheck
    // turns it off.
    bool positiveQuantity = true;
    // The header column a print gets as the window's total.
    QString printTotal = QStringLiteral("ZHJ");
    // The line column a printed page's subtotal (CurrentXJ) sums.
    QString subtotalColumn = QStringLiteral("HJ");
    // A save, a deletion and an unapproval of a stored document first re-read its state
    // (DocumentContext::stateChanged) and stop after that message when another user changed it.
    bool recheckState = false;
    // The kind's own read-only state in place of SH (a prescription under review): while it holds,
    // no line is inserted or removed (refused silently) and the save button saves nothing.
    std::function<bool(const GoodsDocument&)> locked;
    // Header columns a save of a stored document holds as loaded, beside SH, in the same first
    // statement: one another user changed meanwhile stops the save with the state-changed message.
    QList<db::Name> heldColumns;
    // The refusals of the unapproval, judged on the stored header in this order: the window looks
    // before it goes on (GoodsDocument::UnapprovalRefusal), and inside the transaction the same
    // rules stand again, in the claim's condition (a lost claim earns the refusal) or, with
    // unapprovalRulesInPosting, right after the claim (the refusal fails the posting).
    QList<UnapprovalRule> unapprovalRules;
    bool unapprovalRulesInPosting = false;

    // Defaults of a new header row (after ID, ZDR, SH, RQ).
    std::function<void(GoodsDocument&)> defaults;
    // Before a save's checks: header values derived from others (a due date from the term).
    std::function<void(GoodsDocument&)> prepareHeader;
    // The kind's own header check after the shared ones: a refusal, or an empty message.
    std::function<PendingMessage(GoodsDocument&, QString& focusField)> headerCheck;
    // The values of a new line after its keys (ID, NB, XH).
    std::function<void(GoodsDocument&, int row)> lineDefaults;
    // The kind's own recalculation of a line after a change of one of its fields, in place of the
    // purchase calculators; it is called whatever the guard says and keeps the guard itself.
    std::function<void(GoodsDocument&, int row, const QString& field, QWidget* owner)> lineCalculation;
    // The kind's own check of a line kept at save (GoodsDocument::saveMode tells why it saves): a
    // refusal, or an empty message.
    std::function<PendingMessage(GoodsDocument&, int row)> lineCheck;
    // In place of lineCheck, for a kind whose line check may ask the user (the checks run before
    // the save's transaction): it shows its own refusal, and false stops the save (after a
    // question answered No, with no message at all).
    std::function<bool(GoodsDocument&, int row, QWidget* owner)> askingLineCheck;
    // After the lines passed (a document with lines has one): the kind's check of what the lines
    // lead to (its settlement lines); a refusal, or an empty message.
    std::function<PendingMessage(GoodsDocument&, QString& focusField)> closingCheck;
    // The kind's totals in place of the shared sums (Totals calls it); editedLine as Totals gets it.
    std::function<void(GoodsDocument&, int editedLine, QWidget* owner)> totals;
    // After the checks and before the save's transaction: what must go out before the document is
    // stored (an upload); false stops the save after the hook's own message.
    std::function<bool(GoodsDocument&, DocSaveMode, QWidget* owner)> beforeWrite;
    // After an approval's save and before its transaction: the kind's checks that may ask the
    // user (a card's password); they show their own refusal, and false stops the approval.
    std::function<bool(GoodsDocument&, QWidget* owner)> approvalCheck;
    // Inside the approval's transaction, after the claim: the refusals that must be checked again
    // there and the posting; a failure throws (PostingError, db::DbError).
    std::function<void(GoodsDocument&, bool approve)> posting;
    // After the approval committed; what it throws is logged and undoes nothing.
    std::function<void(GoodsDocument&, bool approve)> afterCommit;
    // After the approval committed: further lines of its success notice (what the posting left
    // out on purpose); empty: none.
    std::function<QString(GoodsDocument&, bool approve)> successNote;
    // After the approval's transaction rolled back (a lost claim, a failed posting), before its
    // message; what it throws is logged.
    std::function<void(GoodsDocument&, bool approve)> afterRollback;
};

// The result of an operation; its messages have been shown (after any transaction ended).
struct DocResult {
    bool ok = false;
    QString focusField;         // a header column to focus
    int focusRow = -1;          // a line to stand on
    bool stateChanged = false;  // the claim found the document changed by another user
    bool failed = false;        // the approval's transaction rolled back (the shown rows may be stale)
    bool rereadFailed = false;  // committed, but the rows could not be read again (told after the success)
};

class GoodsDocument {
public:
    using SaveMode = DocSaveMode;
    enum class LoadResult { Nothing, Refused, Loaded, Created };

    GoodsDocument(DocumentContext context, DocKind kind);

    const DocKind& kind() const { return kind_; }
    // The window that shows the document fills the hooks that need its state.
    DocKind& kind() { return kind_; }
    DocumentContext& context() { return ctx_; }
    RowSet& header() { return *header_; }
    RowSet& lines() { return *lines_; }
    RowSet& side(int i) { return *sides_[i]; }
    int sideCount() const { return int(sides_.size()); }
    // The kind column's value of the side set 'rows' (its kindValue, else K).
    QString sideKind(const RowSet& rows) const;

    QString currentId() const { return currentId_; }
    bool isNew() const { return isNew_; }
    bool isOpen() const { return header_->count() > 0; }
    bool approved() const;
    // Read-only: the kind's own lock, else approved.
    bool locked() const;
    // The recalculation guard the line calculators take by reference; bulk fills turn it off.
    bool calcEnabled = true;

    // Loads the document of the number (the number box's exit): no row makes a new document with
    // the Add right. A document of another maker needs SEE_ALL_DJ. Refused: nothing is open.
    LoadResult Load(const QString& id);
    // The number a new document is offered (the next of the operator's daily counter for the
    // kind, not yet drawn); loaded, it makes a new document whose number is drawn at its first save.
    QString OfferNumber();
    // Loads the offered number as a new document.
    LoadResult New();
    // A new document under an offered number draws its number now (its own statement): the one
    // offered while no other window drew it meanwhile, else the next, and the header, lines and
    // side sets take it (numberDrawn tells the window). The first save does it before anything
    // reads or sends the number; a step that hands the number out before the save (a payment)
    // calls it first. False after "保存失败！" with the reason when the counter could not be read.
    bool DrawNumber(QWidget* owner);
    // Whether the number shown is only offered, not drawn yet.
    bool numberOffered() const { return numberOffered_; }
    std::function<void(const QString& offered, const QString& drawn)> numberDrawn;
    void Close();
    bool HasPendingUpdates() const;
    // The pending changes the closing question asks about: those of the side sets askedOnClose.
    bool HasPendingEdits() const;
    bool sideAskedOnClose(int i) const { return kind_.sides[i].askedOnClose; }

    QVariant headerValue(const QString& column) const;
    void setHeaderValue(const QString& column, const QVariant& value);
    QVariantMap headerRecord() const;

    // A new line before 'row' (at the end when row is past the last): ID, NB, a fresh XH; -1
    // (refused silently) on a locked document.
    int InsertLine(int row);
    int AppendLine() { return InsertLine(lines_->count()); }
    // Rows appended to the lines by other means (an import), from 'first' on, get the keys
    // InsertLine gives: ID, NB, a fresh XH (the keys in use read once); a row that has its XH
    // keeps it. With 'presets', a new line's presets (the kind's lineDefaults) come first, as
    // for a typed line, and the values the rows brought stay over them.
    void AdoptLines(int first, bool presets = false);
    // False (refused silently) on a locked document; the totals follow. The line's rows of the
    // written side sets keyed by its XH (DocSideTable::lineKey) go with it, to the next save.
    bool RemoveLine(int row, QWidget* owner = nullptr);

    // A change of a line field, as the grid's change handlers make it: the calculator (prices,
    // amounts, quantities, packages) while calcEnabled, then the totals.
    void LineFieldChanged(int row, const QString& field, QWidget* owner = nullptr);
    // Sums the lines into ZSL … ZHJ (each through RoundAmountChecked), or runs the kind's totals;
    // editedLine is the line whose field handler asks (-1: a routine that wants the totals only).
    void Totals(QWidget* owner = nullptr, int editedLine = -1);

    // A source document this one was copied from in the unreferenced-only mode: the next save
    // that commits sets its YY to 'T' in the save's own transaction, as a claim (from not 'T' to
    // 'T'): a source another copy claimed first (or one gone) fails the whole save, nothing
    // written, with the "changed by another user" message. A failed save keeps the mark for the
    // next one; closing or loading another document drops it, so an abandoned copy marks
    // nothing. A pending mark counts as a pending change.
    void addCopyMark(const RefCopyMark& mark);
    bool hasCopyMark(const RefCopyMark& mark) const { return copyMarks_.contains(mark); }
    const QList<RefCopyMark>& copyMarks() const { return copyMarks_; }

    bool hasLines() const { return !kind_.linesTable.isEmpty(); }
    // The checks before saving; lines without the kind's line key are dropped, the rest numbered.
    DocResult Check(QWidget* owner);
    // The mode of the save whose checks run (Button outside a save).
    SaveMode saveMode() const { return saveMode_; }
    // With the kind's recheckState, a stored document is re-read: true after the message that
    // another user changed it.
    bool StateChanged(QWidget* owner);
    DocResult Save(SaveMode mode, QWidget* owner);
    // Approve saves first (without its notice). The caller has checked the right.
    DocResult Approve(QWidget* owner) { return stateChange(true, owner); }
    // Unapprove writes pending edits (an approved document's note) first.
    DocResult Unapprove(QWidget* owner) { return stateChange(false, owner); }
    // The two steps of Approve and Unapprove, for a caller that acts between them (the window
    // frame: the right after the save, the kind's step after it). PrepareStateChange saves once:
    // an approval always (its checks and what it sends out), an unapproval its pending edits, else
    // it re-reads the state (the kind's recheckState). ChangeState then claims, posts and reads the
    // rows again; nothing happens while edits are pending.
    DocResult PrepareStateChange(bool approve, QWidget* owner);
    DocResult ChangeState(bool approve, QWidget* owner);
    // The first of the kind's unapproval rules that the stored, approved header breaks, as its
    // refusal; empty when none does or the stored document is not approved (the claim tells that).
    PendingMessage UnapprovalRefusal();
    // Refuses an approved document; the caller has asked the question and checked the right.
    DocResult Delete(QWidget* owner);

private:
    void openSets(const QString& id);
    void renumber(const QString& id);
    // Removes line 'row' and the side rows keyed by its XH.
    void removeLineRows(int row);
    DocResult stateChange(bool approve, QWidget* owner);
    DocResult setState(bool approve, QWidget* owner);
    PendingMessage storedRefusal(bool approvedOnly);
    QString unapprovalCondition() const;
    QSet<int> usedLineKeys() const;
    static int newLineKey(QSet<int>& used, int& n);
    int newLineKey() const;
    void showStateChanged(const QVariantMap& header, const QString& operation, QWidget* owner);

    DocumentContext ctx_;
    DocKind kind_;
    std::unique_ptr<RowSet> header_;
    std::unique_ptr<RowSet> lines_;
    std::vector<std::unique_ptr<RowSet>> sides_;
    QString currentId_;
    bool isNew_ = false;
    QString offered_;
    bool numberOffered_ = false;
    bool packageBusy_ = false;
    SaveMode saveMode_ = SaveMode::Button;
    QList<RefCopyMark> copyMarks_;
};

// A line of a row set as the calculators see it (numeric fields; a missing one reads 0).
class RowSetLineFields : public LineFields {
public:
    RowSetLineFields(RowSet& rows, int row) : rows_(rows), row_(row) {}
    double get(const QString& field) const override;
    void set(const QString& field, double value) override;
    bool has(const QString& field) const override;

private:
    RowSet& rows_;
    int row_;
};
