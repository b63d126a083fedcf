// 药品库存明细表: every stock row in scope (StockDetail) on the report frame, coloured by its expiry,
// with the category tree beside it. From a row it opens the medicine's records, its stock
// distribution, the stock-row editor and the stock ledger on the row's own department, warehouse
// and batch; it purges empty stock rows and opens the replenishment request. "分部门显示售价" is kept
// in [FormKc008] DJ.
#pragma once

#include "StockDetail.h"
#include "StockReportFilters.h"
#include "StockReportForm.h"

#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;

class TFormKc008 : public TStockReportForm {
    Q_OBJECT
public:
    TFormKc008(QWidget* owner, TFormDM& dm);

    // The pop-up menu's items by name (RKJL, YDJL, XSJL, JCJL, JRJL, KCFB, KCTZ).
    QAction* popupItem(const QString& name) const;
    // A drill-down of the current row, by its item name.
    void DrillDown(const QString& item);
    void tbTZClick();
    void tbBHClick();
    void tbDeleteClick();
    void tbPrintClick();
    void tbBLClick();
    // The print template's values (部门, 仓库, 截止日期 and the four totals).
    std::optional<QVariant> PrintValue(const QString& name) const;

    QPushButton* tbTZ;
    QPushButton* tbBH;
    QPushButton* tbDelete;
    QPushButton* tbBL;
    QComboBox* ComboBox1;
    QComboBox* ComboBox_YXFL;
    QComboBox* ComboBox_CCTJ;
    QCheckBox* CheckBox_Price;
    QLineEdit* Edit_GHSBM;
    QPushButton* btChoiceGHS;
    QLabel* stGHSMC;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QTreeWidget* tv_lb;
    QMenu* PopupMenu1;

    // The last run.
    QString ReportTitle;
    QString CategoryCode = QStringLiteral("%");
    bool LimitDepartments = false;
    double TotalKCJE = 0, TotalPFJE = 0, TotalLSJE = 0, TotalHYJE = 0;
    // The last run's department and warehouse; the current row's once a drill-down took it.
    QString SelDept, SelDeptName, SelWarehouse, SelWarehouseName;
    QString SelDrug, SelDrugName, SelBatch;

protected:
    // 汇总.
    void Run() override;
    void closeEvent(QCloseEvent* event) override;

private:
    reports::StockDetailRequest request() const;
    void showResult();
    // The current row into the Sel… fields; false without a result, a row or a code.
    bool takeCurrentRow();
    // The designed hidden columns unless the operator has a layout; the supplier column only with SEE_GHS.
    void applyColumnRules();
    // Whether the operator has saved a column layout of this window.
    bool operatorLayoutStored() const;

    reports::SupplierBox supplier_;
    reports::StockDetailRights rights_;
    bool summarised_ = false;
    bool layoutStored_ = false;  // read at opening and after 表栏, not at every run
    reports::StockDetailRequest lastRequest_;
    int count_ = -1;
    QVariantMap footers_;
};
