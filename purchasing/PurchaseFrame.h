// The purchase frame: the goods-document frame with the purchase header (supplier with its
// picker button, department, buyer, note) and the purchase line entry. The order, receipt and
// acceptance windows derive from it and give their kind.
#pragma once

#include "PurchaseEntry.h"
#include "PurchaseReturnLines.h"

#include "GoodsDocumentForm.h"

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace purchasing {

class TPurchaseDocumentForm : public TGoodsDocumentForm {
    Q_OBJECT
public:
    // Which departments the header's box offers: the stock-in's also lists the clinic sections.
    enum class Departments { WithoutClinicSections, WithClinicSections };
    TPurchaseDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                          bool asTab = true, Departments departments = Departments::WithoutClinicSections);
    ~TPurchaseDocumentForm() override;

    PurchaseEntry& entry() { return *entry_; }
    bool RunCommand(int command) override;

    // The supplier code's text entry, the picker button, the department and buyer boxes.
    virtual void Edit_DWBMExit();
    virtual void btTSClick();
    virtual void cbBMChange();
    void cbYGChange();
    // The medicine picker on the current line (command 402, the code cell's "...").
    virtual void PickMedicinesClick();

    QLineEdit* Edit_DWBM;
    QLineEdit* Edit_DWMC;
    QToolButton* btTS;
    QComboBox* cbBM;
    QComboBox* cbYG;
    QLineEdit* Edit_BZ;

protected:
    // The entry modes' look-up and fill: the purchase entry, whose fill goes through the kind's
    // priceLine, which sets filledLine_ (entry().addedNew tells that the picker's add-new mode
    // entered the medicine).
    bool lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell) override;
    // Typed supplier text (not the current code): true when a supplier was entered.
    virtual bool supplierTyped(const QString& typed);
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    // A refused save's supplier, department or buyer gets the focus.
    void focusHeaderField(const QString& column) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    // The header into the controls.
    void showHeader();
    // The codes a medicine picker returned: each entered by 'enter' (true when it filled the
    // current line), a new line inserted after the current one before each further code.
    void enterPickedCodes(const QStringList& codes, const std::function<bool(const QString&)>& enter);
    void fillBuyers();
    // A line source may start: an open, unapproved document, with a department when asked for
    // (else "请先填写[部门]！" and the box gets the focus); the header boxes written.
    bool fillStarts(bool needsDepartment);
    // After a fill: the header, totals and lines shown again, the first line current when lines
    // came, a failed read named.
    void fillEnded(int copied, const QString& failure);
    // The upstream bills into the lines (the receipt's and the acceptance's 参考): the department,
    // the bill's picker, its lines fetched, filled with the recalculation guard off and the grid
    // repainting nothing until the fill ended however it ends, then fillEnded; the items that
    // match no medicine are listed. 'step' runs on each filled line once its quantity is set.
    void copyWholesalerBill(const std::function<void(int row)>& step);
    void copyTraceBill(const std::function<void(int row)>& step);
    // The reference picker's choice of a source to copy, trimmed. A source whose copy the
    // document already holds (its claim waits for the save, so the picker still offers it) is
    // refused with "该单据已经参考过！": its lines would come twice. Empty: nothing to copy.
    RefPickResult pickSourceToCopy(const RefPickRequest& request);
    // The order, receipt and acceptance: a red, read-only line under the header names the
    // stock-in a document was generated from (its ID_RKD), so nobody takes it for a real check.
    void showGeneratedMark();
    QLabel* lbGenerated = nullptr;

    std::unique_ptr<PurchaseEntry> entry_;
    std::unique_ptr<RowSet> departments_;  // SQL_BM_BM
    std::unique_ptr<RowSet> buyers_;       // SQL_BM_YG

};

