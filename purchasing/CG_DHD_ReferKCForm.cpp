/*
 * Proposes an order from the stock limits: the constructor places the base window's two lookup
 * boxes in one row and calls start(), and query() passes the scope on alone, as there are no
 * further inputs.
 */
#include "CG_DHD_ReferKCForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace purchasing {

TFormCG_DHD_ReferKC::TFormCG_DHD_ReferKC(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& supplierCode)
    : TProposalForm(owner, dm, QStringLiteral("根据最高与最低库存设置生成订单"), deptCode, supplierCode, true)
{
    inputs()->addWidget(new QLabel(QStringLiteral("部门："), this), 0, 0);
    inputs()->addWidget(DBLookupComboboxEh_BM, 0, 1);
    inputs()->addWidget(new QLabel(QStringLiteral("药品类别："), this), 0, 2);
    inputs()->addWidget(DBLookupComboboxEh_LB, 0, 3);
    start();
}

std::unique_ptr<ProposalQuery> TFormCG_DHD_ReferKC::query(ProposalScope scope)
{
    return std::make_unique<StockLimitQuery>(std::move(scope));
}

}  // namespace purchasing
