// Voucher batches ("代金券管理"): the batches issued within a period and, at the right, the
// vouchers of the current batch (all, the unused or the used ones) with their count and value.
// New, edit, delete (refused while a voucher of the batch is used), options, export and print.
#pragma once

#include "ui/ChildForm.h"

#include <memory>

class DataGrid;
class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QToolBar;
class RowSet;
class RowSetModel;
class TFormDM;

class TFormDJQ_Main : public TChildForm {
    Q_OBJECT
public:
    TFormDJQ_Main(QWidget* owner, TFormDM& dm);
    ~TFormDJQ_Main() override;

    void btRetrieveClick();  // 汇总
    void btAddClick();       // 新增
    void btEditClick();      // 编辑
    void btDeleteClick();    // 删除
    void btOptionClick();    // 选项
    void btExportClick();    // 导出
    void btPrintClick();     // 打印
    void ComboBox_sdChange();
    // The vouchers of the current batch by the display type, and the label.
    void showVouchers();

    int currentBatch() const;  // -1 on an empty list
    void goToBatch(int row);

    QToolBar* ToolBar1;
    QAction *btRetrieve, *btAdd, *btEdit, *btDelete, *btOption, *btExport, *btPrint, *btExit;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* cbType;  // 全部, 未使用, 已使用
    DataGrid* DBGridEh1;  // batches
    DataGrid* DBGridEh2;  // vouchers
    QLabel* Label_Total;
    RowSet& batches() { return *batches_; }
    RowSet& vouchers() { return *vouchers_; }

private:
    void showBatches();

    TFormDM& dm_;
    std::unique_ptr<RowSet> batches_;
    std::unique_ptr<RowSet> vouchers_;
    RowSetModel* batchModel_ = nullptr;
    RowSetModel* voucherModel_ = nullptr;
};

// The three voucher windows in the window registry.
void RegisterVoucherWindows();
