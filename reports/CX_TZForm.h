// 药品进销存台帐: one medicine's stock ledger over a date range, narrowed by department, warehouse
// and batch; a double click opens the row's document. The ledger itself is StockLedger's; its two
// repairs (the stock row overwritten by the closing balance, a document's cost re-apportioned) are
// StockLedgerCorrections'.
#pragma once

#include "StockLedger.h"

#include "db/RowSet.h"
#include "report/ReportForm.h"
#include "report/ResultTable.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TFormCX_TZ : public TReportForm {
    Q_OBJECT
public:
    TFormCX_TZ(QWidget* owner, TFormDM& dm);
    ~TFormCX_TZ() override;

    // Presets the boxes for one medicine and runs the ledger: department and warehouse unless "%",
    // the dates when valid, the medicine by its code, the batch entry of a production batch (in any letter case).
    void ShowForMedicine(const QString& department, const QString& warehouse, const QDate& from, const QDate& to,
                         const QString& drugCode, const QString& batch);

    // The ledger's query (汇总).
    void tbHZClick();
    // 更新库存: the stock row of the last run set to its closing balance.
    void tbUpdateKCClick();
    // 重摊成本: the current row's document given a new average cost.
    void tbUpdateCBClick();
    // What the last run was for and where it ended.
    const reports::StockLedgerState& State() const { return state_; }
    QString department() const;
    QString warehouse() const;

    QComboBox* DBLookupComboboxEh_BM;
    QComboBox* DBLookupComboboxEh_CK;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;
    QProgressBar* ProgressBar1;
    QPushButton* tbUpdateKC;
    QPushButton* tbUpdateCB;
    DataGrid* DBGridEh1;  // medicines
    DataGrid* DBGridEh2;  // the ledger
    DataGrid* DBGridEh3;  // batches

protected:
    void Run() override { tbHZClick(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void departmentChanged();
    void searchDrugs();
    void currentDrugChanged();
    void ledgerDoubleClicked(int row);
    int currentDrug() const;
    int currentBatch() const;

    TFormDM& dm_;
    RowSet departments_;
    RowSet warehouses_;
    RowSet drugs_;
    ResultTable batches_;
    std::unique_ptr<RowSetModel> drugModel_;
    std::unique_ptr<RowSetModel> batchModel_;
    reports::StockLedgerState state_;
    QString shownDrug_;  // the medicine the batch list was made for
};

