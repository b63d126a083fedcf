// The overflow report window (报溢单, kind BYD): the inventory document frame over the whole
// catalogue, for goods found in excess: new batches with their typed dates, priced at the
// medicine's purchase price, a typed quantity stored as typed. Approval puts the lines into stock
// (a line without receipt batch under RKPH_Auto into "BYD" + the number). Under 易联众 every
// silent save first uploads the report (SyncOverflow).
#pragma once

#include "InventoryDocumentForm.h"

namespace inventory {

class TFormKC_BYD : public TInventoryDocumentForm {
    Q_OBJECT
public:
    TFormKC_BYD(QWidget* owner, TFormDM& dm, bool asTab = true);

protected:
    void openDrugs(RowSet& drugs, const QString& code, int mode) override;
    void fillBatchAndPrice(int row, const RowSet& drugs, int d) override;
    bool pickMedicines(QStringList& codes) override;
    bool purchasePriceForZeroCost() const override { return true; }
};

}  // namespace inventory
