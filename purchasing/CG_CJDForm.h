// The purchase price correction window (采购冲价单, kind CJD over CJD_ZB, CJD_MX and the
// settlement lines CJD_JS): the purchase frame with the correction's header (collection term,
// invoice, balances, settlement method), its lines (each names one stock batch with its old cost
// and new price; the batch picker, a typed batch, a typed quantity spread over the batches), the
// copy of an approved stock-in's lines, the scanning box and the settlement footer. The line rule
// and the batch fills without window are in PriceCorrectionLines.h, the posting in
// PriceCorrectionPosting.h.
#pragma once

#include "PriceCorrectionLines.h"
#include "PurchaseFrame.h"

#include "db/RowSet.h"

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace purchasing {

class TFormCG_CJD : public TPurchaseDocumentForm {
    Q_OBJECT
public:
    TFormCG_CJD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormCG_CJD() override;

    // Looks a medicine with available stock up and fills a line with its first batch (modes of
    // the frame's EntryMode); true when a line was filled.
    bool AddMedicineLine(const QString& code, int mode);
    // The header totals, the amounts to settle and the footers.
    void CalcTotals();

    // Supplier entry: typed text, or a code the program chose (the default supplier, the picker).
    // True when a supplier was entered; a typed text that names nobody leaves the header as it was.
    bool EnterSupplier(const QString& code, bool typed);
    void ShowPartnerBalances();
    void SettlementMethodChosen();
    void PaidNowChanged();
    void btAssignJEClick();
    // The medicine column's button (command 402): the in-stock picker, each code entered in turn.
    void PickMedicinesClick() override;
    // The batch column's button (command 403): the stock batches of the line's medicine.
    void PickBatchClick();
    // 参考: the lines of an approved stock-in copied in.
    void tbCKClick();
    // The scanning box's Enter.
    void Edit_CodebarEnter();
    void btJSLCClick();
    void btDYPZClick();

    void btTSClick() override;
    void cbBMChange() override;
    bool RunCommand(int command) override;
    QString exportTitle() const override;
    QString pictureDepartment() const override;

    RowSet& settlementLines() { return doc_->side(0); }
    RowSet& methods() { return *methods_; }
    QString StockDept() const { return entry_->stockDept; }
    // Set by the allocation dialog while it lays the received amount out over the settlement lines.
    bool allocating = false;

    QComboBox* ComboBox_PJLX;
    QLineEdit* Edit_PJHM;
    QComboBox* DBComboBox_QX;
    QLabel* stYUFYE;
    QLabel* stYINFYE;
    QLabel* stYINSYE;
    QLineEdit* Edit_Codebar;
    QLineEdit* DBEdit_XS;  // XJS
    QLineEdit* DBEdit_HJ;  // ZJE
    QComboBox* cbJSFS;
    QPushButton* btAssignJE;
    QPushButton* btJSLC;
    QPushButton* btDYPZ;
    QToolButton* tbCK;
    QWidget* Panel5;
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
    void linesChanged() override;
    void refreshFooters() override;
    void closeEvent(QCloseEvent* event) override;
    void documentLeft() override;

private:
    void build();
    // The header's supplier row read again and its balances shown.
    void showSupplier();
    // After BMBM changed or was loaded: stock department, default warehouse, handlers; refill:
    // the last warehouse forgotten and every line given the department's warehouse.
    void departmentChanged(bool refill, bool clearHandler);
    // The entry's priceLine: the chosen batch onto the filled line.
    void completeLine(int row, const RowSet& drug, int drugRow);
    // The entry's beforeFill: the medicine's batches read, and with PH_Auto the chooser.
    bool chooseBatch(const RowSet& drug, int drugRow);
    OutgoingLines lineContext() const;
    void showCorrectionHeader();
    void showMakers();
    // The typed quantity spread over the batches (CB "A", a quantity above 0); false: taken as typed.
    bool splitQuantity(int row, const QString& typed);
    void typedBatch(int row, const QString& typed);
    void typedWarehouse(int row, const QString& typed);

    std::unique_ptr<RowSet> methods_;   // SQL_BM_JSFS
    std::unique_ptr<RowSet> supplier_;  // SQL_BM_WLDW
    std::optional<OutgoingBatch> pendingBatch_;  // the batch chooseBatch took for completeLine
    bool hideCost_ = false;
};

}  // namespace purchasing
