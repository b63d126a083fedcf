// The transfer window (调拨单, kind DBD): goods of one department and warehouse (调出) for another
// (调入), valued for the receiving side at the applied price (适用价格) and leaving at their cost.
// A line takes its batch from the out-warehouse's stock, its cost CBJJ from that row and its price
// DJ by the applied price; DBCB = CBJJ × SL, DBCE = JE − DBCB. Saving, the checks and the posting
// are the kind's rules (TransferPosting.h); under GspCheck or FH_NEED only the review window
// approves.
#pragma once

#include "GoodsDocumentForm.h"
#include "TransferFill.h"
#include "TransferPosting.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace inventory {

class TFormKC_DBD : public TGoodsDocumentForm {
    Q_OBJECT
public:
    // reviewId not empty: the review window of that document (CreateForCheck).
    TFormKC_DBD(QWidget* owner, TFormDM& dm, bool asTab = true, const QString& reviewId = {});
    ~TFormKC_DBD() override;
    // The review centre's window: the document loaded at once into a read-only view with the
    // review panel; its approval requires the review columns (and FHSL = SL under FH_NEED).
    static TFormKC_DBD* CreateForCheck(QWidget* owner, TFormDM& dm, const QString& number);

    // The stock departments of the chosen out- and in-department, the in-department's scope.
    QString OutStockDept;
    QString InStockDept;
    QString InDeptScope;
    QString PriceBasis;  // the applied price caption
    QString PriceField;  // its field
    bool CheckMode = false;
    QString LastTraceCode;  // the trace code last typed or scanned

    // The applied price box: with a click every line is priced again (reprice false: the box's
    // caption only, as after a load or a department choice).
    void DBComboBox_JGClick(bool reprice);
    // Looks the medicine up into the current line, or an appended one: modes 1 picked, 2 typed,
    // 3 scanned text, 4 an extra barcode's medicine, 5 a trace code by its product prefix (gtin),
    // 6 the medicine of a booked trace code; batch narrows the out-warehouse's rows. Modes 5 and 6
    // book LastTraceCode on the filled line.
    bool LookupDrug(const QString& code, int mode, const QString& batch = {});
    // A typed or scanned trace code: refused when the document has it, else its medicine (and
    // batch) from where it is booked in stock, else from its prefix with the platform's batch.
    bool EnterTraceCode(const QString& code);
    // The scanning box's text: "+n" the quantity, a price while the price box is enabled, a trace
    // code, an extra barcode's medicine, any other text as scanned.
    void Edit_CodebarKeyPress();
    // The current line's trace codes (the quantity cell's button, hot key 405).
    void DBGridEh1Columns13EditButtonClick();
    // The code cell's button (hot key 402): the out-warehouse's stock picker, each code chosen
    // filling a line (the first the current one).
    void PickMedicinesClick();
    // The batch cell's button (hot key 403): a batch-costed line's batch from the out-warehouse.
    void PickBatchClick();
    bool RunCommand(int command) override;
    RowSet& traceCodes();
    // The review panel: the current line's signature by a reviewer of the out-department, every
    // line passed, the scan check counting into FHSL.
    void btSignClick();
    void btAllPassedClick();
    void btScanClick();
    void btDYPZClick();
    // A typed quantity: refused over the line's limit XDSL ("限调"); a batch line's spread over the
    // out-warehouse's batches, each share at its batch's cost.
    void SplitQuantity(int row, double quantity);
    void OutDepartmentChosen();
    void InDepartmentChosen();
    // The bulk fills (nothing saved, the sources untouched): every available row of the
    // out-warehouse in the chosen category; an approved stock-in; an approved transfer (sender
    // PopupMenu1_DBD) or replenishment request (any other); the rows of an Excel sheet. A database
    // error keeps the lines added so far, unsaved, and says so.
    void btALLClick();
    void PopupMenu1_RKDClick();
    void PopupMenu1_DBDClick(QAction* sender);
    void tbImportClick();

    QComboBox* DBLookupComboboxEh_DCBM;
    QComboBox* DBLookupComboboxEh_DCCK;
    QComboBox* DBLookupComboboxEh_DRBM;
    QComboBox* DBLookupComboboxEh_DRCK;
    QComboBox* DBLookupComboboxEh_JBR;
    QComboBox* DBComboBox_JG;
    QPlainTextEdit* DBMemo_BZ;
    QLabel* lbMessage;
    QLineEdit* Edit_Codebar;
    QLineEdit* Edit_YPMC;  // the current line's medicine
    QComboBox* DBLookupComboboxEh_LB;  // the medicine category the bulk fill takes ("%": all)
    QPushButton* btDYPZ;
    QPushButton* btALL;
    QToolButton* tbCK;
    QMenu* PopupMenu1;
    QAction* PopupMenu1_RKD;
    QAction* PopupMenu1_DBD;
    QAction* PopupMenu1_BHD;
    QAction* tbImport;
    QWidget* Panel_FH;
    QComboBox* DBComboBox_BZQK;
    QComboBox* DBComboBox_ZLZK;
    QComboBox* DBComboBox_FHJL;
    QLineEdit* Edit_FHR2;
    QPushButton* btSign;
    QPushButton* btAllPassed;
    QPushButton* btScan;

protected:
    bool lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell) override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    QString stockDepartment() const override;
    void focusHeaderField(const QString& column) override;
    void lineRemoving(int row) override;
    void closeEvent(QCloseEvent* event) override;
    QString pictureDepartment() const override { return OutStockDept; }
    // KCSL: the stock the out-warehouse holds of the printed line's medicine.
    std::optional<QVariant> printVariable(const QString& name, int line) const override;

private:
    void outChanged(bool chosen);
    void inChanged(bool chosen);
    void showHeader();
    // A filled line's price: its cost under the cost price, else the out-department's price.
    void priceLine(int row);
    // The price box clicked: the batch's cost in stock now, or the medicine's own price.
    void repriceLine(int row);
    void openOutBatches(RowSet& rows, const QString& drug, const QString& batch = {});
    // The medicines a look-up finds, with the out-warehouse's available stock as SL; without
    // negative stock only those it holds.
    void openDrugs(RowSet& drugs, const QString& code, MedicineLookup lookup);
    // Adding medicines needs the out-department, the out-warehouse and the in-department (the
    // first 'boxes' of those and the in-warehouse, in that order).
    bool requireDepartments(int boxes = 3);
    // A fill's start: an open unapproved document, its header written, the required boxes.
    bool fillStarts(int boxes);
    TransferFillContext fillContext() const;
    // Runs a fill with the grid held still; then the line costs and totals once, the first line
    // current unless toFirst is false. Its database error is told after the grid is back.
    void runFill(const std::function<int(TransferFill&)>& fill, bool toFirst = true);
    // The batch a line takes from a stock row (picked or typed): its dates, location, cost and
    // supplier; the price follows the cost only under the cost price.
    void takeBatch(int row, const QVariantMap& batch);
    void typedBatch(int row, const QString& typed);
    // After a refusal of a typed code: the line's code cell again, once the cell's editor is closed.
    void backToCodeCell(int row);
    void calculateLine(int row);
    void buildReviewPanel();
    void showReviewLine();
    QString lookupBatch_;  // the batch LookupDrug narrows to
    int lookupMode_ = 0;
    TransferSettings settings_;
    std::unique_ptr<RowSet> outDepartments_, inDepartments_, outWarehouses_, inWarehouses_, keepers_, categories_;
};

}  // namespace inventory
