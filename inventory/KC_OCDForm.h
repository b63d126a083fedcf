// The other outbound document window (其它出库单, kind OCD): goods lent out (借出) or borrowed goods
// given back (归还), taken from the warehouse's stock: the look-up finds only medicines with
// available stock (unless ALLOW_FKC), a new line takes the batch of the earliest expiry (the
// chooser under PH_Auto), a batch may be picked or typed, and a quantity typed on a batch-costed
// line is split over the batches in stock, earliest expiry first (the bar-code box's "+n" is not).
#pragma once

#include "OtherDocumentForm.h"

namespace inventory {

class TFormKC_OCD : public TOtherDocumentForm {
    Q_OBJECT
public:
    TFormKC_OCD(QWidget* owner, TFormDM& dm, bool asTab = true);

    // A quantity typed on the line: stored as typed unless batch-costed, where it is split over
    // the batches in stock (its own batch alone when it covers; 0 or less is ignored).
    void SplitQuantity(int row, double quantity);

protected:
    void openDrugs(RowSet& drugs, const QString& code, int mode) override;
    void fillBatchAndPrice(int row, const RowSet& drugs, int d) override;
    bool pickMedicines(QStringList& codes) override;
    bool purchasePriceForZeroCost() const override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
};

}  // namespace inventory
