// "考勤记录": the attendance events of a period, by department (its sub-departments too),
// employee and sign-in status. Modal, from the attendance window.
#pragma once

#include "AttendanceReportDialog.h"

class QButtonGroup;
class QGroupBox;

class TFormKQ_MXB : public TAttendanceReportDialog {
    Q_OBJECT
public:
    TFormKQ_MXB(QWidget* owner, TFormDM& dm);

    // The employee box over the chosen department's staff, at "%".
    void DepartmentChange();
    QString employeeCode() const;
    QString statusText() const;

    QComboBox* DBLookupComboBox_YG;
    QGroupBox* RadioGroup1;
    QButtonGroup* statuses;

protected:
    attendance::ReportFilter filter() const override;
    void read(const attendance::ReportFilter& f) override;

private:
    RowSet staff_;
};
