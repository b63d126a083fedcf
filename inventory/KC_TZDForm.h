// The cost-difference adjustment window (库存成本差额调整单) on the money-document frame: department,
// warehouse and keeper, the lines only ever rebuilt from the warehouse's empty stock rows that still
// hold a value (each choice of a warehouse, or its clearing, while unapproved), approval taking
// those values out of the rows and unapproval putting them back. The rules live in CostAdjustment.
#pragma once

#include "MoneyDocumentForm.h"

#include "StockPosting.h"

class QComboBox;
class QLineEdit;

namespace inventory {

class TFormKC_TZD : public TMoneyDocumentForm {
    Q_OBJECT
public:
    TFormKC_TZD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormKC_TZD() override;

    QString StockDept;
    QComboBox* cbCK;     // DBLookupComboboxEh_CK
    QLineEdit* Edit_CKMC;

    // DBLookupComboboxEh_CKKeyValueChanged: the warehouse chosen (or cleared) and the lines rebuilt.
    void WarehouseChosen();
    bool RunCommand(int command) override;
    void Print() override;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    bool lineRemovable(int row) override;
    QString stockDepartment() const override;
    QString pictureDepartment() const override;
    void refreshFooters() override;

private:
    void departmentChanged();
    void fillWarehouses();
    void generate(const QString& warehouse);

    std::unique_ptr<RowSet> warehouses_;
    documents::PostingSettings settings_;
    QString shownDept_;
    bool loading_ = false;
};

}  // namespace inventory