// A purchase document settled with its supplier (the stock-in, the return): the supplier's row
// and balances, the invoice and the term, the whole-document discount, the settlement method with
// its settlement lines (side set 0) and the amounts to settle, the totals and footers, the trace
// codes beside the lines (side set 1). The window builds its own layout with buildInvoiceFields
// and gives the boxes the shared steps write (amountBoxes, lastPriceBox); the hooks say where
// the kinds differ.
class TSettledPurchaseForm : public TPurchaseDocumentForm {
    Q_OBJECT
public:
    TSettledPurchaseForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                         bool asTab = true, Departments departments = Departments::WithClinicSections);
    ~TSettledPurchaseForm() override;

    // Supplier entry: typed text, or a code the program chose (the default supplier, the picker,
    // the price box). True when a supplier was entered; a typed one that was not gets the focus.
    bool EnterSupplier(const QString& code, bool typed);
    void ShowPartnerBalances();
    // ZDZK changed: every line takes it as its discount.
    void WholeDiscountChanged();
    void SettlementMethodChosen();
    // YJS, WJS, EJS from the total (settledTotal_), TJE and XJS (not while approved).
    void AmountsToSettle();
    // XJS changed: the whole amount onto the first settlement line (not while allocating).
    void PaidNowChanged();
    // The price box clicked: the current supplier entered again (re-pricing while it is checked).
    void CheckBoxPriceClick();
    // The allocation dialog for a method standing for several; then the focus on approval.
    void btAssignJEClick();
    void btJSLCClick();
    virtual void btDYPZClick();
    // The batch column's button (command 403) where the lines leave stock rows (the return, the
    // correction): the stock batches of the current line's medicine.
    void PickBatchClick();
    // The lines' discount amounts, the header totals, the amounts to settle and the footers (a
    // kind with totals of its own replaces it; the line and supplier steps call it).
    virtual void CalcTotals();
    // The supplier's last stock-in prices of the line's medicine copied into the line; the price
    // of the pricing basis (0: none).
    double GetLastSupplierPrice(int row);

    void btTSClick() override;
    void cbBMChange() override;
    // Export title: the company and the caption; the picture shows the stock department's stock.
    QString exportTitle() const override;
    QString pictureDepartment() const override;

    RowSet& settlementLines() { return doc_->side(0); }
    RowSet& traceCodes() { return doc_->side(1); }
    RowSet& methods() { return *methods_; }

    double WholeDiscount = 100;
    // Set by the allocation dialog while it lays the paid amount out over the settlement lines.
    bool allocating = false;

    QComboBox* ComboBox_PJLX = nullptr;
    QLineEdit* Edit_PJHM = nullptr;
    QLabel* stYUFYE = nullptr;
    QLabel* stYINFYE = nullptr;
    QLabel* stYINSYE = nullptr;
    QComboBox* cbJSFS = nullptr;
    QPushButton* btAssignJE = nullptr;
    QPushButton* btJSLC = nullptr;
    QPushButton* btDYPZ = nullptr;
    QLineEdit* Edit_Codebar = nullptr;

