// The till sale window "前台销售": a modal dialog, freed when it closes, over the sales frame with
// the till's kind (the delivery note as "XSD_POS"). It opens a sale by number (typed, drawn, by
// ID from a caller) or from a prescription, decides who buys at what prices (the sales frame's
// customer and member pricing, the store-wide discount of the department), and dispatches the
// till's hot keys and buttons. Lines, checks, payment, receipt, posting and held sales belong to
// the later till steps: their methods stand here and say what fills them.
#pragma once

#include "PrescriptionRules.h"
#include "SalesFrame.h"
#include "TillLineRules.h"
#include "TillPosting.h"
#include "TillReceipt.h"
#include "TillRules.h"
#include "TillState.h"

#include "lists/CheckoutVouchers.h"

#include <QDateTime>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormDM;

namespace devices {
class CustomerDisplay;
}
namespace sales {
class AutomaticPrescription;
struct PromotionContext;
}

namespace till {

using PromotionContext = sales::PromotionContext;

class TTillSaleFrame : public sales::TSalesDocumentForm {
    Q_OBJECT
public:
    // id: the sale to load (CreateWithID); prescription: the one a new sale starts from.
    TTillSaleFrame(QWidget* owner, TFormDM& dm, const QString& id = {}, const QString& prescription = {});
    ~TTillSaleFrame() override;

    // The shared state, the frame's own values (stock department, doses, discount, card,
    // prescription, price column) brought up to date first.
    TillState& state();

    // The next sale: a drawn number with [POS] DH (the scan box focused), else an empty editable
    // number box for the cashier to type into.
    void StartNewSale();
    void NewSaleNumber();
    void ApplyApprovalState();
    void UpdateQuantityCaption();
    void ShowPartnerBalances();
    // The whole-sale discount and price column of the customer (with the store-wide discount).
    void ApplyMemberPricing();
    bool RunCommand(int command) override;

    // Buttons and toolbar.
    void btDYClick();
    void tbSZBLClick();
    // The customer's purchase history, with the right POS_SEE_XFJL.
    void tbXFClick();
    void tbCLClick();
    void tbBHClick();
    // Hot key 421: the choice of the ticket (plain, insurance, chronic-illness insurance) whose
    // own format is set up.
    void PrintFormatSetup();
    // Hot key 495: the insurance card's customer, the card data kept across the customer change.
    void ReadInsuranceCardClick();

    // The receipt's page subtotal of the line (CurrentXJ) at the chosen format's rows per page.
    double CurrentXJ(int line) const;

    // The receipt: its three formats (loaded at creation, one again after its setup), the choice
    // by the sale's insurance record and the print with the chosen one.
    void LoadPosFormat();
    void LoadMedFormat();
    void LoadDisFormat();
    int ChoosePrintFormat();
    void PrintSale();
    // Every print of the till is the receipt's.
    void Print() override;
    bool PrintPosFormat();
    bool PrintMedFormat();
    bool PrintDisFormat();
    // The province message of an insurance sale printed with XSD_DIS, on a worker thread.
    void SendYH03Async();
    TillReceipt& receipt() { return receipt_; }
    // What the receipt's variables read of this sale.
    ReceiptState receiptState() const;
    // The sale's insurance record (its YB_JSXX row), empty for none.
    QVariantMap insuranceRecord() const;

    // The CODE of every trace-code row of the line's UID, each followed by a carriage return.
    void LineTraceCodesText(const QString& uid, QString& text) const;

    // The checks before a sale is held, printed unapproved, signed off or posted (TillChecks.h over
    // this window's sale, picker and state), each showing its own refusal: the header (RQ, due
    // date; customer, department, salesperson), the lines (the refused one current afterwards) and
    // the settlement lines (points, and the voucher numbers and coupon code into the state).
    bool CheckHeader();
    bool CheckLines();
    bool CheckSettlement();
    // The date picker's date and time: a new sale's the server's time, a stored one's RQ.
    QDateTime PickerDateTime() const;
    // The save (TillSave.cpp): a stored sale changed by another user stops it; unless skipChecks
    // (the posting, which checked before its payment) the header and the lines are checked,
    // always the settlement lines; then header, lines,
    // settlement lines, insurance record and trace codes are written unapproved in one
    // transaction, which a sale approved meanwhile makes write nothing. A failure is told after
    // the rollback and the edits stay. True when saved.
    virtual bool SaveSale(bool skipChecks);
    // Hot key 430: the manager's sign-off of the saved sale, then the sale as stored.
    void ManagerSignOff();
    // Filled by the till posting (601; 600 first makes SK the receivable).
    virtual void PostSale();
    // Filled by the held sales: hold (602) and retrieve (603).
    virtual void HoldSale();
    virtual void RetrieveSale();
    // 结算: the payment of the approved sale shown (TakePayment, its answer unused).
    virtual void SettleSale();

