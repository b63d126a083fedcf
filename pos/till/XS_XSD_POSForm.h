// The till sale window "前台销售": a modal dialog, freed when it closes, over the sales frame with
// the till's kind (the delivery note as "XSD_POS"). It opens a sale by number (typed, drawn, by
// ID from a caller) or from a prescription, decides who buys at what prices (the sales frame's
// customer and member pricing, the store-wide discount of the department), and dispatches the
// till's hot keys and buttons. Lines, checks, payment, receipt, posting and held sales belong to
// the later till steps: their methods stand here and say what fills them.
#pragma once

#include "SalesFrame.h"
#include "TillReceipt.h"
#include "TillRules.h"
#include "TillState.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormDM;

namespace till {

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

    // The customer display, filled by the display's step: opened at creation, shown a value
    // (mode 2 total, 3 received, 4 change, 5 clear), closed when the window closes.
    virtual void OpenDisplay();
    virtual void ShowOnDisplay(int mode, double value = 0);
    virtual void CloseDisplay();
    // The CODE of every trace-code row of the line's UID, each followed by a carriage return.
    void LineTraceCodesText(const QString& uid, QString& text) const;

    // Filled by the till checks before posting: the save with (or without) its checks.
    virtual bool SaveSale(bool checks);
    // Filled by the till posting (601; 600 first makes SK the receivable).
    virtual void PostSale();
    // Filled by the held sales: hold (602) and retrieve (603).
    virtual void HoldSale();
    virtual void RetrieveSale();
    // Filled by the till payment: settle an approved sale.
    virtual void SettleSale();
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
    QLabel* stGRZH = nullptr;      // 个人帐户余额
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
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void refreshControls() override;
    void amountEntered(const QString& column, const QString& typed) override;
    void totalChanged() override;
    void customerEntered(const sales::SalesCustomer::Result& result) override;
    void closeEvent(QCloseEvent* event) override;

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
    till::TTillSaleFrame* sale_;
    bool shown_ = false;
    bool scaled_ = false;
};
