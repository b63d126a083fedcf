// The journals' shared window (药品采购流水帐, 药品销售流水帐) on the filtered report strip: period,
// department, the partner box, the two settlement boxes (ticking one unticks the other), the
// sales journal's settlement method; 条件, 表栏, 格式; pages of the journal with the count under
// DJLX and the net sums; a double click opens the document.
#pragma once

#include "Journals.h"

#include "db/RowSet.h"
#include "report/FilterReportForm.h"

class QCheckBox;

class TJournalForm : public TFilterReportForm {
    Q_OBJECT
public:
    void tbTJClick();
    void tbBLClick();
    void Edit_WLDWExit();
    void DBGridEh1DblClick(int row);
    journals::JournalFilters filters() const;
    const SqlFilter& condition() const { return condition_; }

    PartnerEntry partner;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QComboBox* DBLookupComboBox_JSFS = nullptr;  // sales
    QPushButton* tbTJ;
    QPushButton* tbBL;

protected:
    TJournalForm(QWidget* owner, TFormDM& dm, journals::Flow flow);
    void Run() override;
    void summarise(const report::ReportScope&) override {}
    // The plain print's "制表日期：" is the computer's day.
    QDate printDate() const override { return QDate::currentDate(); }

private:
    // The designed layout's hidden columns, while the operator has stored none of his own.
    void hideUnlaidColumns();

    journals::Flow flow_;
    SqlFilter condition_;
    RowSet methods_;
};
