#include "InventoryWindows.h"

#include "Assembly.h"
#include "AssemblyDefinitionForm.h"
#include "InventoryPosting.h"
#include "KC_BSDForm.h"
#include "KC_BYDForm.h"
#include "KC_ZZDForm.h"
#include "KC_DBDForm.h"
#include "KC_PDDForm.h"
#include "StockTaking.h"
#include "TransferPosting.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

// Each window of this library registers here as it is built; until then its menu items stay disabled.
void RegisterInventoryWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormKC_BSD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_BSD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKC_BYD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_BYD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKC_ZZD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_ZZD(owner, *FormDM); });
    // The medicine window opens the definition of the medicine under its cursor.
    WindowRegistry::Register(QStringLiteral("TFormYPAssemble"), [](QWidget* owner, const QStringList& args) {
        return new inventory::TFormYPAssemble(owner, *FormDM, args.value(0));
    });
    WindowRegistry::RegisterBillOpener(inventory::AssemblyKind().windowClass, &TGoodsDocumentForm::OpenBill);
    WindowRegistry::Register(QStringLiteral("TFormKC_DBD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_DBD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(inventory::TransferKind().windowClass, &TGoodsDocumentForm::OpenBill);
    WindowRegistry::Register(QStringLiteral("TFormKC_PDD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_PDD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(inventory::StockTakingKind().windowClass, &TGoodsDocumentForm::OpenBill);
    // Each kind's window opens its documents by the kind's entry of the opener's table.
    for (const DocumentKindDecl* k : inventory::InventoryKinds())
        WindowRegistry::RegisterBillOpener(k->windowClass, &TGoodsDocumentForm::OpenBill);
}
