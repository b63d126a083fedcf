// The 银海 shop's windows around the till: the settlement summary "医保结算汇总表" and detail
// "医保结算明细表" (tabs of the main window over the result files the server writes for a period)
// and the handling of the server's uncertain trades "不确定交易处理" (modal): each confirmed when
// an approved till return holds its validation code, otherwise revoked.
#pragma once

#include "db/RowSet.h"
#include "ui/ChildForm.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TFormDM;
class TFormYB_Yinhai;
struct TablePrintOptions;

class TFormYB_Yinhai_Report : public TChildForm {
    Q_OBJECT
public:
    enum class Kind { Summary, Detail };
    TFormYB_Yinhai_Report(QWidget* owner, TFormDM& dm, Kind kind);
    ~TFormYB_Yinhai_Report() override;

    void btQueryClick();   // 汇总
    void btExportClick();  // 导出
    void btPrintClick();   // 打印
    void ComboBox_sdChange();
    // The print's title, period header of the last query and footer.
    TablePrintOptions printOptions() const;

    RowSet& rows() { return rows_; }

    QPushButton *btQuery, *btExport, *btPrint, *btExit;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QComboBox* ComboBox_sd;
    QLineEdit* edPerson = nullptr;  // detail: 个人编号
    DataGrid* DBGridEh1;

private:
    TFormDM& dm_;
    Kind kind_;
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
    QString begin_, end_;  // of the last query, "yyyy-MM-dd"
};

class TFormYB_Yinhai_Confirm : public QDialog {
    Q_OBJECT
public:
    TFormYB_Yinhai_Confirm(QWidget* owner, TFormDM& dm);
    ~TFormYB_Yinhai_Confirm() override;

    void btQueryClick();    // 汇总
    void btProcessClick();  // 处理
    // The validation code of the approved till return with this business sequence; empty when none.
    QString GetReturnValidation(const QString& sequence) const;

    RowSet& rows() { return rows_; }

    QPushButton *btQuery, *btProcess, *btExit;
    DataGrid* DBGridEh1;

private:
    bool heldBySale(const QString& sequence) const;

    TFormDM& dm_;
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
};

// The three under their menu classes.
void RegisterYinhaiReportWindows();
