// The assembly window (组装单, kind ASS): the inventory document frame with the product in the
// header (code typed or picked, batch, expiry, quantity, fee, unit cost and cost) and the
// component lines, which the quantity rebuilds from the product's definition over the
// warehouse's batches (FillComponents). Components can also be added by hand; a typed quantity of
// a batch line is spread over the batches, the earliest expiry and the lower batch first.
// Approval posts through PostAssembly (Assembly.h).
#pragma once

#include "DefinedDocumentForm.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace inventory {

class TFormKC_ZZD : public TDefinedDocumentForm {
    Q_OBJECT
public:
    TFormKC_ZZD(QWidget* owner, TFormDM& dm, bool asTab = true);

    // The product box: a typed text searched, a picked code exact.
    void ProductEntered(const QString& code, bool exact);
    void btTSClick() override;
    // The header quantity: the fee for it and the lines rebuilt.
    void QuantityEntered(double quantity);
    void FeeEntered(double fee);
    void BatchEntered(const QString& batch);
    void ExpiryEntered(const QString& typed);
    void tbZZClick() { definitionClick(); }
    bool RunCommand(int command) override;

    QLineEdit* DBEdit_DJ;
    QLineEdit* DBEdit_FY;
    QLineEdit* DBEdit_JE;
    QPushButton* tbZZ;

protected:
    void openDrugs(RowSet& drugs, const QString& code, int mode) override;
    void fillBatchAndPrice(int row, const RowSet& drugs, int d) override;
    bool pickMedicines(QStringList& codes) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void refreshControls() override;
    void writeHeader() override;
    void linesChanged() override;
    void showMedicine() override;

private:
    void fillComponentLines();
    void spreadQuantity(int row, double quantity);
    void assemblyTotals();
    QList<QLabel*> costLabels_;
};

}  // namespace inventory
