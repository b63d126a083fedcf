// The purchase return window (采购退货单, kind THD over THD_ZB, THD_MX, the settlement lines
// THD_JS and the outgoing trace codes): the purchase frame with the return's header (collection
// term, invoice, balances, whole-document discount, settlement method), its lines (each leaves
// one stock row, earliest expiry first; the batch picker, a typed batch, a typed quantity split
// over the batches; trace codes booked outgoing) and totals, and a review view for the approval
// centre (CreateForCheck: read-only, no tab, no hot keys, the review fields of the current line,
// a silent save at closing). The line rules without window are in PurchaseReturnLines.h.
#pragma once

#include "PurchaseFrame.h"
#include "PurchaseKinds.h"
#include "PurchaseReturnLines.h"

#include "db/RowSet.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace purchasing {

class TFormCG_THD : public TPurchaseDocumentForm {
    Q_OBJECT
public:
    TFormCG_THD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormCG_THD() override;
    // The approval centre's review window of one return, loaded at once; shown modally and freed
    // by the caller.
    static TFormCG_THD* CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id);

    // How AddMedicineLine came by the code beyond the frame's: a trace code with an approved
    // incoming record, looked up by that record's medicine.
    enum { TraceRecord = 6 };
    // Looks a medicine with stock up and fills a line with its first batch (Batch: only rows of
    // that production batch); true when a line was filled.
    bool AddMedicineLine(const QString& code, int mode, const QString& batch = {});
    // The lines' discount amounts, the header totals, the amounts to settle and the footers.
    void CalcTotals();
    // The supplier's last stock-in prices of the line's medicine copied into the line; the price
    // of the pricing basis (0: none).
    double GetLastSupplierPrice(int row);

    // Supplier entry: typed text, or a code the program chose (the default supplier, the picker,
    // the price box). True when a supplier was entered.
    bool EnterSupplier(const QString& code, bool typed);
    void ShowPartnerBalances();
    // ZDZK changed: every line takes it as its discount.
    void WholeDiscountChanged();
    void SettlementMethodChosen();
    void PaidNowChanged();
    void btAssignJEClick();
    // The medicine column's button (command 402): the in-stock picker, each code entered in turn.
    void PickMedicinesClick() override;
    // The batch column's button (command 403): the stock batches of the line's medicine.
    void PickBatchClick();
    // The quantity column's button (command 405): the line's outgoing trace codes.
    void TraceCodesClick();
    void btJSLCClick();
    void btDYPZClick();
    void btOKClick() override;
    void btNotOKClick() override;

    void btTSClick() override;
    void cbBMChange() override;
    bool RunCommand(int command) override;
    QString exportTitle() const override;
    QString pictureDepartment() const override;

    RowSet& settlementLines() { return doc_->side(0); }
    RowSet& traceCodes() { return doc_->side(1); }
    RowSet& methods() { return *methods_; }

    bool ReviewMode = false;
    double WholeDiscount = 100;
    QString StockDept() const { return entry_->stockDept; }
    QString LastTraceCode;
    // Set by the allocation dialog while it lays the received amount out over the settlement lines.
    bool allocating = false;

    QComboBox* ComboBox_PJLX;
    QLineEdit* Edit_PJHM;
    QComboBox* DBComboBox_QX;
    QLabel* stYUFYE;
    QLabel* stYINFYE;
    QLabel* stYINSYE;
    QLineEdit* Edit_Codebar;
    QCheckBox* CheckBox_Price;
    QLineEdit* DBEdit_YS;  // YJS
    QLineEdit* DBEdit_XS;  // XJS
    QLineEdit* DBEdit_TJ;  // TJE
    QLineEdit* DBEdit_HJ;  // ZHJ
    QComboBox* cbJSFS;
    QPushButton* btAssignJE;
    QPushButton* btJSLC;
    QPushButton* btDYPZ;
    QToolButton* tbCK;
    QWidget* Panel5;
    QWidget* Panel_FH;
    QComboBox* DBComboBox_BZQK;
    QComboBox* DBComboBox_ZLZK;
    QComboBox* DBComboBox_FHJL;
    QLineEdit* DBEdit_FHR2;
    QLineEdit* DBEdit_ZDR;
    QLineEdit* DBEdit_SHR;

protected:
    QString stockDepartment() const override;
    bool supplierTyped(const QString& typed) override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    void lineRemoving(int row) override;
    void linesChanged() override;
    void refreshFooters() override;
    void closeEvent(QCloseEvent* event) override;
    void documentLeft() override;

private:
    TFormCG_THD(QWidget* owner, TFormDM& dm, const QString& reviewId);
    void build();
    // The header's supplier row read again and its balances shown.
    void showSupplier();
    // After BMBM changed or was loaded: stock department, default warehouse, handlers; refill:
    // every line gets the department's warehouse; clearHandler: JBRBM, JBRMC cleared.
    void departmentChanged(bool refill, bool clearHandler);
    // The filled line's batch, warehouse, location, quantity and price (the entry's priceLine).
    void completeLine(int row, const RowSet& drug, int drugRow);
    // The entry's beforeFill: the medicine's batches read, and with PH_Auto the chooser.
    bool chooseBatch(const RowSet& drug, int drugRow);
    OutgoingLines lineContext() const;
    void repriceLines();
    void showReturnHeader();
    void showReviewFields();
    void showMakers();
    void reviewFieldChosen(QComboBox* box, const QString& field);
    // A typed trace code: not twice on the document, then a line of its medicine and batch.
    void typedTraceCode(const QString& code);
    // The typed quantity split over the batches (CB "A", a quantity above 0); false: taken as typed.
    bool splitQuantity(int row, const QString& typed);
    void typedBatch(int row, const QString& typed);
    void typedWarehouse(int row, const QString& typed);

    std::unique_ptr<RowSet> methods_;   // SQL_BM_JSFS
    std::unique_ptr<RowSet> supplier_;  // SQL_BM_WLDW
    std::optional<OutgoingBatch> pendingBatch_;  // the batch chooseBatch took for completeLine
    QString wantedBatch_;                        // AddMedicineLine's Batch
    bool hideCost_ = false;
};

}  // namespace purchasing
