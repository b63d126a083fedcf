// The sales frame: the goods-document frame with the sales header (customer, department, handler,
// sale type, invoice, term, settlement boxes, note), the window state the sales kinds share
// (stock department and its warehouse, sale type, price field, document discount, doses,
// prescription link, member card), their options in Default.ini, the rights that shape the
// controls, the review mode of the approval centre and the sales hot keys. The delivery note,
// return, order and request windows derive from it and say which parts they have.
//
// The customer entry, line entry, totals, settlement handlers and approval are hooks (virtual)
// that the kinds' windows fill as those rules are built; until a kind has a posting its approve
// and unapprove buttons stay off.
#pragma once

#include "GoodsDocumentForm.h"
#include "SalesChecks.h"
#include "SalesCustomer.h"
#include "SalesLinePrice.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class DataGrid;
class LineReviewPanel;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace sales {

class DiscountStepButtons;

// What a kind's header carries.
struct SalesHeader {
    bool customer = true;
    bool saleType = true;
    bool invoice = false;
    QString termColumn;      // SKQX, FKQX, or none
    QString termLabel;
    bool settlementMethod = true;
    // The allocation button "结算金额分配(&F)" (note, return).
    bool allocation = false;
    // The settlement amount boxes in order: column and label (TJE 调减, YJS 应收 …).
    QList<std::pair<QString, QString>> amounts;
    // The Default.ini section of the options (the kind code).
    QString section;
};

class TSalesDocumentForm : public TGoodsDocumentForm {
    Q_OBJECT
public:
    TSalesDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                       SalesHeader parts, bool asTab = true, bool reviewMode = false);
    ~TSalesDocumentForm() override;

    bool RunCommand(int command) override;
    void btOKClick() override;
    void btNotOKClick() override;

    // A department chosen in its box, the header's department changed, a handler chosen.
    void DepartmentChosen();
    void DepartmentChanged();
    // The note's and the return's lines take the (new) department's warehouse; the last line
    // warehouse is forgotten.
    void departmentWarehouseChanged();
    void HandlerChosen();
    // The customer code's text entry and its search button; the sale type chosen (the lines
    // repriced); the customer's consumption history (消费[&X]).
    void Edit_DWBMExit();
    virtual void btKHClick();
    void saleTypeChosen();
    void tbXFClick();
    // The settlement history and voucher buttons.
    void btJSLCClick();
    void btDYPZClick();
    // The allocation button: the kind's dialog over the settlement lines, for the several-methods
    // kind only; afterwards the approve button gets the focus.
    virtual void btAssignJEClick();
    // Set while an allocation dialog writes the settlement lines and amounts: the settlement
    // fields' own handlers leave them alone meanwhile.
    bool allocating = false;

    // The prompts of commands 406 and 407.
    void AskDocumentDiscount();
    void AskDoses();
    // The up/down button of the discount column (note, return, order; addDiscountButtons): a line
    // whose DZ is "F" refuses silently; any other steps its ZK by 'step' and is recomputed as
    // after an edit. False when refused.
    bool DiscountButtonDown(int row, int step);
    DiscountStepButtons* discountButtons = nullptr;

    // 导入[&I] of the note and the order (SalesFrameImport.cpp): the import dialog over the lines
    // with the kind's key; when rows came, every line completed (CompleteImportedLines) and the
    // totals once, without the promotions. Nothing on an approved document.
    QAction* tbImport = nullptr;
    void tbImportClick();

