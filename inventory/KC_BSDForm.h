// The loss report window (报损单, kind BSD): the inventory document frame over the stock of the
// stock department's warehouse, with a loss reason on every line (BSYY: the name of a BM_BSYY
// reason, or free text; a new line takes the last one set), the button that adds every expired
// batch in one go, and a typed quantity of a batch-costed line spread over the batches in stock.
// Under 易联众 every silent save first uploads the report (SyncLoss).
#pragma once

#include "InventoryDocumentForm.h"

class QPushButton;

namespace inventory {

class TFormKC_BSD : public TInventoryDocumentForm {
    Q_OBJECT
public:
    TFormKC_BSD(QWidget* owner, TFormDM& dm, bool asTab = true);

    // "提取已过期药品": every stock row of the warehouse with available stock whose expiry date lies
    // before the session day, one line each (the current line first when it has no medicine).
    void BitBtn1Click();
    // The reason column's button: the reason picker (BM_BSYY).
    void ReasonPickerClick();
    // The outbound split of a typed quantity (also the bar-code box's "+n").
    void SplitQuantity(int row, double quantity);

    QPushButton* BitBtn1;
    // The reason last set on any line of the window.
    QString LastReason;

protected:
    void openDrugs(RowSet& drugs, const QString& code, int mode) override;
    void fillBatchAndPrice(int row, const RowSet& drugs, int d) override;
    bool pickMedicines(QStringList& codes) override;
    bool purchasePriceForZeroCost() const override;
    void quantityEntered(int row, double quantity) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;

private:
    void setReason(int row, const QString& reason);
};

}  // namespace inventory
