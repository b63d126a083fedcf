#include "MasterDataWindows.h"

#include "MedicineCategories.h"
#include "MedicineForm.h"
#include "PermissionGroups.h"

#include "app/DMForm.h"
#include "app/WindowRegistry.h"

void RegisterMasterDataWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormZL_YP"),
                             [](QWidget* owner, const QStringList&) { return new TFormZL_YP(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_YPLB"),
                             [](QWidget* owner, const QStringList&) { return new TFormZL_YPLB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_QXZ"), [](QWidget* owner, const QStringList&) { return new TFormZL_QXZ(owner, *FormDM); });
}
