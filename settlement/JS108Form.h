// 未结清业务单据清册: the documents still open on a date for one of the four balances
// (UnsettledDocuments), optionally only the overdue receivables or payables, for a partner or all
// and a department. The partner box finds enabled partners by code, initials, telephone or mobile.
// A double click opens the row's document; print (the plain table) and export are titled with the
// chosen kind.
#pragma once

#include "ReceiptsPayments.h"
#include "report/FilterReportForm.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TFormJS108 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormJS108(QWidget* owner, TFormDM& dm);

    void tbHZClick() { Run(); }
    void RadioGroup1Click();
    void Edit_WLDWExit();
    void DBGridEh1DblClick(int row);
    int itemIndex() const;
    void setItemIndex(int index);

    QGroupBox* RadioGroup1;
    QCheckBox* CheckBox1;
    QLineEdit* Edit_WLDW;
    QPushButton* btWLDW;
    QLabel* stWLDW;

protected:
    void summarise(const report::ReportScope& scope) override;

private:
    QButtonGroup* kinds_;
};
