// 药品销售流向表 (menu XS_LXB): who bought a medicine (picked from the list at the left, a double
// click runs) or one batch of it ("生产批号：", filled from the medicine's sold batches after each
// run and each move in the result, then empty), newest first.
#pragma once

#include "db/RowSet.h"
#include "report/FilterReportForm.h"

#include <memory>

class QLineEdit;
class RowSetModel;

namespace sales {

class TFormXS106 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormXS106(QWidget* owner, TFormDM& dm);
    ~TFormXS106() override;

    void Edit_FilterContentChange();
    RowSet& medicines() { return medicines_; }
    QString currentMedicine() const;

    DataGrid* DBGridEh_Left;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QComboBox* ComboBox2;

protected:
    void summarise(const report::ReportScope& scope) override;

private:
    void refillBatches();

    RowSet medicines_;
    std::unique_ptr<RowSetModel> medicineModel_;
    bool ran_ = false;
};

}  // namespace sales
