// 销售开单日报表 (menu XS_KD_RBB): one day's sales less returns by the clock hour, with the
// department and category, ranking and the chart of the net amounts.
#pragma once

#include "db/RowSet.h"
#include "report/FilterReportForm.h"

class QButtonGroup;
class QGroupBox;

namespace sales {

class TFormXS108 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormXS108(QWidget* owner, TFormDM& dm);

    void RadioGroup1Click();
    void tbChartClick();

    QComboBox* DBLookupComboboxEh_LB;
    QGroupBox* RadioGroup1;
    QPushButton* tbChart;

protected:
    void summarise(const report::ReportScope& scope) override;

private:
    QString rankingField() const;

    RowSet categories_;
    QButtonGroup* rankButtons_;
};

}  // namespace sales