    // The medicine entry of a line. mode: 1 a picked code, 2 typed text, 3 scanned text, 4 a
    // scanned code, 5 a drug trace code nobody booked (its first seven characters in gtin), 6 a
    // booked trace code's medicine; batch and receiptBatch narrow the batch choice. The checks
    // come first; only then is a line placed (the current one, or a new one for a scanned entry
    // onto a filled line), filled, given its batch and price, and for a trace code its code row.
    // True when a line was filled (filledLine_).
    virtual bool InputYP(const QString& code, int mode, const QString& batch = {}, const QString& receiptBatch = {});
    // The code cell's "..." and command 402: the medicine picker, one line per chosen code.
    void PickMedicinesClick();
    // The last drug trace code typed or scanned into the document.
    QString CurrentTraceCode;
    // The scanner box above the lines (note, return, request; SalesFrameScan.cpp): Enter reads
    // its text as a quantity, a price, a settlement code, a trace code, a package text or a
    // barcode, each in the kind's way, and empties it; an empty box moves the focus on.
    QLineEdit* Edit_Codebar = nullptr;
    void Edit_CodebarEnter();
    // The customer's business scope (JYFW); empty: none.
    QString CustomerScope;

    // The window state the sales rules read.
    const bool ReviewMode;
    QString StockDept;        // the department whose stock the lines draw on
    QString SaleType;         // of new documents
    QString PriceField = QStringLiteral("LSJ");
    double DocDiscount = 100;
    double Doses = 1;
    QString PrescriptionId;
    double PrescriptionBL = 0;
    QString CardNumber;

    // Header controls (null where the kind has none).
    QLineEdit* Edit_DWBM = nullptr;
    QToolButton* btKH = nullptr;
    QLineEdit* Edit_DWMC = nullptr;
    QComboBox* cbBM;
    QComboBox* cbYG;
    QComboBox* cbLX = nullptr;
    QComboBox* cbPJLX = nullptr;
    QLineEdit* Edit_PJHM = nullptr;
    QComboBox* cbTerm = nullptr;
    QComboBox* cbJSFS = nullptr;
    QLineEdit* Edit_BZ;
    QLabel* stYUSYE = nullptr;   // the customer's balances
    QLabel* stYINSYE = nullptr;
    QLabel* stYINFYE = nullptr;
    QAction* tbXF = nullptr;
    DataGrid* DBGridEh2 = nullptr;  // the history pane, where the kind has one
    QPushButton* btJSLC = nullptr;
    QPushButton* btDYPZ = nullptr;
    QPushButton* btAssignJE = nullptr;
    QWidget* bottomPanel;
    // The current line's review (note) or acceptance (return), shown only in the review window
    // (SalesFrameReview.cpp); null for the other kinds.
    LineReviewPanel* Panel_FH = nullptr;
    // The settlement amount box of a header column, or null.
    QLineEdit* amountBox(const QString& column) const;

    RowSet& departments() { return *departments_; }
    RowSet& handlers() { return *handlers_; }
    RowSet& methods() { return *methods_; }
    RowSet* history() { return history_.get(); }
    SalesCustomer* customer() { return customer_.get(); }
    // The rules the document's totals and save checks run with (the options of the login, the
    // window's state, the last totals).
    SalesRules& rules() { return *rules_; }

