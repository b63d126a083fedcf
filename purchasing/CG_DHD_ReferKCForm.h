// 根据最高与最低库存设置生成订单: the proposal from the stock limits, by department and category.
#pragma once

#include "CG_DHD_ReferForm.h"

namespace purchasing {

class TFormCG_DHD_ReferKC : public TProposalForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferKC(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& supplierCode);

protected:
    std::unique_ptr<ProposalQuery> query(ProposalScope scope) override;
};

}  // namespace purchasing
