#include "XS_DHDForm.h"

#include "SalesKinds.h"
#include "session/DMForm.h"
#include "base/IniFile.h"

#include <QCheckBox>

namespace sales {

namespace {

SalesHeader orderHeader()
{
    SalesHeader h;
    h.amounts = {{QStringLiteral("YJS"), QStringLiteral("预收")}};
    h.section = QStringLiteral("XDD");
    return h;
}

}  // namespace

TFormXS_DHD::TFormXS_DHD(QWidget* owner, TFormDM& dm, bool asTab)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_DHD"), SalesOrderKind(), orderHeader(), asTab)
{
    build();
}

TFormXS_DHD::TFormXS_DHD(QWidget* owner, TFormDM& dm, const QString& reviewId)
    : TSalesDocumentForm(owner, dm, QStringLiteral("FormXS_DHD"), SalesOrderKind(), orderHeader(), false, true)
{
    build();
    startReview(QStringLiteral("审核"), reviewId);
}

TFormXS_DHD* TFormXS_DHD::CreateForCheck(QWidget* owner, TFormDM& dm, const QString& id)
{
    return new TFormXS_DHD(owner, dm, id);
}

TFormXS_DHD::~TFormXS_DHD() = default;

void TFormXS_DHD::build()
{
    CheckBox_XSJL = addOption("CheckBox_XSJL", QStringLiteral("显示历史销售记录"));
    start();
    readOptions();
    refreshControls();
}

void TFormXS_DHD::readOptions()
{
    TSalesDocumentForm::readOptions();
    CheckBox_XSJL->setChecked(!dm_.IniDefault || dm_.IniDefault->ReadBool(QStringLiteral("XDD"), QStringLiteral("XSJL"), true));
}

void TFormXS_DHD::writeOptions()
{
    TSalesDocumentForm::writeOptions();
    if (dm_.IniDefault)
        dm_.IniDefault->WriteBool(QStringLiteral("XDD"), QStringLiteral("XSJL"), CheckBox_XSJL->isChecked());
}


}  // namespace sales
