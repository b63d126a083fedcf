// 单品销售分析表 (menu XS_KD_DP_FXB): a period's sales per department and medicine with the
// department's available stock, by department, category, class and the three staff boxes; the
// filter edit narrows the rows shown at each change of its text.
#pragma once

#include "db/RowSet.h"
#include "report/FilterReportForm.h"

class QLineEdit;

namespace sales {

class TFormXS112 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormXS112(QWidget* owner, TFormDM& dm);

    void Edit_FilterContentChange();
    bool ran() const { return ran_; }

    QComboBox* DBLookupComboboxEh_LB;
    QComboBox* ComboBox_YXFL;
    QComboBox* ComboBox_FilterItems;
    QLineEdit* Edit_FilterContent;

protected:
    void Run() override;
    void summarise(const report::ReportScope&) override {}

private:
    void show();

    RowSet categories_;
    bool ran_ = false;
    QDate from_, to_;
    QString department_;
    report::StaffFilters staff_;
    QString category_, class_;
};

}  // namespace sales
