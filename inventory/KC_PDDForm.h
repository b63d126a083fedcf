// The stock-taking window (盘点单) on the money-document frame: department, warehouse and keeper,
// the book-quantity check box, the lines by hand or from one of the two generators (the
// preparation list, the book stock), mass selection and the counted quantities set to zero, the
// missed-items list, approval with the gains and losses posted and unapproval taking them back.
// The rules live in StockTaking.
#pragma once

#include "MoneyDocumentForm.h"
#include "StockTaking.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace inventory {

class TFormKC_PDD : public TMoneyDocumentForm {
    Q_OBJECT
public:
    TFormKC_PDD(QWidget* owner, TFormDM& dm, bool asTab = true);
    ~TFormKC_PDD() override;

    QString StockDept;
    QString GainLossPriceField;

    QComboBox* cbCK;
    QCheckBox* chkYZ;      // [审核通过]时先验证[帐面数量]是否变化
    QComboBox* cbLB;       // <1> 药品类别：
    QLineEdit* Edit_HWBH;  // 货位编号：
    QCheckBox* chkFKC;     // 含负库存药品
    QPushButton* btPdzbb;  // <1> 登记盘点准备表
    QPushButton* btFromList;
    QPushButton* btFromStock;
    QPushButton* btAll;
    QPushButton* btNone;
    QPushButton* btZero;
    QPushButton* btMissed;

    // True when the generators may not run (no document, approved: silently; else after the
    // message of an empty 部门 or 仓库).
    bool CanGenerate();
    void btPdzbbClick();
    void btFromListClick();
    void btFromStockClick();
    // 全选 / 全撤
    void Choice(bool select);
    void btZeroClick();
    void btMissedClick();
    void WarehouseChosen();
    // The medicines picked for the current line (several: a line appended between two).
    void PickMedicinesClick();
    void PickBatchClick();
    // TFormKC_PDD.FillLineFromBatch
    void FillLineFromBatch(int row, const QString& SCPH, const QString& RKPH);
    bool RunCommand(int command) override;

protected:
    void documentLoaded(GoodsDocument::LoadResult result) override;
    void refreshControls() override;
    void focusHeaderField(const QString& column) override;
    bool lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell) override;
    bool lineTextEntered(int row, const QString& field, const QVariant& value) override;
    void lineFieldChanged(int row, const QString& field) override;
    QString stockDepartment() const override;
    QString pictureDepartment() const override;
    void refreshFooters() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void departmentChanged();
    void fillWarehouses();
    bool requireDepartmentAndWarehouse();
    double linePrice(const QString& drug, double defaultPrice, double rowCost) const;
    QString lineShelfLocation(const QString& drug, const QString& batch, const QString& own) const;
    StockTakingScope scope() const;
    bool askRegenerate();
    void typedBatch(int row, const QString& batch);

    std::unique_ptr<RowSet> warehouses_;
    std::unique_ptr<RowSet> categories_;
    StockTakingRules rules_;
    QString shownDept_;     // the department the warehouses were read for
    bool loading_ = false;  // a stored document is being shown: its warehouse stays
};

}  // namespace inventory
