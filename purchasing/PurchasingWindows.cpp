#include "PurchasingWindows.h"

#include "CG_DHDForm.h"

#include "app/DMForm.h"
#include "app/WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>

void RegisterPurchasingWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormCG_DHD"),
                             [](QWidget* owner, const QStringList&) { return new purchasing::TFormCG_DHD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(QStringLiteral("TFormCG_DHD"), [](QWidget* window, const QString& id, int action) {
        auto* w = qobject_cast<purchasing::TFormCG_DHD*>(window);
        if (!w)
            return;
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        if (action == 1)
            w->btOKClick();
        else if (action == 2)
            w->btNotOKClick();
    });
}
