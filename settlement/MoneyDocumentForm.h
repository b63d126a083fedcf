// The window frame of the money documents: the goods frame with a department and a handler of the
// settlement post, the note, the maker and approver, the settlement-history and voucher buttons,
// and the lines grid only for a kind with lines. The frame starts itself (lookups, hot keys,
// control state); a kind's window adds its own header controls (header(), from row 2 on) and
// then refreshes the controls.
//
// Most windows are tabs; a modal one is a TMoneyDocumentDialog around the form.
#pragma once

#include "GoodsDocumentForm.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RowSet;

// Where the windows of the expense, write-off, prepaid-expense and amortisation documents differ
// in the frame, one row per kind (the other money windows take the frame as it is).
struct MoneyWindowOptions {
    QString K;
    bool partnerEntry = true;       // partner box, picker, balances
    bool settlementMethod = true;   // settlement lines and the method box
    bool twoGrids = false;          // the write-off's two line grids
    QString layoutKey;              // the lines' layout name; empty: none
    bool defaultMethod = true;      // a new document takes [Public] JSFS
    bool operatorDefaults = false;  // a new document takes the operator's department and code
    bool dateNeedsRight = false;    // the date of an unapproved document only with ChangeBillRQ
    bool splitApproval = false;     // approve and unapprove buttons with handlers of their own
    bool exportLines = true;
    QString historyCaption;         // empty: no history button
    QString historyWindow;          // the picker registry's window of that history
    bool voucherAlwaysEnabled = false;  // the voucher button enabled in every state
    QList<int> hotKeys;             // commands beside 101, 421, 701, 702
    QString printTitle;
};
// The row of the kind; nullptr for a kind without one.
const MoneyWindowOptions* FindMoneyWindowOptions(const QString& kind);
// The amortisation history of a prepaid expense (TFormCX_TXLC through the picker registry; nothing
// while none is registered).
void ShowAmortisationHistory(const QString& kind, const QVariantMap& header);

class TMoneyDocumentForm : public TGoodsDocumentForm {
    Q_OBJECT
public:
    TMoneyDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                       bool asTab = true);
    ~TMoneyDocumentForm() override;

    QComboBox* cbBM;   // department (code as data, plain name shown)
    QComboBox* cbJBR;  // handler of the department and post
    QPlainTextEdit* Edit_BZ;
    QPushButton* btJSLC;
    QPushButton* btDYPZ;
    // The partner rows, made by addPartnerRows (null in a window without a partner).
    QLineEdit* DBEdit_DW = nullptr;
    QPushButton* btTS = nullptr;
    QLineEdit* DBEdit_DWMC = nullptr;
    QLabel* stYUSYE = nullptr;
    QLabel* stYUFYE = nullptr;
    QLabel* stYINSYE = nullptr;
    QLabel* stYINFYE = nullptr;

    bool RunCommand(int command) override;
    // The four balances of the partner row read last (all empty without a named partner).
    void ShowWLDWYE();
    void DepartmentChosen();
    void HandlerChosen();

    // The window's row of the description, when its kind has one.
    const MoneyWindowOptions* windowOptions() const { return options_; }

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    // A new document's partner comes first, where the window has one.
    QWidget* newDocumentEntry() override;
    QString exportTitle() const override;
    // The header into the frame's controls.
    virtual void showHeader();
    // The partner rows of the header (往来单位 with its picker button btTS, 名称, the four balance
    // boxes) from header row 'row' on, two rows: a code typed and left goes to 'entered' with
    // typed true, the picker button to 'pick'.
    void addPartnerRows(int row, std::function<void(const QString& text)> entered, std::function<void()> pick);
    // The header's partner row read again into partner_ (closed without a partner code).
    void readPartner();
    // A typed account code the line may take: empty, or the BM of a row of 'accounts'.
    static bool accountListed(const RowSet& accounts, const QVariant& typed);

    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<RowSet> handlers_;
    std::unique_ptr<RowSet> partner_;
    // False only while a stored document's totals are recomputed at loading: the rules that
    // rewrite dependent values (the amount settled now, the settlement line) keep the stored ones.
    bool FEditing = true;

private:
    void fillHandlers();
    void showHistory();
    const MoneyWindowOptions* options_ = nullptr;
};

// A money document shown as a modal dialog: CreateWithID makes the form of the declaration
// around it and loads the number, or starts a new document without one. The caller shows it
// modally and frees it.
class TMoneyDocumentDialog : public TGoodsDocumentDialog {
    Q_OBJECT
public:
    static TMoneyDocumentDialog* CreateWithID(QWidget* owner, TFormDM& dm, const QString& objectName,
                                              const DocumentKindDecl& declaration, const QString& id);
    ~TMoneyDocumentDialog() override;
    TMoneyDocumentForm& form() { return *form_; }

private:
    TMoneyDocumentDialog(QWidget* owner, TMoneyDocumentForm* form);
    TMoneyDocumentForm* form_;
};
