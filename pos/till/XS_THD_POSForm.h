// The till return window "前台退货": a modal dialog, freed by its caller, over the sales frame with
// the till return's kind (the sales return "XTD" as "XTD_POS"). The cashier takes goods back from a
// customer or member priced for them, by picker, code, barcode or trace code, with batch,
// warehouse, doses and discount; the lines are recomputed at every edit. The checks, save,
// allocation, print, approval and the fill from a sale come with their own steps: until then the
// approve, allocation and print buttons stay disabled.
#pragma once

#include "SalesFrame.h"
#include "TillReturnLines.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormDM;

namespace till {

// The columns of the sale picker of 参考[&K]: the till's sale headers with their titles and widths.
QList<RefColumn> ReturnSourceColumns();

class TTillReturnFrame : public sales::TSalesDocumentForm {
    Q_OBJECT
public:
    // id: the return to show (CreateWithID); empty: a new one when the window is shown.
    TTillReturnFrame(QWidget* owner, TFormDM& dm, const QString& id = {});
    ~TTillReturnFrame() override;

    // The next return: a drawn number of "XTD" with [POS] DH (the scan box focused), else an empty
    // editable number box for the cashier.
    void StartNewBill();
    // The customer's balances and member flags, and the price level the lines are priced at.
    void ShowWLDWYE();
    void ApplyCustomerPricing();
    // The header's customer entered again, as the program: every line repriced.
    void RepriceForCustomer();
    // The medicine entry (1 picked, 2 typed into the code cell, 3 scanned text, 4 a code found by
    // its barcode, 5 a trace code); true when a line was filled.
    bool LookupDrug(const QString& code, int mode);
    bool InputYP(const QString& code, int mode, const QString& batch = {}, const QString& receiptBatch = {}) override;
    // The totals and points of the lines, with the footers.
    void CalcTotal(int editedLine = -1) override;
    void UpdateQuantityCaption();
    bool RunCommand(int command) override;
    void tbXFClick();
    // The checks and the save (TillReturnSave.cpp): the header completed (date, due date, invoice
    // kind, the sale returned) with customer, department and salesperson required; the lines
    // (empty ones dropped, the others numbered, the first lacking item named); the settlement
    // lines and the points; the save of header, lines, settlement lines and trace codes in one
    // transaction after a stored return's state is read again (skipChecks: the approval ran the
    // header and line checks itself). Each tells its own refusal.
    bool CheckHeader();
    bool CheckLines();
    bool CheckJS();
    bool SaveBill(bool skipChecks);
    // The allocation dialog over the settlement lines and the insurance row; true on OK.
    bool AssignSettlement();
    // One press: right, checks, allocation, save, the question when nothing is paid now, the
    // member's card, then the posting in its own transaction; "审核成功！", the print when ticked
    // and the next return. A failure is told after the rollback and the return read again.
    void btOKClick() override;
    void btAssignJEClick() override;
    // The print: the right, an unapproved return saved with its checks first.
    void btPrintClick();
    // 参考[&K]: the return filled from the sale it returns (TillReturnFill.cpp).
    void tbCKClick();

    // The options and rights read at creation.
    bool AutoNumber = true;           // [POS] DH
    bool AddUpSameDrug = false;       // [POS] LJ
    bool SalespersonRequired = false; // [POS] BX
    bool DenyDeleteLine = false;      // POS_DeleteYP missing
    bool HideStockQty = false;        // POS_SEE_KCSL missing
    // The window's remembered values.
    double WholeDiscount = 100;
    QString ChosenDept;
    QString SourceSaleID;             // the sale returned (set by the fill from a sale)
    QString SourcePrescription;
    bool FillingFromSale = false;
    QString DefaultMethod, DefaultMethodName;  // [Public] JSFS and its name
    bool IsNewBill() const;
    bool IsMember() const;
    bool DoublePoints() const;

    // Controls of the till return beside the frame's.
    QWidget* PanelTitle = nullptr;
    QLabel* Image_Left = nullptr;
    QLabel* Image_Logo = nullptr;
    QLabel* lbTitle = nullptr;
    QLabel* lbInfo = nullptr;
    QPlainTextEdit* Memo_Message = nullptr;
    QLineEdit* DBEdit_YPMC = nullptr;
    QPushButton* btAssign = nullptr;  // "结算(&J)"
    QPushButton* btPrint = nullptr;
    QPushButton* btExit = nullptr;
    QCheckBox* CheckBox_Print = nullptr;
    QCheckBox* CheckBox_Price = nullptr;
    QAction* tbCK = nullptr;
    // The settlement methods (BM_JSFS enabled, by code).
    RowSet& settlementMethods() { return *methodRows_; }

protected:
    bool lastPriceChosen() const override;
    void readOptions() override;
    void writeOptions() override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void documentLeft() override;
    void refreshControls() override;
    void customerEntered(const sales::SalesCustomer::Result& result) override;
    void amountEntered(const QString& column, const QString& typed) override;
    void totalChanged() override;
    void documentDiscountChanged() override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    bool lineRemovable(int row) override;
    void pickMedicine() override;
    void pickBatch() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void buildTitle();
    void buildBottom();
    void applyRights();
    void readSettings();
    void showBanner();
    void newReturnDefaults(GoodsDocument& d);
    void insertClicked();
    void scanEntered();
    // A medicine already on a line takes the scan: its quantity one more (and a trace code booked
    // on it after the duplicate check).
    void addUp(int row, const QString& traceCode);
    // The sale 参考[&K] fills from: chosen in the reference picker, or (哈工大) the one whose
    // insurance receipt the vendor accepts for refund; empty: stop.
    QString pickedSale();
    QString saleOfReceipt();
    std::unique_ptr<RowSet> methodRows_;
    QString initialId_;
    QByteArray untouched_;  // a new return as its defaults left it
};

}  // namespace till

class TFormXS_THD_POS : public TGoodsDocumentDialog {
    Q_OBJECT
public:
    explicit TFormXS_THD_POS(QWidget* owner, TFormDM& dm);
    static TFormXS_THD_POS* CreateWithID(QWidget* owner, TFormDM& dm, const QString& id);

    till::TTillReturnFrame& bill() { return *frame_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFormXS_THD_POS(QWidget* owner, TFormDM& dm, till::TTillReturnFrame* frame);
    till::TTillReturnFrame* frame_;
    bool shown_ = false;
};
