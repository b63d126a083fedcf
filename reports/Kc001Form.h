// 药品库存汇总表: the stock on hand per medicine over the chosen departments and warehouses, at
// cost and at sale prices, on the report frame. From a row it opens the medicine's drill-downs and
// its stock ledger; it purges empty stock rows, opens the replenishment request and pushes a
// department's stock to the online store or the national insurance platform. The drill-downs and
// the ledger take the scope of the last summary, not the boxes as they are now.
#pragma once

#include "StockSummary.h"
#include "StockReportFilters.h"
#include "report/ReportForm.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class TFormKc001 : public TReportForm {
    Q_OBJECT
public:
    TFormKc001(QWidget* owner, TFormDM& dm);

    // The pop-up menu's items by name (RKJL, YDJL, XSJL, JCJL, JRJL, KCFB, PHMX, ZSMMX).
    QAction* popupItem(const QString& name) const;

    void tbTZClick();
    void tbBHClick();
    void tbDeleteClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbBLClick();
    void btnSyncStoreClick();
    void btnSyncInsureClick();
    void btChoiceGHSClick();
    void Edit_GHSBMExit();
    // A drill-down of the current row, by its item name.
    void DrillDown(const QString& item);
    // The print template's values (部门, 仓库, 截止日期 and the four totals).
    std::optional<QVariant> PrintValue(const QString& name) const;

    QPushButton* tbHZ;
    QPushButton* tbTZ;
    QPushButton* tbBH;
    QPushButton* tbDelete;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbPrintFormat;
    QPushButton* tbBL;
    QPushButton* tbExit;
    QPushButton* btnSyncStore;
    QPushButton* btnSyncInsure;
    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* DBLookupComboboxEh_CK;
    QComboBox* ComboBox1;
    QComboBox* ComboBox_CCTJ;
    QComboBox* ComboBox_YXFL;
    QLineEdit* Edit_GHSBM;
    QPushButton* btChoiceGHS;
    QLabel* stGHSMC;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QTreeWidget* tv_lb;
    DataGrid* DBGridEh1;
    QMenu* PopupMenu1;

    // The state of the last summary.
    QString DeptCode, DeptName, WarehouseCode, WarehouseName;
    QString CategoryCode = QStringLiteral("%");
    QString ReportTitle;
    double TotalKCJE = 0, TotalPFJE = 0, TotalLSJE = 0, TotalHYJE = 0;
    bool AllStockDenied = false;
    QString CurrentYPBM, CurrentMC;
    QString PrintFormatFile;
    bool PrintPreview = false;

protected:
    // 汇总.
    void Run() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void departmentChanged();
    void searchChanged();
    void loadPrintFormat();
    QString deptKey() const;
    reports::StockSummaryRequest request() const;
    // The current row's code and name into CurrentYPBM/CurrentMC; false without a row or code.
    bool takeCurrentRow();
    // The summary's default hidden columns, unless the operator has a layout of them.
    void hideUnlaidColumns();
    void showResult(const PagedQuery& query);
    // The last summary's query with the search typed now.
    PagedQuery searched() const;

    TFormDM& dm_;
    reports::SupplierBox supplier_;
    RowSet departments_;
    RowSet warehouses_;
    reports::StockSummaryRights rights_;
    bool summarised_ = false;
    reports::StockSummaryRequest lastRequest_;
    int summaryCount_ = -1;  // the count without search, when the summary was taken without one
    QVariantMap footers_;
};
