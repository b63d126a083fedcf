#include "AdminWindows.h"

#include "ZT_OptionForm.h"
#include "ZT_QYForm.h"
#include "app/WindowRegistry.h"

void RegisterAdminWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormZT_Option"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_Option(owner); });
    WindowRegistry::Register(QStringLiteral("TFormZT_QY"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_QY(owner); });
}
