// "考勤汇总表": each employee's attendance events of a period counted by status, by department
// (its sub-departments too). Modal, from the attendance window.
#pragma once

#include "AttendanceReportDialog.h"

class TFormKQ_HZB : public TAttendanceReportDialog {
    Q_OBJECT
public:
    TFormKQ_HZB(QWidget* owner, TFormDM& dm);

protected:
    void read(const attendance::ReportFilter& f) override;
};
