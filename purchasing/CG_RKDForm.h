// The purchase stock-in window (采购入库单, kind RKD over RKD_ZB, RKD_MX and the settlement lines
// RKD_JS): the purchase frame with the stock-in's header (invoice, payment term, balances,
// whole-document discount, settlement method and lines, amounts to settle), its line entry
// (five entry modes, the GSP gate, warehouse, location, sale and purchase prices) and totals
// (discount amounts, sale values). The trace codes of the lines are held beside the lines.
//
// Save, delete and approval follow the stock-in's rules (StockInPosting.h) through the frame's
// approval (the right, the unapproval's refusals of the kind, then AuditDocument).
#pragma once

#include "GspBackFill.h"
#include "PurchaseFrame.h"
#include "PurchaseKinds.h"
#include "UpstreamBills.h"

#include "db/RowSet.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace purchasing {

class TFormCG_RKD : public TPurchaseDocumentForm {
    Q_OBJECT
public:
    TFormCG_RKD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormCG_RKD() override;

    // Looks a medicine up, checks it and fills a line (the current one, or for the scanning modes
    // an appended one when the current line has a medicine); true when a line was filled.
    bool AddMedicineLine(const QString& text, int mode);
    // The lines' discount amounts, the header totals, the amounts to settle and the footers.
    void CalcTotals();
    void GetDepartmentPrices(int row, double pfj, double lsj, double hyj);
    // The supplier's last stock-in prices of the line's medicine copied into the line; the price
    // of the pricing-basis field (0: none).
    double GetLastSupplierPrice(int row);

    // Supplier entry: typed text, or a code the program chose (the default supplier, the picker,
    // the price boxes). True when a supplier was entered.
    bool EnterSupplier(const QString& code, bool typed);
    void ShowPartnerBalances();
    // ZDZK changed: every line takes it as its discount.
    void WholeDiscountChanged();
    void SettlementMethodChosen();
    // YJS, WJS, EJS from ZHJ, TJE and XJS (not while approved).
    void AmountsToSettle();
    // XJS changed: the whole amount onto the first settlement line.
    void PaidNowChanged();
    void CheckBoxPriceClick();
    void btAssignJEClick();
    // The medicine column's button: the picker (several codes), each entered as picked.
    void PickMedicinesClick() override;
    // The quantity column's button (command 405): the current line's trace codes, entered in the
    // trace-code window (only viewed once approved); the line takes the count as its quantity.
    void TraceCodesClick();
    // Enter in the scanning box: a quantity or price for the current line, a settlement method,
    // a trace code, a package text or a barcode; the box is emptied after every entry.
    void Edit_CodebarEnter();
    void btJSLCClick();
    void btDYPZClick();
    // 参考: the supplier and lines of an approved order, acceptance or stock-in (by the menu item)
    // chosen in the reference-document picker into the open, unapproved document; a chosen order
    // or acceptance is marked copied by this document's save.
    void PopupMenu1_DHDClick(QAction* sender);
    // 参考: the lines of an upstream wholesaler's outbound bill kept in 用友软件 or 舵手软件, chosen
    // in its picker for the stock department, matched by the medicines' outside codes; what the
    // catalogue does not know is listed afterwards.
    void PopupMenu1_YY_CKDClick();
    void PopupMenu1_DS_CKDClick();
    void PopupMenu1_SK_CKDClick();
    void PopupMenu1_UP_CKDClick();

    void btTSClick() override;
    void cbBMChange() override;
    bool RunCommand(int command) override;
    // Export title: the company and the caption; the picture shows the stock department's stock.
    QString exportTitle() const override;
    QString pictureDepartment() const override;

    RowSet& settlementLines() { return doc_->side(0); }
    RowSet& traceCodes() { return doc_->side(1); }
    RowSet& methods() { return *methods_; }

    // The window state the stock-in's routines share.
    bool SalePricesTyped = false;
    bool FromAcceptance = false;
    bool GenerateDHD = false;
    bool GenerateSHD = false;
    bool GenerateYSD = false;
    QString GenerateDHDDays = QStringLiteral("0");
    QString StockDeptName;
    double WholeDiscount = 100;
    // A wholesaler service address is configured: its outbound bills may be a copy source.
    bool SkServerAvailable = false;
    // Set by the allocation dialog while it lays the paid amount out over the settlement lines.
    bool allocating = false;

    QComboBox* ComboBox_PJLX;
    QLineEdit* Edit_PJHM;
    QComboBox* cbQX;
    QLabel* stYUFYE;
    QLabel* stYINFYE;
    QLabel* stYINSYE;
    QCheckBox* CheckBox_Price1;
    QCheckBox* CheckBox_Price2;
    QLineEdit* Edit_YF;   // YJS
    QLineEdit* Edit_XF;   // XJS
    QLineEdit* Edit_TJ;   // TJE
    QLineEdit* Edit_HJ;   // ZHJ
    QLabel* stZHJ;        // what ZHJ is made of: ZJE + ZSE
    QComboBox* cbJSFS;
    QPushButton* btAssignJE;
    QLineEdit* Edit_Codebar;
    QPushButton* btJSLC;
    QPushButton* btDYPZ;
    QMenu* PopupMenu1;
    QAction* PopupMenu1_DHD;
    QAction* PopupMenu1_YSD;
    QAction* PopupMenu1_RKD;
    QAction* PopupMenu1_YY_CKD;
    QAction* PopupMenu1_DS_CKD;
    QAction* PopupMenu1_SK_CKD;
    QAction* PopupMenu1_UP_CKD;

protected:
    // The stock department the header's department resolves to at loading.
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
    // The header's supplier: its row, its business scope for the entry checks, its balances.
    void showSupplier();
    // After BMBM changed or was loaded: stock department, scope, default warehouse, handlers;
    // refill: every line gets the department's warehouse; clearHandler: JBRBM, JBRMC cleared.
    void departmentChanged(bool refill, bool clearHandler);
    void completeLine(int row, const RowSet& drug, int drugRow);
    void repriceLines();
    void showStockInHeader();
    void readOptions();
    void writeOptions();
    // The stock-in's save checks, posting and after-commit steps on the document.
    void useStockInRules();
    // A trace code typed into the code cell or scanned: not twice on the document (the given
    // message), then a line of its medicine with the platform's batch.
    bool typedTraceCode(int row, const QString& code, const QString& duplicate);
    // A scanned quantity or price into the current line (a new one on an empty grid).
    void scannedValue(const QString& field, double value);

    // Before an approval's or unapproval's transaction: the back-fill's options of this
    // workstation, the day count checked aloud (not an integer: the order is left out).
    void prepareBackFill(bool approve);
    void copyUpstreamBill(UpstreamSystem system);

    GspBackFillOptions gspOptions_;
    QStringList backFillKept_;            // hand-made documents the last back-fill left alone
    std::unique_ptr<RowSet> methods_;     // SQL_BM_JSFS
    std::unique_ptr<RowSet> supplier_;    // SQL_BM_WLDW
    bool hideCost_ = false;
};

}  // namespace purchasing