    // The print (SalesFramePrint.cpp): the kind's format as a template or a ticket layout, its
    // copies, by class where the kind's box asks for it; the kind's own variables and export title.
    void Print() override;
    std::optional<QVariant> printVariable(const QString& name, int line) const override;
    QString exportTitle() const override;

protected:
    // The customer entry: a typed text, or a code a routine chose (typed false), or the refresh
    // word; then the window follows what it took (department, price column, balances, history).
    void enterCustomer(const QString& code, bool typed);
    virtual void customerEntered(const SalesCustomer::Result& result);
    void takeCustomerState();
    // The last-price box is ticked (note, return).
    virtual bool lastPriceChosen() const;
    // A stored document was loaded: its customer's row, balances and price level.
    virtual void customerLoaded();
    // The totals of the lines (the kind's, SalesTotals) and the footers; editedLine: the line a
    // field handler or an entry changed (the note's line rules run for it first).
    virtual void CalcTotal(int editedLine = -1);
    void refreshFooters() override;
    // A note's line went (the guard on): the gift lines that belong to it go too.
    virtual void removeGiftLines(const QVariantMap& removedLine);
    // The stock department and its warehouse followed the header's department; chosen: the
    // operator chose it in the box (not a load or a customer's department).
    virtual void departmentFollowed(bool chosen);
    // A settlement method chosen in its box (chosen), or once for a stored document without
    // settlement lines (the lines of the header's method only); JSFSBM and JSFSMC are written.
    virtual void settlementMethodChosen(bool chosen);
    // The settlement lines built for the header's method when there are none (always: rebuilt).
    void settlementLinesFollowMethod(bool always);
    // A settlement amount box's text that differs from the header's value (open, not approved, no
    // allocation running); the kind keeps or refuses it. The boxes are shown again afterwards.
    virtual void amountEntered(const QString& column, const QString& typed);
    // The totals changed the header's ZHJ.
    virtual void totalChanged();
    // The settlement amount boxes from the header.
    void showAmounts();
    // The kind (LX) of the header's settlement method, -1 for none.
    int headerMethodKind() const;
    // The document discount changed (ZDZK written): it is spread to the lines.
    virtual void documentDiscountChanged();
    // The note's, return's and order's: the level discount onto the lines, then the totals once.
    void spreadDocumentDiscount();
    void addDiscountButtons();
    // A code typed into a line's medicine cell: a trace code (20 characters or more) of the note or
    // the return, else the entry of typed text; true when a line was filled.
    virtual bool enterMedicine(int row, const QString& code);
    // The batch, warehouse, cost and shelf location of a line just filled with the medicine row
    // (note, return), and its tax, quantity and price (every kind).
    void chooseBatch(int row, const SalesMedicine& medicine, const QString& batch, const QString& receiptBatch);
    void choosePrice(int row, const SalesMedicine& medicine);
    // The line's gift scheme of YP_ZPCX (the department's before the one of every department).
    void takeGiftScheme(int row, const QString& medicineCode);
    // The first line whose medicine is incompatible with the one entered on 'row': one warning.
    void checkIncompatible(int row);
    // The request's stock comes from the head store (its box ticked).
    virtual bool stockFromHeadOffice() const;
    // A pane under the lines (DBGridEh2) that follows the current line's medicine while 'box' is
    // ticked: 'read' opens its rows for the medicine (the rows stay empty without one); the named
    // columns are shown with their titles, the cost ones hidden from who may not see costs.
    struct HistoryColumn {
        const char* field;
        const char* title;
        bool cost = false;
    };
    void addHistoryPane(QCheckBox* box, QList<HistoryColumn> columns,
                        std::function<void(RowSet& rows, const QString& medicine)> read);
    void refreshHistory();
    std::unique_ptr<RowSet> history_;
    // A note's typed quantity of a batch-kept medicine (one dose): spread over the batches;
    // false when not spread (the quantity is then taken as typed).
    virtual bool allocateQuantity(int row, double quantity);
    // The pickers of the lines: medicine (402), batch (403), trace codes (405).
    virtual void pickMedicine();
    virtual void pickBatch();
    virtual void enterTraceCodes();
    // The scanner box's set-up, and the trace codes it and the code cell share: a code the
    // document holds already (the message shown); the note's scan by the department's latest
    // approved booking of the code; the return's code by its gtin, then the platform's batch.
    void setUpScanBox();
    bool traceCodeRepeated(const QString& code);
    bool scanNoteTraceCode(const QString& code);
    bool enterReturnTraceCode(const QString& code);
    // The batch, expiry and warehouse cells of the note's and the return's lines
    // (SalesFrameBatch.cpp): the warehouse cell's button and the note's red lines of sales
    // category "H"; a typed batch, expiry or warehouse code (true when the text was handled and
    // is not stored as typed); the note's cost of the batch in a new warehouse.
    void setUpBatchCells();
    bool batchCellEntered(int row, const QString& field, const QVariant& value);
    void batchTyped(int row, const QString& typed);
    void warehouseTyped(int row, const QString& typed);
    void warehouseCost(int row);
    // A batch's warehouse onto the line: with the batch's own location the warehouse change keeps
    // its hands off the location (and the cost); without one it fills them.
    void takeBatchWarehouse(int row, const QString& code, const QString& name, const QString& location);
    // The import button, before the exit (note, order).
    void addImportAction();
    // What an approved split of the split window (TFormKC_CLD_POS) left: the package medicine split
    // (empty: none approved), the unit medicine made and its batch.
    struct SplitResult {
        QString source, unit, batch;
        static SplitResult Of(const QObject& splitWindow);
    };
    // The split window for the current line's medicine, the stock department and the document
    // (drawing its number first when asked), run modally, and what it left; nothing on a closed or
    // approved document, without a department (asked for) or without the window (named).
    std::optional<SplitResult> runSplitWindow(bool drawNumber);
    // The unit medicine of an approved split entered on the current line when that holds the
    // package or nothing, else on a new line; the line filled, -1 when no split was approved or the
    // entry refused the medicine (the caller then writes no batch).
    int enterSplitUnit(const SplitResult& split);
    // A kind with a posting may be approved in its window; the others keep both buttons off.
    virtual bool approvable() const;
    // The note's print-by-class box is ticked.
    virtual bool printsByClass() const;

