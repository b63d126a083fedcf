// 滞销药品明细表 (menu XS_ZX): the medicines in stock whose sales of a period stayed below
// "销量小于：", by category and code, with department, category, class and supplier filters; the
// threshold is kept in [Public] Unsalable_Alert_Qunatity, which the reminder reads too.
#pragma once

#include "db/RowSet.h"
#include "report/FilterReportForm.h"

class QLabel;
class QLineEdit;

namespace sales {

class TFormXS105 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormXS105(QWidget* owner, TFormDM& dm);

    void Edit_WLDWExit();
    void btWLDWClick();
    bool ran() const { return frame->paged() != nullptr; }

    QComboBox* DBLookupComboboxEh_LB;
    QComboBox* ComboBox_YXFL;
    QLineEdit* Edit_WLDW;
    QPushButton* btWLDW;
    QLabel* stWLDW;
    QLineEdit* Edit_XL;

protected:
    void Run() override;
    void summarise(const report::ReportScope&) override {}
    void closeEvent(QCloseEvent* event) override;

private:
    void tbPrintClick();
    void tbDCClick();

    RowSet categories_;
};

}  // namespace sales
