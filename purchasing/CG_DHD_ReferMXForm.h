// 根据数学模型生成订单: the proposal from the sales model over a period, with the coefficient
// ([DHD] XS, "0.75"; written back as typed when the window closes; no number counts 0) and the
// model stated under the grid.
#pragma once

#include "CG_DHD_ReferForm.h"

class QLabel;
class QLineEdit;

namespace purchasing {

class TFormCG_DHD_ReferMX : public TProposalForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferMX(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& supplierCode);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox_sd;
    QLineEdit* Edit1;
    QLabel* StatusBar1;

protected:
    std::unique_ptr<ProposalQuery> query(ProposalScope scope) override;
    void saveOptions() override;
};

}  // namespace purchasing
