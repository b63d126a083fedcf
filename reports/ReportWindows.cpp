#include "ReportWindows.h"

#include "Kc004Form.h"
#include "Kc006Form.h"
#include "Kc009Form.h"
#include "app/WindowRegistry.h"

void RegisterReportWindows()
{
    // Arguments as CreateFor takes them after the owner.
    WindowRegistry::Register(QStringLiteral("TFormKc004"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormKc004::CreateFor(owner, a.value(0), a.value(1), a.value(2), a.value(3));
    });
    WindowRegistry::Register(QStringLiteral("TFormKc006"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormKc006::CreateFor(owner, a.value(0), a.value(1));
    });
    WindowRegistry::Register(QStringLiteral("TFormKc009"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormKc009::CreateFor(owner, a.value(0), a.value(1), a.value(2), a.value(3));
    });
}
