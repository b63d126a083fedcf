// The inventory document window frame: the goods document frame with the department, the stock
// department's warehouse (the one every line is kept in) and the keeper of the post "库管岗", the
// note, maker and approver, the voucher button, the bar-code box and the line entry every
// inventory document shares: the medicine looked up by picker, typed code or scan (LookupDrug),
// the batch picked or typed, the dates by shelf life, JE from SL × DJ (a typed JE kept) and the
// totals ZSL and ZJE. A kind's window says what its look-up finds and how its lines are filled
// (the loss from the stock, the overflow from the catalogue). Saving and posting are the kind's
// rules (InventoryPosting.h).
#pragma once

#include "GoodsDocumentForm.h"
#include "InventoryPosting.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace inventory {

class TInventoryDocumentForm : public TGoodsDocumentForm {
    Q_OBJECT
public:
    TInventoryDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName, const DocumentKindDecl& declaration,
                           const InventoryPostingDecl& posting, InventoryUpload upload, bool asTab = true);
    ~TInventoryDocumentForm() override;

    // The department holding the stock of the chosen department (a clinic section's parent).
    QString StockDept;

    // Looks the medicine up and fills a line: modes 1 (picked) and 2 (typed) the current line, 3
    // (scanned text) and 4 (a scanned code) the current line when it has no medicine, else an
    // appended one. True when a line was filled.
    bool LookupDrug(const QString& code, int mode);
    // The medicine column's button (command 402): the kind's picker, each code chosen on a line.
    void PickMedicinesClick();
    // The batch column's button (command 403): a batch-costed line's batch from the stock.
    void PickBatchClick();
    // Enter in the bar-code box.
    void Edit_CodebarKeyPress();
    void btDYPZClick();
    // The department, warehouse and keeper boxes chose a row.
    void DepartmentChosen();
    void WarehouseChosen();
    void KeeperChosen();
    bool RunCommand(int command) override;

    QComboBox* DBLookupComboboxEh_BM;
    QLineEdit* Edit_BMMC;
    QComboBox* DBLookupComboboxEh_CK;
    QLineEdit* Edit_CKMC;
    QComboBox* DBLookupComboboxEh_JBR;
    QLineEdit* Edit_JBRMC;
    QPlainTextEdit* DBMemo_BZ;
    QPushButton* btDYPZ;
    QLineEdit* Edit_Codebar;
    QLineEdit* Edit_YPMC;
    QToolBar* lineBar;  // the kind's own line buttons go here

protected:
    // The medicines the look-up finds for the code (modes as LookupDrug); the kind's query.
    virtual void openDrugs(RowSet& drugs, const QString& code, int mode) = 0;
    // The line's batch, location and price after the medicine's fields were written (guard off).
    virtual void fillBatchAndPrice(int row, const RowSet& drugs, int d) = 0;
    // The kind's picker of medicines; the codes chosen (false: cancelled).
    virtual bool pickMedicines(QStringList& codes) = 0;
    // A typed batch not found in stock, or found at cost 0, is priced at JJ: the loss only with
    // negative stock allowed, the overflow always.
    virtual bool purchasePriceForZeroCost() const = 0;
    // A quantity typed or scanned into the line (the loss spreads it over the batches).
    virtual void quantityEntered(int row, double quantity);

    // The department (its warehouses, one preselected) and then the keeper set as the user would
    // choose them (a partner's contact department and person).
    void chooseDepartmentAndKeeper(const QString& dept, const QString& keeper);
    bool requireDepartmentAndWarehouse();
    QString warehouse() const;
    double purchasePrice(const QString& drug) const;
    // The price into DJ with the guard on: JE and the totals follow.
    void setPrice(int row, double price);
    // The line's stock rows of its medicine in the header's warehouse with available stock, the
    // earliest expiry first (rows without one first), then batch and the larger owned quantity.
    void openBatches(RowSet& rows, const QString& drug, const QString& batch = QString());
    // What the outgoing kinds share: the medicines of the code the warehouse holds (any, with
    // negative stock allowed), and a new line's first batch (the chooser under PH_Auto), its
    // location where the lines keep one, quantity 1 and the batch's cost.
    void openStockDrugs(RowSet& drugs, const QString& code, int mode);
    void fillStockBatch(int row, const RowSet& drugs, int d);
    void recalcTotals();

    void documentLoaded(GoodsDocument::LoadResult result) override;
    void writeHeader() override;
    void refreshControls() override;
    QString exportTitle() const override;
    QString stockDepartment() const override;
    QString pictureDepartment() const override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    void focusHeaderField(const QString& column) override;

    InventoryRules rules_;

private:
    void showHeader();
    // The department's stock department, warehouses and keepers; 'chosen': the user's new choice.
    void departmentChanged(bool chosen);
    void typedBatch(int row, const QString& typed);
    std::unique_ptr<RowSet> departments_;
    std::unique_ptr<RowSet> warehouses_;
    std::unique_ptr<RowSet> keepers_;
};

}  // namespace inventory
