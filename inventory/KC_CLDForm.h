// The split windows (拆零单, kind CLD): the inventory document frame with the package in the header
// (code typed or picked over the stock, batch, expiry, quantity) and the output lines, which only
// the package's definition produces (no line is added or removed by hand). The amounts follow the
// shares and always add up to the package's cost (SplitLineAmounts, KeepSplitTotal). Approval
// posts through PostSplit (Split.h).
//
// The till's split (TFormKC_CLD_POS) is the same document for the sale's stock department: a new
// split filled at once for the sale line's package, batches over all the department's warehouses
// (the batch's row gives the warehouse), no department, warehouse or splitter to choose; a
// successful approval hands the first output and its batch back and closes.
#pragma once

#include "DefinedDocumentForm.h"
#include "GoodsDocumentForm.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace inventory {

class TFormKC_CLD : public TDefinedDocumentForm {
    Q_OBJECT
public:
    TFormKC_CLD(QWidget* owner, TFormDM& dm, bool asTab = true);

    // The package box: a typed text searched, a picked code exact.
    void PackageEntered(const QString& code, bool exact);
    void btTSClick() override;
    void BatchEntered(const QString& typed);
    void btPHClick();
    // The package quantity typed (a text, validated).
    void QuantityEntered(const QString& typed);
    void tbCLClick() { definitionClick(); }
    // The outputs from the package's definition for the header's quantity and cost.
    void FillSplitLines();
    bool RunCommand(int command) override;

    QPushButton* btPH;
    QPushButton* tbCL;

protected:
    TFormKC_CLD(QWidget* owner, TFormDM& dm, bool asTab, bool atTill);

    void openDrugs(RowSet& drugs, const QString& code, int mode) override;
    void fillBatchAndPrice(int row, const RowSet& drugs, int d) override;
    bool pickMedicines(QStringList& codes) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    bool lineRemovable(int row) override;
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void refreshControls() override;
    QString pictureDepartment() const override;

    const bool atTill_;

private:
    void build();
    // The remainder rule on the line 'current' (nothing while the calculators are off).
    void keepTotal(int current);
    // The batch's cost and figures into the header, then the lines again.
    void batchChosen(double cost);
    bool fillingLines_ = false;
};

// The till's split window, modal: the form inside, the results as properties once an approval
// committed.
class TFormKC_CLD_POS : public TGoodsDocumentDialog {
    Q_OBJECT
    Q_PROPERTY(QString SourceYPBM MEMBER SourceYPBM)
    Q_PROPERTY(QString SplitYPBM MEMBER SplitYPBM)
    Q_PROPERTY(QString SplitBatch MEMBER SplitBatch)
public:
    // For the sale whose stock department (a clinic section's parent) is 'saleDept' and whose
    // current line holds 'packageCode' (may be empty).
    static TFormKC_CLD_POS* CreateFor(QWidget* owner, TFormDM& dm, const QString& saleDept, const QString& packageCode);
    TFormKC_CLD& form() { return *form_; }

    QString SourceYPBM;
    QString SplitYPBM;
    QString SplitBatch;
    QString StockDept;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormKC_CLD_POS(QWidget* owner, TFormKC_CLD* form);
    TFormKC_CLD* form_;
};

}  // namespace inventory
