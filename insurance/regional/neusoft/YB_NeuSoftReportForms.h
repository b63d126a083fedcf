// The 东软(重庆) shop's windows, tabs of the main window: the local settlement detail
// "医保本地结算明细表" (the settled sales of a period that no settled return undid, with totals)
// and the centre's reconciliation "医保对账明细下载" (one page of a trade day's settlements at a
// time, each beside its local record). Either reverses the current row's settlement at the centre
// and marks the sale's record reversed.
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
class TFormYB_NeuSoft;
struct TablePrintOptions;

class TFormYB_NeuSoft_Base : public TChildForm {
    Q_OBJECT
public:
    TFormYB_NeuSoft_Base(QWidget* owner, TFormDM& dm, const QString& name, const QString& caption);
    ~TFormYB_NeuSoft_Base() override;

    virtual void tbHZClick() = 0;
    void tbCancelClick();  // 取消交易
    void tbDCClick();      // 导出
    void tbPrintClick();   // 打印
    virtual TablePrintOptions printOptions() const = 0;

    RowSet& rows() { return rows_; }
    int currentRow() const;

    QPushButton *tbHZ, *tbCancel, *tbDC, *tbPrint, *tbExit;
    QDateEdit* DateTimePicker1;
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    DataGrid* DBGridEh1;

protected:
    // The toolbar, then the grid below the window's own panel.
    void buildFrame(QLayout* panel);
    virtual bool ready() const { return true; }  // print and export have something to show
    // The running 东软(重庆) module, after the configured check; otherwise told, null.
    TFormYB_NeuSoft* module();

    TFormDM& dm_;
    RowSet rows_;
    std::unique_ptr<RowSetModel> model_;
};

class TFormYB_NeuSoft_Detail : public TFormYB_NeuSoft_Base {
    Q_OBJECT
public:
    TFormYB_NeuSoft_Detail(QWidget* owner, TFormDM& dm);
    void tbHZClick() override;
    TablePrintOptions printOptions() const override;
    void ComboBox_sdChange();

    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;

protected:
    bool ready() const override { return !begin_.isEmpty(); }

private:
    QString begin_, end_;  // of the last summary, "yyyy-MM-dd hh:mm:ss"
};

class TFormYB_NeuSoft_Check : public TFormYB_NeuSoft_Base {
    Q_OBJECT
public:
    TFormYB_NeuSoft_Check(QWidget* owner, TFormDM& dm);
    void tbHZClick() override;
    TablePrintOptions printOptions() const override;

    QComboBox* ComboBox2;
};

// Both under their menu classes.
void RegisterNeuSoftReportWindows();
