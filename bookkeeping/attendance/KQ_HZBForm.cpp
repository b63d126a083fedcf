/*
 * Shows the summary in the common report dialog; ReadSummary uses only the period and department
 * of the filter.
 */
#include "KQ_HZBForm.h"

#include <QHBoxLayout>

TFormKQ_HZB::TFormKQ_HZB(QWidget* owner, TFormDM& dm)
    : TAttendanceReportDialog(owner, dm, QStringLiteral("FormKQ_HZB"), QStringLiteral("考勤汇总表"),
                              QStringLiteral("部门："), attendance::SummaryColumns())
{
    frame->boxes->addStretch();
}

void TFormKQ_HZB::read(const attendance::ReportFilter& f)
{
    attendance::ReadSummary(dm_, f, frame->table());
}