protected:
    // The term box (header column termColumn, label with the days' items) at (2, 2), the invoice
    // type and number at (3, 1) and (3, 2), the three balances on row 4; the invoice type read
    // from the workstation's section of the kind.
    QComboBox* buildInvoiceFields(const QString& termLabel, const QString& termColumn);
    // The boxes of YJS, XJS, TJE and ZHJ: shown by showSettledHeader; XJS and TJE typed in with
    // their labels (refused aloud once approved); without the right JETJ the reduction stays
    // read-only. Called once the boxes exist.
    struct AmountBoxes {
        QLineEdit* due = nullptr;
        QLineEdit* paidNow = nullptr;
        QLineEdit* reduction = nullptr;
        QLineEdit* total = nullptr;
        QString paidNowLabel;
    };
    void useAmountBoxes(const AmountBoxes& boxes);
    // The box "使用当前供货商最近一次供货价格": checked, an entered supplier re-prices the lines;
    // a click enters the supplier again.
    void useLastPriceBox(QCheckBox* box);
    // The invoice type index kept for the workstation at closing.
    void writeInvoiceType();
    // The settlement footer under the lines (the return's and the correction's): a panel whose
    // amount boxes and method box the kind creates and lays out in its order, closed by
    // endFooterPanel: the allocation button on assignRow, the settlement history and voucher
    // buttons, the maker and the approver, all connected. Returns the panel.
    QWidget* beginFooterPanel();
    QLineEdit* footerEdit(const char* name, bool readOnly);
    QComboBox* footerMethodBox();
    void footerLabelled(int row, int column, const QString& label, QWidget* control, int tag);
    void endFooterPanel(int assignRow);
    // The footer's maker and approver.
    void showMakers();

    // The kinds whose lines leave stock rows (the return, the correction). The entry: medicines
    // with available stock (only those, unless negative stock is allowed), no new medicine, no
    // supplier needed, no quality checks; the batch and warehouse columns' buttons.
    void useOutgoingEntry();
    // The build's end: without the cost right the amount received (paidNow) is not typed; with
    // negative stock the production date, expiry and warehouse typed; the settlement methods read.
    void finishOutgoingBuild(QLineEdit* paidNow);
    // A created document names its default settlement method.
    void nameDefaultMethod();
    // After the window closed: the invoice type kept, the supplier and methods closed.
    void settledWindowClosed();
    // The department comes first: without one it is asked for (told, the department box focused;
    // true).
    bool lacksDepartment();
    // The line routines' context: the stock department, its and the last warehouse, negative stock.
    virtual OutgoingLines lineContext() const;
    // The entry's beforeFill: the medicine's batches (only those of 'batch' when given) read, and
    // with PH_Auto the chooser; the batch taken waits in pendingBatch_ for the fill. False: the
    // chooser was closed.
    bool chooseBatch(const RowSet& drug, int drugRow, const QString& batch = {});
    // The stock department's in-stock picker; each code entered in turn by 'enter'.
    void pickStockMedicines(const std::function<bool(const QString&)>& enter);
    // A picked or typed batch onto the line (known: a stock row stands behind it).
    virtual void putLineBatch(int row, const OutgoingBatch& batch, bool known, bool typed);
    // A batch typed into the line, looked up in the stock department.
    void typedBatch(int row, const QString& typed);
    // The typed quantity spread over the batches by splitLines_ (CB "A", a quantity above 0);
    // false: taken as typed.
    bool splitQuantity(int row, const QString& typed);
    // The typed batch, quantity, expiry and warehouse of such a line; no value: another field.
    std::optional<bool> outgoingLineText(int row, const QString& field, const QVariant& value);
    // Commands 402 (the medicine picker) and 403 (the batch picker) while the document is editable.
    bool outgoingLineCommand(int command);
    // The scanning box: the settlement methods' codes, and a scanned one chosen (not once approved).
    QStringList settlementScanCodes() const;
    void scannedSettlementCode(const QString& code);

    // Hooks. A supplier entered (its row read): the kind's term. The lines re-priced for the
    // supplier. The stock department resolved. The header's amounts shown (the kind adds its own).
    virtual void supplierEntered() = 0;
    virtual void repriceLines() {}
    virtual void stockDepartmentResolved() {}
    virtual void showSettledHeader();

    QString stockDepartment() const override;
    bool supplierTyped(const QString& typed) override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    void lineFieldChanged(int row, const QString& field) override;
    void lineRemoving(int row) override;
    void linesChanged() override;
    void refreshFooters() override;
    void documentLeft() override;
    bool RunCommand(int command) override;

    // The header's supplier: its row, its business scope for the entry checks, its balances.
    void showSupplier();
    // After BMBM changed or was loaded: stock department, default warehouse, handlers; refill:
    // every line gets the department's warehouse; clearHandler: JBRBM, JBRMC cleared.
    void departmentChanged(bool refill, bool clearHandler);
    // The line has no medicine yet: told ("药品编码"), and with focus the code cell gets it.
    bool lineNeedsMedicine(int row, bool focus);
    // A code typed into the code cell (not empty): refused on a line that carries trace codes
    // (the kind's message), else the line current and the code entered by 'enter'.
    void typedLineCode(int row, const QString& refusal, const std::function<void()>& enter);
    // A warehouse code typed into the line: the stock department's enabled one, else the picker.
    void typedWarehouse(int row, const QString& typed);

    std::unique_ptr<RowSet> methods_;   // SQL_BM_JSFS
    std::unique_ptr<RowSet> supplier_;  // SQL_BM_WLDW
    bool hideCost_ = false;
    AmountBoxes amounts_;
    QComboBox* termBox_ = nullptr;
    QString termColumn_;
    QCheckBox* lastPriceBox_ = nullptr;
    QWidget* footerPanel_ = nullptr;
    QGridLayout* footerGrid_ = nullptr;
    QLineEdit* makerBox_ = nullptr;
    QLineEdit* approverBox_ = nullptr;
    // The header total the amounts to settle start from; whether command 406 asks for the whole
    // discount (a kind without one leaves the command alone).
    QString settledTotal_ = QStringLiteral("ZHJ");
    bool wholeDiscountCommand_ = true;
    // A department change refills the lines' warehouses (the price correction keeps them).
    bool refillsLineWarehouses_ = true;
    // The batch chooseBatch took for the fill; how a typed quantity is spread over the batches, and
    // whether the lines it wrote name the warehouse the next line starts from.
    std::optional<OutgoingBatch> pendingBatch_;
    using QuantitySplit = QList<int> (*)(const OutgoingLines&, GoodsDocument&, int, double, const QList<OutgoingBatch>&,
                                         const OutgoingMedicine&);
    QuantitySplit splitLines_ = nullptr;
    bool splitRemembersWarehouses_ = false;
};

}  // namespace purchasing
