// 销售客流分析表 (menu XS_KLFXB): documents, amounts and members of a period per day or handler,
// returns netted, with the note that defines the columns.
#pragma once

#include "CustomerFlow.h"

#include "report/FilterReportForm.h"

class QPlainTextEdit;
class QRadioButton;

namespace sales {

class TFormXS110 : public TFilterReportForm {
    Q_OBJECT
public:
    TFormXS110(QWidget* owner, TFormDM& dm);

    void RB1Click();
    FlowGroup grouping() const;

    QRadioButton* RB1;
    QRadioButton* RB2;
    QPlainTextEdit* Memo1;

protected:
    void summarise(const report::ReportScope& scope) override;
};

}  // namespace sales
