// 供货商销售分析表 (menu XS_GHSXSFX): one supplier's medicines bought, sold and held, from the
// supplier list at the left (a double click runs), the department and the sales' settlement
// method; ranking over the rows shown, "不显示销售数量零的药品" hides the rows not sold.
#pragma once

#include "SupplierSales.h"

#include "db/RowSet.h"
#include "report/FilterReportForm.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class RowSetModel;

namespace sales {

class TFormXS104 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormXS104(QWidget* owner, TFormDM& dm);
    ~TFormXS104() override;

    void Edit_FilterContentChange();
    void RadioGroup1Click();
    void CheckBox1Click();
    const QString& supplierName() const { return supplierName_; }
    RowSet& suppliers() { return suppliers_; }

    DataGrid* DBGridEh_Left;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QComboBox* DBLookupComboBox_JSFS;
    QGroupBox* RadioGroup1;
    QCheckBox* CheckBox1;

protected:
    bool checkFilters() override;
    void summarise(const report::ReportScope& scope) override;

private:
    QString rankingField() const;
    int currentSupplierRow() const;

    RowSet suppliers_;
    std::unique_ptr<RowSetModel> supplierModel_;
    QButtonGroup* rankButtons_;
    QString supplierCode_, supplierName_;
};

}  // namespace sales
