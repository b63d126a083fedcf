// The assembly definition window (药品组装定义): the components of one assembled medicine with
// the units of each that one unit consumes (YP_ASS), and the medicine's assembly fee (BM_YP.FY).
// Rows and fee stay pending until the save writes them together in one transaction.
#pragma once

#include "MedicineDefinitionForm.h"

#include <memory>

class QLineEdit;

namespace inventory {

// The item a definition row lacks at save: "药品编码" (no component; also when both are missing),
// else "数量" (ASS_NUM not above 0); empty when the row is complete.
QString MissingDefinitionItem(const QString& component, double number);

class TFormYPAssemble : public TMedicineDefinitionForm {
    Q_OBJECT
public:
    // The window of the assembled medicine 'YPBM'; the caller shows it modally.
    static std::unique_ptr<TFormYPAssemble> CreateFor(QWidget* owner, TFormDM& dm, const QString& YPBM);
    TFormYPAssemble(QWidget* owner, TFormDM& dm, const QString& YPBM);

    // The component typed into the code cell of 'row' (fromGrid: focus goes back to the cell when
    // nothing is found).
    void SetComponentText(int row, const QString& typed, bool fromGrid) { enterMedicine(row, typed, fromGrid); }
    // Completes the rows with the medicine's code; false (after the message) when one lacks an item.
    bool CheckMX();

    QLineEdit* DBEdit1;

protected:
    bool checkRows() override { return CheckMX(); }
    void saveMore() override;
    void saved() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double storedFee_ = 0;
    double typedFee_ = 0;
};

}  // namespace inventory