    void documentLoaded(GoodsDocument::LoadResult result) override;
    void documentLeft() override;
    void writeHeader() override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    void linesChanged() override;
    void lineRemoving(int row) override;
    QString stockDepartment() const override;
    QString pictureDepartment() const override;
    void closeEvent(QCloseEvent* event) override;

    // A fill of the lines from a reference document run from the current line ('row' in and out);
    // then the lines shown, the first current and the totals once. A database error is shown after
    // the lines filled so far, which stay unsaved.
    void fillLines(const std::function<void(int& row)>& fill);
    // The header into the controls.
    void showHeader();
    // A check box of the bottom panel.
    QCheckBox* addOption(const char* name, const QString& caption);
    // Options read at creation and written at close (the kind's own besides PJLX and LX).
    virtual void readOptions();
    virtual void writeOptions();
    // The quantity column's caption shows the doses (note, return).
    void showDoses();
    // The warehouse columns and the lines' warehouses follow the stock department (note, return).
    bool keepsWarehouses() const;
    // A control the rights lock: read-only, greyed, out of the Tab order.
    static void lockControl(QWidget* control);
    // The review window of the number: its caption gets the review's word and the number, the
    // document is loaded as a read-only view, hot keys off, the voucher button prints.
    void startReview(const QString& word, const QString& id);
    // The note's and the return's review panel beside the lines.
    void addReviewPanel();
    // Without the other right SJTZ the last-price box is hidden and the price columns read-only.
    void applyPriceRight(QCheckBox* lastPrice);

    const SalesHeader layout_;
    std::shared_ptr<SalesRules> rules_;
    std::unique_ptr<SalesCustomer> customer_;
    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<RowSet> handlers_;
    std::unique_ptr<RowSet> methods_;
    QHBoxLayout* bottom_;
    bool saleTypeFixed_ = false;
    QVariantMap removedLine_;  // the line being removed, until the lines changed
    QCheckBox* historyBox_ = nullptr;
    std::function<void(RowSet&, const QString&)> readHistory_;
    QString historyShown_;  // the medicine the pane shows

private:
    // The print's steps: a ticket per copy; each top-level category's lines after its question.
    bool printTickets(const QString& layoutFile, int copies);
    void printByClass(const ChosenFormat& chosen, const BillPrintValues& values, int copies);
    // The entry's steps: the look-up, the checks of the medicine, the placement, the copy.
    bool medicineAccepted(const QVariantMap& medicine);
    int placeLine(const QString& medicineCode, int mode);
    void copyMedicine(int row, const QVariantMap& medicine);
    std::unique_ptr<RowSet> incompatibilities_;
    // The stock department, its warehouse and the handlers follow the department (also approved).
    void followDepartment(const QString& code, bool chosen = false);
    void fillHandlers();
    void runModal(const QString& windowClass, const QString& name, const QStringList& args);
    void managerSignOff();
};

}  // namespace sales
