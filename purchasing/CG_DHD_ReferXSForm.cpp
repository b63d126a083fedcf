/*
 * Proposes an order from the sales of the last days, with an optional stock threshold. Both boxes
 * are filled from the ini file before start(), whose query() reads them. A run first calls
 * beforeGenerate() to put the boxes right, then query(), and saveOptions() writes them back when
 * the window closes.
 */
#include "CG_DHD_ReferXSForm.h"

#include "base/IniFile.h"
#include "docs/Rounding.h"
#include "session/DMForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace purchasing {

namespace {
const QString kSection = QStringLiteral("DHD");
const QString kDays = QStringLiteral("Days2");
const QString kThreshold = QStringLiteral("KCSL_XS");
}  // namespace

TFormCG_DHD_ReferXS::TFormCG_DHD_ReferXS(QWidget* owner, TFormDM& dm, const QString& deptCode, const QString& supplierCode)
    : TProposalForm(owner, dm, QStringLiteral("根据期间销售数量生成订单"), deptCode, supplierCode, true)
{
    Edit_Days = new QLineEdit(this);
    Edit_Days->setObjectName(QStringLiteral("Edit_Days"));
    Edit_KCSL = new QLineEdit(this);
    Edit_KCSL->setObjectName(QStringLiteral("Edit_KCSL"));
    inputs()->addWidget(new QLabel(QStringLiteral("部    门："), this), 0, 0);
    inputs()->addWidget(DBLookupComboboxEh_BM, 0, 1);
    inputs()->addWidget(new QLabel(QStringLiteral("药品类别："), this), 0, 2);
    inputs()->addWidget(DBLookupComboboxEh_LB, 0, 3);
    auto* days = new QHBoxLayout;
    days->addWidget(new QLabel(QStringLiteral("根 据 近"), this));
    days->addWidget(Edit_Days);
    days->addWidget(new QLabel(QStringLiteral("天销售数量生成"), this));
    inputs()->addLayout(days, 1, 1);
    auto* threshold = new QHBoxLayout;
    threshold->addWidget(new QLabel(QStringLiteral("库存数量<"), this));
    threshold->addWidget(Edit_KCSL);
    threshold->addWidget(new QLabel(QStringLiteral("值为空时不限制"), this));
    inputs()->addLayout(threshold, 1, 3);
    // Without an ini file the threshold box stays empty, which means no limit.
    if (dm_.IniDefault) {
        Edit_Days->setText(dm_.IniDefault->ReadString(kSection, kDays, QStringLiteral("30")));
        Edit_KCSL->setText(dm_.IniDefault->ReadString(kSection, kThreshold, QString()));
    } else {
        Edit_Days->setText(QStringLiteral("30"));
    }
    start();
}

// Corrects the boxes themselves, so the operator sees the values the list was made with. start()
// does not come through here, which is why query() has fallbacks of its own for the same cases.
void TFormCG_DHD_ReferXS::beforeGenerate()
{
    if (!IsNumber(Edit_Days->text().trimmed()))
        Edit_Days->setText(QStringLiteral("30"));
    if (!IsNumber(Edit_KCSL->text().trimmed()))
        Edit_KCSL->clear();
}

std::unique_ptr<ProposalQuery> TFormCG_DHD_ReferXS::query(ProposalScope scope)
{
    // An empty box becomes nullopt and not 0, since 0 is a threshold like any other number: "50"
    // gives a limit of 50, "" gives none.
    const QString threshold = Edit_KCSL->text().trimmed();
    // The days count back from the server's today at the run.
    return std::make_unique<PeriodSalesQuery>(std::move(scope), dm_.GetServerNow().date(), StrToFloatDefault(Edit_Days->text().trimmed(), 30),
                                              IsNumber(threshold) ? std::optional<double>(threshold.toDouble())
                                                                  : std::nullopt);
}

// Reached from done(), so the boxes are kept on a cancel as well as on OK.
void TFormCG_DHD_ReferXS::saveOptions()
{
    if (!dm_.IniDefault)
        return;
    dm_.IniDefault->WriteString(kSection, kDays, Edit_Days->text());
    dm_.IniDefault->WriteString(kSection, kThreshold, Edit_KCSL->text());
}

}  // namespace purchasing
