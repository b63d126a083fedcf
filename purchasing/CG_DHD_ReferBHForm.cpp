/*
 * Lets the operator turn the replenishment requests of a period into an order proposal, counted in
 * one of two ways. The constructor fills the base window's input grid and ends with start(), which
 * already calls query(). Each later run calls query() again, so the dates and the mode are read
 * afresh.
 */
#include "CG_DHD_ReferBHForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace purchasing {

TFormCG_DHD_ReferBH::TFormCG_DHD_ReferBH(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& supplierCode)
    : TProposalForm(owner, dm, QStringLiteral("根据补货数量生成订单"), deptCode, supplierCode, false)
{
    lblDepartment = new QLabel(QStringLiteral("补货部门："), this);
    lblDepartment->setObjectName(QStringLiteral("lblDepartment"));
    inputs()->addWidget(lblDepartment, 0, 0);
    inputs()->addWidget(DBLookupComboboxEh_BM, 0, 1);
    addPeriod(1, DateTimePicker1, DateTimePicker2, ComboBox_sd, today());
    rb1 = new QRadioButton(QStringLiteral("每个补货单中补货数量小于本单补货部门库存数量的药品忽略不计"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("所有补货单中补货数量合计小于采购部门库存数量的药品忽略不计"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    // Checked before the connect below, so the slot does not run for it; the label was created
    // with the matching text.
    rb1->setChecked(true);
    auto* modes = new QVBoxLayout;
    modes->addWidget(rb1);
    modes->addWidget(rb2);
    inputs()->addWidget(new QLabel(QStringLiteral("汇总方式："), this), 2, 0);
    inputs()->addLayout(modes, 2, 1);
    connect(rb1, &QRadioButton::toggled, this, [this](bool on) {
        lblDepartment->setText(on ? QStringLiteral("补货部门：") : QStringLiteral("采购部门："));
    });
    start();
}

std::unique_ptr<ProposalQuery> TFormCG_DHD_ReferBH::query(ProposalScope scope)
{
    // Asking rb2 is enough: radio buttons with the same parent exclude each other.
    return std::make_unique<ReplenishmentQuery>(std::move(scope), DateTimePicker1->date(), DateTimePicker2->date(),
                                                rb2->isChecked() ? ReplenishmentQuery::Mode::AgainstPurchasingDepartment
                                                                 : ReplenishmentQuery::Mode::PerRequestingDepartment);
}

}  // namespace purchasing
