// 根据期间销售数量生成订单: the proposal from the sales of the last days up to the server's today,
// optionally only below a stock threshold. The day count ([DHD] Days2) and the threshold ([DHD] KCSL_XS: the order window
// keeps its own yes/no box under KCSL) are written back as typed when the window closes.
#pragma once

#include "CG_DHD_ReferForm.h"

class QLineEdit;

namespace purchasing {

class TFormCG_DHD_ReferXS : public TProposalForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferXS(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& supplierCode);

    QLineEdit* Edit_Days;
    QLineEdit* Edit_KCSL;

protected:
    std::unique_ptr<ProposalQuery> query(ProposalScope scope) override;
    // A day count that is no number becomes "30"; a threshold that is none is cleared.
    void beforeGenerate() override;
    void saveOptions() override;
};

}  // namespace purchasing
