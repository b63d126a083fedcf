// What the stock reports' windows share on the report frame: the toolbar with 格式 (the report
// print format of the report's short name), the department box with the warehouse box under it,
// a read-only grid whose double click shows the row's medicine picture, Enter moving on, and the
// print that confirms a format printed straight away. A report over a period adds the dates with
// their presets, a choice of radio items and a progress bar (TPeriodStockReportForm).
#pragma once

#include "db/RowSet.h"
#include "report/ReportForm.h"

#include <QDate>
#include <QStringList>
#include <QVector>

#include <optional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TStockReportForm : public TReportForm {
    Q_OBJECT
public:
    TStockReportForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                     const QString& printFormat);

    void tbPrintFormatClick();

    QPushButton* tbHZ;
    QPushButton* tbDC;
    QPushButton* tbPrint;
    QPushButton* tbPrintFormat;
    QPushButton* tbExit;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QComboBox* DBLookupComboboxEh_CK = nullptr;
    DataGrid* DBGridEh1;

protected:
    // The department box (the permitted departments only, or all, with "全部"), its warehouse box
    // after it, labelled, in the row of boxes; "全部" chosen.
    void addDepartmentBoxes(const QString& departmentLabel, const QString& warehouseLabel, bool onlyPermitted);
    // "%" for 全部.
    QString department() const;
    // "%" unless a department is chosen.
    QString warehouse() const;
    // The names shown for the chosen department and warehouse, without their blanks.
    QString departmentName() const;
    QString warehouseName() const;
    // The grid takes no edits; a double click on a row with a code in codeField shows its picture.
    void readOnlyGrid(const QString& codeField);
    // 导出 moved before 打印, for the reports whose toolbar reads 汇总, 导出, 打印.
    void exportBeforePrint();
    // The frame's print, and "打印完成！" when a format went straight to the printer.
    void printAndConfirm();
    // After the warehouse box was filled anew for the chosen department.
    virtual void departmentChanged() {}
    void keyPressEvent(QKeyEvent* event) override;

    TFormDM& dm_;
    const QString printFormat_;
    RowSet departments_;
    RowSet warehouses_;

private:
    void loadWarehouses();
};

class TPeriodStockReportForm : public TStockReportForm {
    Q_OBJECT
public:
    TPeriodStockReportForm(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                           const QString& printFormat);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QProgressBar* ProgressBar1;

protected:
    // "日期范围：" from the first of the session's month "至" the session's day, and the presets.
    void addPeriodBoxes();
    // The group box RadioGroup1 of the items in the row of boxes (ids from 0), the one at checked
    // chosen.
    QButtonGroup* addRadioGroup(const QString& title, const QStringList& items, int checked,
                                QVector<QRadioButton*>& buttons);
    // The progress bar of steps steps, placed after what the row holds, and the row closed.
    void addProgressBar(int steps);
    // The session's date (today when the set has none).
    QDate today() const;
    // The print values every period report gives: the last run's dates, the department and the warehouse.
    std::optional<QVariant> periodPrintValue(const QString& name, const QString& start, const QString& end) const;
};