    // The payment (TillPayment.cpp): the checkout dialog over the sale's sets, the amounts shown on
    // the customer display and spoken; false when it was not confirmed.
    bool TakePayment();
    // The voucher rules and the coupon service the checkout's voucher entry uses.
    CheckoutVoucherServices VoucherServices();
    // The customer display of [Public] GXType on GXPort, opened with the window and reset at its
    // close; ShowOnDisplay(mode 2 total, 3 received, 4 change, 5 clear, value).
    void OpenDisplay();
    void ShowOnDisplay(int mode, double value);
    void CloseDisplay();
    devices::CustomerDisplay* display() const { return display_.get(); }
    // Filled by the prescription import: the prescription's lines into the new sale.
    virtual void LoadPrescription(const QVariantMap& prescription);
    // Filled by the scan box: a scanned or typed code.
    virtual void ScanEntered(const QString& code);

    // Controls of the till beside the frame's.
    QLabel* Title = nullptr;       // the banner
    QPlainTextEdit* Memo_Info = nullptr;
    QLabel* Label_Info = nullptr;
    QLabel* Label_YPMC = nullptr;  // the current line's medicine and price
    QLineEdit* Edit_Codebar = nullptr;
    QLabel* stLJJF = nullptr;
    QLabel* stSYJF = nullptr;
    QLabel* stGRZHYE = nullptr;    // 个人帐户余额
    QLineEdit* Edit_QDYS = nullptr;  // the previous sale's receivable, received and change
    QLineEdit* Edit_QDSK = nullptr;
    QLineEdit* Edit_QDZL = nullptr;
    QCheckBox* CheckBox_Price = nullptr;
    QCheckBox* CheckBox_Sound = nullptr;
    QCheckBox* CheckBox_SearchFast = nullptr;
    QPushButton* btLD = nullptr;   // 落单
    QPushButton* btGD = nullptr;   // 挂单
    QPushButton* btTD = nullptr;   // 提单
    QPushButton* btDY = nullptr;   // 打印
    QPushButton* btJS = nullptr;   // 结算
    QPushButton* btTC = nullptr;   // 退出
    QWidget* buttonPanel = nullptr;
    QAction* tbCL = nullptr;
    QAction* tbCF = nullptr;
    QAction* tbBH = nullptr;
    QAction* tbJD = nullptr;
    QAction* tbTillHotKey = nullptr;
    QAction* tbTillColumns = nullptr;
    QLabel* Image_Left = nullptr;  // the title panel's pictures
    QLabel* Image_Logo = nullptr;
    QWidget* PanelTitle = nullptr;
    // The promotions of the stock department in force now (its BM_ZPCX rows).
    RowSet SQL_BM_ZPCX;

    // The two rows of three buttons across the panel's width.
    void layOutButtons();
    // On a screen wider than 1024 pixels: the toolbar centred in the navigator's height, its left
    // edge beside the sale-type label.
    void scaledToScreen();

protected:
    bool lastPriceChosen() const override;
    void readOptions() override;
    void writeOptions() override;
    void numberDrawn(const QString& offered, const QString& drawn) override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeaderDate() override;
    void refreshControls() override;
    void amountEntered(const QString& column, const QString& typed) override;
    void totalChanged() override;
    void customerEntered(const sales::SalesCustomer::Result& result) override;
    void closeEvent(QCloseEvent* event) override;
    void documentLeft() override;

    // ---- Lines and medicine entry (TillLines.cpp, TillEntry.cpp) ----
public:
    // The entry of a medicine by kind (1 picked, 2 typed, 3 scanned text, 4 scanned code, 5 a trace
    // code without a stock record, 6 with one): department, search, the dispensing checks, the
    // line (added up, current, inserted before a filled one), its fill, gift scheme, batch,
    // warehouse, price, the incompatibility warning and the trace code.
    bool InputYP(const QString& code, int mode, const QString& batch = {}, const QString& receiptBatch = {}) override;
    // The totals: mode 0 the current line's promotions and the purchase limit first (a refusing
    // limit sums nothing), 1 the sums only; then the footers.
    void RecalcTotals(int mode);
    // The last run's totals.
    TillTotals Totals;
    // Filled by the till promotions: the current line's gift and bundle, the spend tiers.
    virtual void ApplyGiftPromotion(int row);
    virtual void ApplySpendReduction();
    virtual void AddBundle(int row);
    // False when the line exceeds the purchase limit (it says why).
    virtual bool CheckPurchaseLimit(int row);
    // The first line whose medicine is incompatible with the one on 'row': one warning.
    void WarnIncompatibility(int row);
    // The price and location routines on the current line.
    double LastSalePrice();
    double PromotionPrice();
    double DeptPrice(const QString& column, double fallback);
    QString LineLocation(const QString& current, int mode);
    // A batch typed or scanned into the line (SCPH).
    void BatchTyped(int row, const QString& typed);

protected:
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    bool lineRemovable(int row) override;
    void pickBatch() override;
    void enterTraceCodes() override;
    void refreshFooters() override;
    void removeGiftLines(const QVariantMap& removedLine) override;

private:
    // The sale settled at the insurer by its checkout and not yet approved: its record as the
    // module answered, and its number (both empty when there is none).
    void keepCheckoutSettlement();
    // Leaving that sale unsaved undoes the settlement at the insurer once (CancelCheckout,
    // journal reversed); refused, the row stays pending for the till's start list.
    void undoAbandonedCheckout();
    QVariantMap checkoutRecord_;
    QString checkoutSale_;
    void setUpLines();
    // The promotions' view of the window (TillPromotions.h), and the grid after they wrote.
    PromotionContext promotionContext();
    void showPromotedLines(int linesBefore, int current);
    void sumTotals(int mode, int row);
    bool medicineAllowed(const QVariantMap& medicine);
    void insuranceNotice(const QVariantMap& medicine);
    void fillLine(int row, const QVariantMap& medicine);
    void batchWarehouse(int row, const QString& code, const QString& name, const QString& location);
    bool summing_ = false;
    // ---- end of lines and medicine entry ----

