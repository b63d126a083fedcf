// "工资汇总表": the year's approved payroll per employee with a column per month, or per month
// with the month's net pay (payroll/PayrollSummary.h). A tab of its own, opened by the payroll
// window's 报表, one at a time. Print and export take the chosen type's table as its last summary
// left it.
#pragma once

#include "PayrollSummary.h"
#include "report/ReportForm.h"

class QLineEdit;
class QRadioButton;

class TFormGZ_HZB : public TReportForm {
    Q_OBJECT
public:
    TFormGZ_HZB(QWidget* owner, TFormDM& dm);

    void tbHZClick();
    void tbDYClick();
    void tbOutClick();

    QLineEdit* Edit_ND;
    QRadioButton* rb1;
    QRadioButton* rb2;

protected:
    void Run() override { tbHZClick(); }

private:
    bool byPerson() const;
    // The grid over the chosen type's table as its last summary left it.
    void showChosen();
    QString title() const;

    QList<payroll::PersonSummaryRow> persons_;
    QList<payroll::MonthSummaryRow> months_;
};
