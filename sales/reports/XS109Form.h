// 销售收款明细表 (menu XS_SK_MXB): the money of a period per settlement method, per handler,
// maker, approver or department name, with the row total and the totals row; the grouping by
// handler is remembered ([XS109] SumType).
#pragma once

#include "Collections.h"

#include "report/FilterReportForm.h"

class QButtonGroup;
class QRadioButton;

namespace sales {

class TFormXS109 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormXS109(QWidget* owner, TFormDM& dm);

    void RB1Click();
    CollectionGroup grouping() const;
    const QList<CollectionMethod>& methods() const { return methods_; }

    QRadioButton* RB1;
    QRadioButton* RB2;
    QRadioButton* RB3;
    QRadioButton* RB4;

protected:
    void summarise(const report::ReportScope& scope) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QList<CollectionMethod> methods_;
    QButtonGroup* groups_;
};

}  // namespace sales
