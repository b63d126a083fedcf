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

class ImportLookups;

class TFormCG_RKD : public TSettledPurchaseForm {
    Q_OBJECT
public:
    TFormCG_RKD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormCG_RKD() override;

    // Looks a medicine up, checks it and fills a line (the current one, or for the scanning modes
    // an appended one when the current line has a medicine); true when a line was filled.
    bool AddMedicineLine(const QString& text, int mode);
    void GetDepartmentPrices(int row, double pfj, double lsj, double hyj);
    // The medicine column's button: the picker (several codes), each entered as picked.
    void PickMedicinesClick() override;
    // The quantity column's button (command 405): the current line's trace codes, entered in the
    // trace-code window (only viewed once approved); the line takes the count as its quantity.
    void TraceCodesClick();
    // Enter in the scanning box: a quantity or price for the current line, a settlement method,
    // a trace code, a package text or a barcode; the box is emptied after every entry.
    void Edit_CodebarEnter();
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

    // 导入: lines from an Excel sheet (mapping key "RKD") into the open, unapproved document of a
    // department, then every line with a code or barcode completed from the medicine master:
    // empty fields, warehouse, location, package split, purchase price and amounts. Nothing is
    // stored before the save.
    void tbImportClick();

    bool RunCommand(int command) override;

    // The window state the stock-in's routines share.
    bool SalePricesTyped = false;
    bool FromAcceptance = false;
    bool GenerateDHD = false;
    bool GenerateSHD = false;
    bool GenerateYSD = false;
    QString GenerateDHDDays = QStringLiteral("0");
    QString StockDeptName;
    // A wholesaler service address is configured: its outbound bills may be a copy source.
    bool SkServerAvailable = false;
    QComboBox* cbQX;
    QCheckBox* CheckBox_Price1;
    QCheckBox* CheckBox_Price2;
    QLineEdit* Edit_YF;   // YJS
    QLineEdit* Edit_XF;   // XJS
    QLineEdit* Edit_TJ;   // TJE
    QLineEdit* Edit_HJ;   // ZHJ
    QLabel* stZHJ;        // what ZHJ is made of: ZJE + ZSE
    QAction* tbImport;
    QMenu* PopupMenu1;
    QAction* PopupMenu1_DHD;
    QAction* PopupMenu1_YSD;
    QAction* PopupMenu1_RKD;
    QAction* PopupMenu1_YY_CKD;
    QAction* PopupMenu1_DS_CKD;
    QAction* PopupMenu1_SK_CKD;
    QAction* PopupMenu1_UP_CKD;

protected:
    void refreshControls() override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void closeEvent(QCloseEvent* event) override;
    void documentLeft() override;
    // A supplier entered: the payment term 30 days. The stock department's name kept.
    void supplierEntered() override;
    void repriceLines() override;
    void stockDepartmentResolved() override;
    // The amounts and what the total is made of.
    void showSettledHeader() override;

private:
    void completeLine(int row, const RowSet& drug, int drugRow);
    // The import's completion of the lines first..last (a block read at once).
    void completeImportedLines(int first, int last, ImportLookups& lookups);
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
};

}  // namespace purchasing
