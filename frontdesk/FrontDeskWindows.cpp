/*
 * Puts two of the front desk's windows into the registry as factories that read the global FormDM
 * only when a window is created, so it has to be set by then.
 */
#include "FrontDeskWindows.h"

#include "exchange/ZT_Up_DownDataForm.h"
#include "tillsetup/SetupPosCSForm.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

void RegisterFrontDeskWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormZT_Up_DownData"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_Up_DownData(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormSetupPosCS"),
                             [](QWidget* owner, const QStringList&) { return new TFormSetupPosCS(owner, *FormDM); });
}
