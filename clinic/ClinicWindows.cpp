#include "ClinicWindows.h"

#include "XS_CF_AddForm.h"
#include "XS_CF_BDCFForm.h"
#include "XS_CF_ChoiceForm.h"
#include "XS_CF_ManagerForm.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

void RegisterClinicWindows()
{
    clinic::RegisterPrescriptionWindow();
    clinic::RegisterPrescriptionChoice();
    WindowRegistry::Register(QStringLiteral("TFormXS_CF_Manager"), [](QWidget* owner, const QStringList&) {
        return new clinic::TFormXS_CF_Manager(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormXS_CF_BDCF"), [](QWidget* owner, const QStringList&) {
        return new clinic::TFormXS_CF_BDCF(owner, *FormDM);
    });
}
