#include "SettlementWindows.h"

#include "AssignJE1Form.h"
#include "AssignJE2Form.h"
#include "JS_HXDForm.h"
#include "JS_SKDForm.h"
#include "JS_SRDForm.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

// Each window of this library registers here as it is built; until then its menu items stay disabled.
void RegisterSettlementWindows()
{
    settlement::RegisterCheckoutPayment();
    settlement::RegisterSettlementAllocation();
    WindowRegistry::Register(QStringLiteral("TFormJS_SRD"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormJS_SRD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormJS_SKD"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormJS_SKD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormJS_FKD"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormJS_FKD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormJS_ZCD"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormJS_ZCD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormJS_HXD"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormJS_HXD(owner, *FormDM); });
    for (const char* c : {"TFormJS_SRD", "TFormJS_SKD", "TFormJS_FKD", "TFormJS_ZCD", "TFormJS_HXD"})
        WindowRegistry::RegisterBillOpener(QString::fromLatin1(c), &TGoodsDocumentForm::OpenBill);
}