    // ---- Scan box, held sales, online-store orders (TillScan.cpp, TillHeld.cpp, TillOnlineOrder.cpp) ----
public:
    // A scanned trace code: the stock department's latest approved record of it (gone out or
    // already in the sale: refused, unless its medicine is sold by the piece) gives medicine and
    // batches (kind 6); without one kind 5, with the platform's batch under [Public] Msfx_Auto.
    bool ScanTraceCode(const QString& code);
    // Enter on an empty scan box: on to the salesperson with [POS] BX, else to the post button.
    void EmptyScanEntered();
    // After the held-sales list, chosen or not: the sale on the screen takes the operator as its
    // maker and the server's time in the date picker.
    void TakeUpRetrievedSale();
    // 接单[&J]: an online-store order (the registry's picker, the cloud's order and confirmation)
    // into the sale's lines, then the totals with promotions.
    void tbTakeOrderClick();
    // ---- end of scan box, held sales, online-store orders ----

    // ---- Prescription import (TillPrescription.cpp) ----
public:
    // 处方: an approved sale opens its prescription (the veterinary window in that edition); an
    // open one, with a department, takes the picker's prescription (none: the link is dropped)
    // and loads it.
    void tbCFClick();
    // The prescription of PrescriptionId into the sale: the ephedrine limit (the buyer registered
    // first when unknown), the header, only non-prescription lines kept, each prescription line
    // over the free batches by expiry (or its trace codes through the entry), priced as entered,
    // then every line raised by the ratio once. False when it stopped before touching the lines.
    bool LoadCFD(const sales::PrescriptionBuyer& buyer);
    // One prescription line's trace codes, each through the entry: kind 6 on its booked-in batch,
    // else kind 5 with the trace platform's batch.
    void LoadTraceCodeLines(const QString& traceCodes);
    // The national e-prescription taken with the prescription (its number and the review's
    // identifier), for the posting's upload; empty when none.
    QString HiRxNo;
    QString RxCheckBizSn;

private:
    // The sale shown when the e-prescription was last kept: a reload of it keeps the e-prescription.
    QString rxSale_;
    bool registerBuyer(const QString& notice, sales::PrescriptionBuyer& buyer);
    void loadStockLines(const sales::PrescriptionLine& item);
    void priceImportedLine(int row, const QVariantMap& medicine);
    // ---- end of prescription import ----

    // ---- posting (TillPost.cpp) ----
private:
    // The steps after a committed posting, by name in their order (RunAfterPosting); settledNow:
    // the message ID of this posting's settlement, empty when it made none.
    QList<AfterPostingStep> afterPostingSteps(const QString& settledNow);
    SettlementCalls postingSettlementCalls();
    CouponService postingCouponService();
    bool postingCardAccepted();
    bool uploadElectronicPrescription(const QVariantMap& record);
    // The window's automatic prescriptions, the default's values kept while it stays open.
    std::shared_ptr<sales::AutomaticPrescription> prescriptions_;
    // ---- end of posting ----

private:
    void build();
    void readSettings();
    void applyRights();
    void showBanner();
    // The store-wide discount of the stock department today, then the member pricing again.
    void followStoreWide();
    void showLineName();
    void newSaleDefaults(GoodsDocument& d);
    // The three pictures of the title panel.
    void showBitmaps();
    void placeToolbar();
    bool printWith(int kind);
    TillReceipt receipt_;
    // The new sale as its defaults left it (documentState), to tell them from the cashier's
    // edits; empty: none.
    QByteArray untouchedState_;
    bool takeUntouchedState_ = false;
    TillState state_;
    std::unique_ptr<devices::CustomerDisplay> display_;
    QString initialId_;
    QString salespersonFirst_;  // the admin's default salesperson
};

}  // namespace till

class TFormXS_XSD_POS : public TGoodsDocumentDialog {
    Q_OBJECT
public:
    explicit TFormXS_XSD_POS(QWidget* owner, TFormDM& dm);
    static TFormXS_XSD_POS* CreateWithID(QWidget* owner, TFormDM& dm, const QString& id);
    static TFormXS_XSD_POS* CreateForPrescription(QWidget* owner, TFormDM& dm, const QString& prescription);

    till::TTillSaleFrame& sale() { return *sale_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TFormXS_XSD_POS(QWidget* owner, TFormDM& dm, till::TTillSaleFrame* frame);
    TFormDM& dm_;
    till::TTillSaleFrame* sale_;
    bool shown_ = false;
    bool scaled_ = false;
};
