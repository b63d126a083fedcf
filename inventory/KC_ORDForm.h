// The other inbound document window (其它入库单, kind ORD): goods borrowed in (借入) or lent goods
// come back (还回), looked up over the whole catalogue and priced at the purchase price; a typed
// batch is only stored (batch-costed lines), the dates follow the shelf life.
#pragma once

#include "OtherDocumentForm.h"

namespace inventory {

class TFormKC_ORD : public TOtherDocumentForm {
    Q_OBJECT
public:
    TFormKC_ORD(QWidget* owner, TFormDM& dm, bool asTab = true);
    bool RunCommand(int command) override;

protected:
    void openDrugs(RowSet& drugs, const QString& code, int mode) override;
    void fillBatchAndPrice(int row, const RowSet& drugs, int d) override;
    bool pickMedicines(QStringList& codes) override;
    bool purchasePriceForZeroCost() const override { return true; }
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
};

}  // namespace inventory
