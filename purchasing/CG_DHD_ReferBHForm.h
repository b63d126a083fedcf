// 根据补货数量生成订单: the proposal from the approved replenishment requests of a period, summed
// per requesting department against its own stock (rb1) or over all requests against the
// purchasing department's stock (rb2). Nothing is kept between uses.
#pragma once

#include "CG_DHD_ReferForm.h"

class QLabel;
class QRadioButton;

namespace purchasing {

class TFormCG_DHD_ReferBH : public TProposalForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferBH(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& supplierCode);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QLabel* lblDepartment;
    QRadioButton* rb1;
    QRadioButton* rb2;

protected:
    std::unique_ptr<ProposalQuery> query(ProposalScope scope) override;
};

}  // namespace purchasing
