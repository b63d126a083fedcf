/*
 * Fills the window registry so that the inventory windows can be opened by a class name and a list
 * of strings. There are three sorts of entry: window factories, bill openers that tie a document
 * kind's windowClass to TGoodsDocumentForm::OpenBill, and one review window for the transfer. The
 * lambdas capture nothing and dereference FormDM in their bodies, so registering does not touch
 * it; it has to be set by the time a window is opened. Arguments are read by position, which makes
 * their order a contract with whoever opens the window.
 */
#include "InventoryWindows.h"

#include "Assembly.h"
#include "AssemblyDefinitionForm.h"
#include "InventoryPosting.h"
#include "KC_BSDForm.h"
#include "KC_BYDForm.h"
#include "KC_OCDForm.h"
#include "KC_ORDForm.h"
#include "OtherDocuments.h"
#include "KC_ZZDForm.h"
#include "KC_DBDForm.h"
#include "KC_DRSHForm.h"
#include "KC_CLDForm.h"
#include "Split.h"
#include "SplitDefinitionForm.h"
#include "KC_CXDForm.h"
#include "KC_TJDForm.h"
#include "PricingDocuments.h"
#include "PromotionManagerForm.h"
#include "KC_PDDForm.h"
#include "KC_TZDForm.h"
#include "KC_KCTZForm.h"
#include "KC_LPMXForm.h"
#include "PriceManagerForm.h"
#include "CostAdjustment.h"
#include "StockTaking.h"
#include "TransferPosting.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

// Each window of this library registers here as it is built; until then its menu items stay disabled.
void RegisterInventoryWindows()
{
    // The string list is ignored, and asTab keeps its default of true. The owner given at opening
    // time goes to the window's constructor.
    WindowRegistry::Register(QStringLiteral("TFormKC_BSD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_BSD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKC_BYD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_BYD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKC_ZZD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_ZZD(owner, *FormDM); });
    // The medicine window opens the definition of the medicine under its cursor.
    WindowRegistry::Register(QStringLiteral("TFormYPAssemble"), [](QWidget* owner, const QStringList& args) {
        // value(0) yields an empty string for an empty list, where an index would be out of range,
        // so the window can also be opened with no medicine given.
        return new inventory::TFormYPAssemble(owner, *FormDM, args.value(0));
    });
    // The key comes from the kind's own windowClass, not from a repeated literal, so the opener
    // follows the kind's declaration if that name changes.
    WindowRegistry::RegisterBillOpener(inventory::AssemblyKind().windowClass, &TGoodsDocumentForm::OpenBill);
    WindowRegistry::Register(QStringLiteral("TFormKC_CLD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_CLD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormYPSplit"), [](QWidget* owner, const QStringList& args) {
        return new inventory::TFormYPSplit(owner, *FormDM, args.value(0));
    });
    // The till's split: the sale's number, its stock department and the current line's medicine.
    WindowRegistry::Register(QStringLiteral("TFormKC_CLD_POS"), [](QWidget* owner, const QStringList& args) {
        // The first argument, the sale's number, is passed over: CreateFor needs the department
        // and the medicine. With the list "S1", "0201", "Y5" the split opens for department 0201
        // and package Y5, so a caller that leaves out the number would shift both values.
        return inventory::TFormKC_CLD_POS::CreateFor(owner, *FormDM, args.value(1), args.value(2));
    });
    WindowRegistry::RegisterBillOpener(inventory::SplitKind().windowClass, &TGoodsDocumentForm::OpenBill);
    // The transfer has three ways in: this plain window, the opener by its kind, and the review
    // entry further down.
    WindowRegistry::Register(QStringLiteral("TFormKC_DBD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_DBD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(inventory::TransferKind().windowClass, &TGoodsDocumentForm::OpenBill);
    WindowRegistry::Register(QStringLiteral("TFormKC_DRSH"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_DRSH(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKC_DRYS"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_DRYS(owner, *FormDM); });
    // A review entry receives a document id instead of a string list. CreateForCheck builds the
    // window for that one document, while the plain factory of the same class name opens it with
    // no id.
    WindowRegistry::RegisterReviewWindow(QStringLiteral("TFormKC_DBD"), [](QWidget* owner, const QString& id) {
        return inventory::TFormKC_DBD::CreateForCheck(owner, *FormDM, id);
    });
    WindowRegistry::Register(QStringLiteral("TFormKC_TJD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_TJD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(inventory::PriceAdjustmentKind().windowClass, &TGoodsDocumentForm::OpenBill);
    WindowRegistry::Register(QStringLiteral("TFormKC_CXD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_CXD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(inventory::PromotionKind().windowClass, &TGoodsDocumentForm::OpenBill);
    WindowRegistry::Register(QStringLiteral("TFormZpcxManager"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormZpcxManager(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKC_PDD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_PDD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(inventory::StockTakingKind().windowClass, &TGoodsDocumentForm::OpenBill);
    WindowRegistry::Register(QStringLiteral("TFormKC_ORD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_ORD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(inventory::OtherInboundKind().windowClass, &TGoodsDocumentForm::OpenBill);
    WindowRegistry::Register(QStringLiteral("TFormKC_OCD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_OCD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(inventory::OtherOutboundKind().windowClass, &TGoodsDocumentForm::OpenBill);
    WindowRegistry::Register(QStringLiteral("TFormKC_TZD"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormKC_TZD(owner, *FormDM); });
    WindowRegistry::RegisterBillOpener(inventory::CostAdjustmentKind().windowClass, &TGoodsDocumentForm::OpenBill);
    // The stock reports open the editor with department, its name, warehouse, its name, medicine,
    // its name and batch.
    WindowRegistry::Register(QStringLiteral("TFormKC_KCTZ"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // Seven values by position. A shorter list is filled up with empty strings: with two
        // entries the department and its name arrive and the other five are empty.
        return inventory::TFormKC_KCTZ::CreateFor(owner, *FormDM, a.value(0), a.value(1), a.value(2), a.value(3),
                                                  a.value(4), a.value(5), a.value(6));
    });
    WindowRegistry::Register(QStringLiteral("TFormKC_LPMX1"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // LPMX1 and LPMX2 are two classes under two names, and they differ in what they expect:
        // two strings here, three for the second.
        return inventory::TFormKC_LPMX1::CreateFor(owner, *FormDM, a.value(0), a.value(1));
    });
    WindowRegistry::Register(QStringLiteral("TFormKC_LPMX2"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return inventory::TFormKC_LPMX2::CreateFor(owner, *FormDM, a.value(0), a.value(1), a.value(2));
    });
    WindowRegistry::Register(QStringLiteral("TFormPriceManager"),
                             [](QWidget* owner, const QStringList&) { return new inventory::TFormPriceManager(owner, *FormDM); });
    // Each kind's window opens its documents by the kind's entry of the opener's table.
    for (const DocumentKindDecl* k : inventory::InventoryKinds())
        WindowRegistry::RegisterBillOpener(k->windowClass, &TGoodsDocumentForm::OpenBill);
}
