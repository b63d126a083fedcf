/*
 * Proposes an order from the sales of a period, scaled by a coefficient the operator can type. The
 * coefficient is loaded before start(), because start() calls query(), which reads it; the base
 * window's done() calls saveOptions() to keep it for the next time.
 */
#include "CG_DHD_ReferMXForm.h"

#include "base/IniFile.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace purchasing {

namespace {
const QString kSection = QStringLiteral("DHD");
const QString kCoefficient = QStringLiteral("XS");
}  // namespace

TFormCG_DHD_ReferMX::TFormCG_DHD_ReferMX(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& supplierCode)
    : TProposalForm(owner, dm, QStringLiteral("根据数学模型生成订单"), deptCode, supplierCode, true)
{
    // The period starts on the first of the month: a session date of 17 May gives 1 May to 17 May.
    addPeriod(0, DateTimePicker1, DateTimePicker2, ComboBox_sd, QDate(today().year(), today().month(), 1));
    inputs()->addWidget(new QLabel(QStringLiteral("部    门："), this), 0, 2);
    inputs()->addWidget(DBLookupComboboxEh_BM, 0, 3);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    inputs()->addWidget(new QLabel(QStringLiteral("系数："), this), 1, 0);
    inputs()->addWidget(Edit1, 1, 1);
    inputs()->addWidget(new QLabel(QStringLiteral("药品类别："), this), 1, 2);
    inputs()->addWidget(DBLookupComboboxEh_LB, 1, 3);
    // By this formula sales of 120, a coefficient of 0.75, a stock of 50 and 10 on order give 90 -
    // 50 - 10 = 30.
    StatusBar1 = new QLabel(QStringLiteral("数学模型：建议订货数量=(期间销售订货数量+期间销售出库数量)×系数-当前实际库存数量-在途采购订货数量"),
                            this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout()->addWidget(StatusBar1);
    Edit1->setText(dm_.IniDefault ? dm_.IniDefault->ReadString(kSection, kCoefficient, QStringLiteral("0.75"))
                                  : QStringLiteral("0.75"));
    start();
}

std::unique_ptr<ProposalQuery> TFormCG_DHD_ReferMX::query(ProposalScope scope)
{
    // With a coefficient of 0 the sales drop out of the formula.
    const QString k = Edit1->text().trimmed();
    return std::make_unique<SalesModelQuery>(std::move(scope), DateTimePicker1->date(), DateTimePicker2->date(),
                                             IsNumber(k) ? k.toDouble() : 0.0, dm_.Settings.QtyDecimals);
}

void TFormCG_DHD_ReferMX::saveOptions()
{
    if (dm_.IniDefault)
        dm_.IniDefault->WriteString(kSection, kCoefficient, Edit1->text());
}

}  // namespace purchasing
