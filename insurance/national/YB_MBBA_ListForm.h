// The chronic-disease filings of a period and department ("人员慢特病备案"), a tab of the main
// window: listed, added and edited in the filing editor, deleted (never a submitted one, whose row
// is the only record of a filing the platform holds) and exported.
#pragma once

#include "db/RowSet.h"
#include "ui/ChildForm.h"

#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QPushButton;
class TFormDM;
class TYB_NationService;

class TFormYB_MBBA_List : public TChildForm {
    Q_OBJECT
public:
    TFormYB_MBBA_List(QWidget* owner, TFormDM& dm);
    ~TFormYB_MBBA_List() override;

    void btQueryClick();   // 汇总
    void btAddClick();     // 新增
    void btEditClick();    // 编辑
    void btDeleteClick();  // 删除
    void btExportClick();  // 导出
    void btColumnsClick(); // 表栏
    void ComboBox_sdChange();

    RowSet& rows() { return rows_; }
    int currentRow() const;  // -1 on an empty list
    void setCurrentRow(int row);
    // The service the editors it opens call (tests); unset: the running national module's.
    void setService(TYB_NationService* service) { service_ = service; }

    QPushButton *btQuery, *btAdd, *btEdit, *btDelete, *btExport, *btColumns, *btExit;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* cbDept;
    DataGrid* DBGridEh1;

private:
    void runEditor(TFormYB_MBBA_List* list);
    void showColumns();

    TFormDM& dm_;
    RowSet rows_;
    RowSet departments_;
    std::unique_ptr<RowSetModel> model_;
    TYB_NationService* service_ = nullptr;
};

// Registers the list under its menu class and the editor for the settlement dialog (arguments:
// person number, name and insurance type).
void RegisterChronicFilingWindows();
