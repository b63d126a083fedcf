// The split definition window (药品拆零定义): the outputs one package medicine yields, the units of
// each and the share of the package's cost each bears (YP_SPLIT). Rows stay pending until the save
// completes the empty shares (CompleteSplitShares) and writes them in one transaction.
#pragma once

#include "MedicineDefinitionForm.h"

#include <memory>

namespace inventory {

class TFormYPSplit : public TMedicineDefinitionForm {
    Q_OBJECT
public:
    // The window of the package medicine 'YPBM'; the caller shows it modally.
    static std::unique_ptr<TFormYPSplit> CreateFor(QWidget* owner, TFormDM& dm, const QString& YPBM);
    TFormYPSplit(QWidget* owner, TFormDM& dm, const QString& YPBM);

    // The output typed into the code cell of 'row' (fromGrid: focus goes back to the cell when
    // nothing is found).
    void SetOutputText(int row, const QString& typed, bool fromGrid) { enterMedicine(row, typed, fromGrid); }
    // Completes the shares and checks the rows; false (after the message) when they may not be saved.
    bool checkmx();

protected:
    bool checkRows() override { return checkmx(); }
};

}  // namespace inventory
