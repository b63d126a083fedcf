// "医疗费用结算汇总表" (TFormYB_Jsxxhz, print format YB101) and "医疗费用核拨表" (TFormYB_Ylfyhbb,
// YB102): modal windows over nation::ReadSettlementReport with the period, department and person
// type (YB102 also medical type and local/foreign), the toolbar 汇总 导出 打印 格式 退出. They read
// only.
#pragma once

#include "NationSettlementReports.h"

#include "db/RowSet.h"

#include <QDialog>
#include <QVariant>
#include <memory>
#include <optional>

class DataGrid;
class QAction;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QToolBar;
class TFormDM;
struct TablePrintOptions;

class TFormYB_SettlementReport : public QDialog {
    Q_OBJECT
public:
    TFormYB_SettlementReport(QWidget* owner, TFormDM& dm, nation::SettlementReport kind);
    ~TFormYB_SettlementReport() override;

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    // The template's variables: 起始日期, 截止日期, 部门, 医疗机构编码; YB102 医疗类别 and DXJE.
    std::optional<QVariant> PrintValue(const QString& name) const;
    TablePrintOptions printOptions() const;
    const QString& printKey() const { return printKey_; }

    RowSet& CdsReport() { return report_; }

    QToolBar* ToolBar1;
    QAction *tbHZ, *tbDC, *tbPrint, *tbPrintFormat, *tbExit;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QComboBox *Period, *DBLookupComboboxEh_BM, *DBLookupComboboxEh_psn_type;
    QComboBox* DBLookupComboboxEh_med_type = nullptr;  // YB102
    QRadioButton *RbLocal = nullptr, *RbForeign = nullptr, *RbAll = nullptr;  // YB102
    DataGrid* DBGridEh1;

protected:
    void keyPressEvent(class QKeyEvent* event) override;

private:
    TFormDM& dm_;
    nation::SettlementReport kind_;
    QString printKey_;
    RowSet departments_, personTypes_, medicalTypes_, medicalNames_, divisions_;
    RowSet report_;
    std::unique_ptr<RowSetModel> model_;
};

class TFormYB_Jsxxhz : public TFormYB_SettlementReport {
    Q_OBJECT
public:
    TFormYB_Jsxxhz(QWidget* owner, TFormDM& dm);
};

class TFormYB_Ylfyhbb : public TFormYB_SettlementReport {
    Q_OBJECT
public:
    TFormYB_Ylfyhbb(QWidget* owner, TFormDM& dm);
};

// Registers both under the menu's procedure names TYB_Nation.ShowJsxxhz and TYB_Nation.ShowYlfyhbb.
void RegisterSettlementReportWindows();
