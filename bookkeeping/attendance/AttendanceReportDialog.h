// The frame of the two attendance reports: the period with its presets, the department box (the
// operator's permitted departments, "%" 全部 first), 汇总, 导出, 打印 and 退出 over a read-only grid.
// The dates of the last search are kept for the print's header, whatever the pickers show since.
#pragma once

#include "AttendanceReports.h"
#include "db/RowSet.h"
#include "report/ReportForm.h"

class QComboBox;
class QDateEdit;

class TAttendanceReportDialog : public TReportDialog {
    Q_OBJECT
public:
    TAttendanceReportDialog(QWidget* owner, TFormDM& dm, const QString& objectName, const QString& caption,
                            const QString& departmentLabel, const QList<ResultColumn>& columns);

    void tbHZClick();
    void tbDYClick();
    void tbOutClick();
    QString departmentCode() const;

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QComboBox* DBLookupComboBox_BM;
    // "yyyy-mm-dd" of the last search.
    QString FirstDate, SecondDate;

protected:
    void Run() override { tbHZClick(); }
    // The window's own conditions added to the period and department.
    virtual attendance::ReportFilter filter() const;
    virtual void read(const attendance::ReportFilter& filter) = 0;
    TFormDM& dm_;

private:
    RowSet departments_;
};
