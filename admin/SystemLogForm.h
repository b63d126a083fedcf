// The system log (系统日志): GG_LOG of a date range, filtered as the user types, printed,
// exported, and emptied by "admin" with a trace of the emptying left.
#pragma once

#include "db/RowSet.h"
#include "ui/ChildForm.h"

#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TFormDM;
struct TablePrintOptions;

class TFormSystemLog : public TChildForm {
    Q_OBJECT
public:
    TFormSystemLog(QWidget* owner, TFormDM& dm);
    ~TFormSystemLog() override;

    void tbQueryClick();   // 汇总
    void tbPrintClick();   // 打印
    void tbExportClick();  // 导出
    void tbClearClick();   // 清空
    void applyFilter();
    // The print's title, header and footer for the last query.
    TablePrintOptions printOptions() const;
    QString title() const;
    RowSet& rows() { return rows_; }
    bool queried() const { return queried_; }

    QPushButton *tbQuery, *tbPrint, *tbExport, *tbClear, *tbExit;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* ComboBox1;  // the filter column
    QLineEdit* Edit1;      // the filter text
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showColumns();

    TFormDM& dm_;
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
    bool queried_ = false;
    QString rq1_, rq2_;  // the dates of the last query
};
