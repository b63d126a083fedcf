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

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace purchasing {

class TFormCG_THD : public TSettledPurchaseForm {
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
    // The medicine column's button (command 402): the in-stock picker, each code entered in turn.
    void PickMedicinesClick() override;
    // The quantity column's button (command 405): the line's outgoing trace codes.
    void TraceCodesClick();
    void btDYPZClick() override;
    // 参考: the lines of an approved stock-in of the stock department (and supplier), chosen in the
    // reference-document picker, appended (the empty current line first); ID_RKD names it.
    void tbCKClick();
    // Enter in the scanning box: a quantity or price for the current line, a settlement method, a
    // trace code (its incoming record's batch, else the platform's), an extra barcode's medicine
    // or a text searched; the box is emptied after every entry.
    void Edit_CodebarEnter();
    // The review panel: the current line signed by a reviewer of the stock department (FHR2); every
    // line judged fit.
    void btSignClick();
    void btAllPassedClick();
    void btOKClick() override;
    void btNotOKClick() override;

    bool RunCommand(int command) override;

    bool ReviewMode = false;
    QString StockDept() const { return entry_->stockDept; }
    QString LastTraceCode;
    QComboBox* DBComboBox_QX;
    QCheckBox* CheckBox_Price;
    QLineEdit* DBEdit_YS;  // YJS
    QLineEdit* DBEdit_XS;  // XJS
    QLineEdit* DBEdit_TJ;  // TJE
    QLineEdit* DBEdit_HJ;  // ZHJ
    QToolButton* tbCK;
    QWidget* Panel5;
    QWidget* Panel_FH;
    QComboBox* DBComboBox_BZQK;
    QComboBox* DBComboBox_ZLZK;
    QComboBox* DBComboBox_FHJL;
    QLineEdit* DBEdit_FHR2;
    QPushButton* btSign;
    QPushButton* btAllPassed;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void refreshControls() override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void refreshFooters() override;
    void closeEvent(QCloseEvent* event) override;
    void documentLeft() override;
    // A supplier entered: the collection term from its credit days.
    void supplierEntered() override;
    void repriceLines() override;
    // The amounts, the maker and the approver.
    void showSettledHeader() override;
    // The frame's context with the pricing basis.
    OutgoingLines lineContext() const override;
    // A typed batch without a cost of its own takes the medicine's purchase price.
    void putLineBatch(int row, const OutgoingBatch& batch, bool known, bool typed) override;

private:
    TFormCG_THD(QWidget* owner, TFormDM& dm, const QString& reviewId);
    void build();
    // The filled line's batch, warehouse, location, quantity and price (the entry's priceLine).
    void completeLine(int row, const RowSet& drug, int drugRow);
    void showReviewFields();
    void reviewFieldChosen(QComboBox* box, const QString& field);
    // A typed trace code: not twice on the document, then a line of its medicine and batch.
    void typedTraceCode(const QString& code);
    QString wantedBatch_;  // AddMedicineLine's Batch
};

}  // namespace purchasing
