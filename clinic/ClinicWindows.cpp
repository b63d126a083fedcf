/*
 * Enters the clinic's windows in the window registry, so that other code can open them by name
 * with a list of string arguments. Part of the entries are made here and the rest by the clinic's
 * own register functions. The factories built here dereference FormDM when a window is opened, not
 * while they are being registered.
 */
#include "ClinicWindows.h"

#include "ClinicPhrases.h"

#include "MZ_GHForm.h"
#include "MZ_JZForm.h"
#include "MZ_KFForm.h"
#include "Registration.h"
#include "TemplateCategories.h"
#include "TemplatePickers.h"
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
    clinic::RegisterClinicPhrasePickers();
    WindowRegistry::Register(QStringLiteral("TFormXS_CF_Manager"), [](QWidget* owner, const QStringList&) {
        return new clinic::TFormXS_CF_Manager(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormXS_CF_BDCF"), [](QWidget* owner, const QStringList&) {
        return new clinic::TFormXS_CF_BDCF(owner, *FormDM);
    });
    clinic::RegistrationKind();
    // The registration and the clinic prescription: a number opens that document, none a new one
    // (the prescription's second argument: the registration it is written for).
    WindowRegistry::Register(QStringLiteral("TFormMZ_GH"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // value(0) yields an empty string when the list is shorter, so no argument and a blank one
        // both lead to a new registration. The number is passed on untrimmed because the form
        // trims it.
        return a.value(0).trimmed().isEmpty() ? clinic::TFormMZ_GH::Create(owner, *FormDM)
                                              : clinic::TFormMZ_GH::CreateWithID(owner, *FormDM, a.value(0));
    });
    WindowRegistry::Register(QStringLiteral("TFormMZ_KF"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        if (!a.value(0).trimmed().isEmpty())
            return clinic::TFormMZ_KF::CreateWithID(owner, *FormDM, a.value(0));
        // Reached when the first argument is blank: {"", "G1"} starts a new prescription for
        // registration G1, while {"P7", "G1"} opens P7 and ignores G1.
        return clinic::TFormMZ_KF::CreateForRegistration(owner, *FormDM, a.value(1));
    });
    WindowRegistry::Register(QStringLiteral("TFormMZ_JZ"), [](QWidget* owner, const QStringList&) {
        return new clinic::TFormMZ_JZ(owner, *FormDM);
    });
    // The template libraries: their category windows and their pickers.
    clinic::RegisterTemplateCategoryWindows();
    clinic::RegisterTemplatePickers();
}
