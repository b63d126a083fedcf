/*
 * Fills the window registry with factories keyed by class name, so a caller can open a master-data
 * window from a string alone, without including its header. The lambdas here build a window for
 * the owner they are given and bind it to the shared FormDM. They dereference FormDM when a window
 * is created and not when it is registered, so registration may come before FormDM is set, but
 * creation may not. Groups of windows with a registration function of their own are added by
 * calling it from here.
 */
#include "MasterDataWindows.h"

#include "AssetCategories.h"
#include "BarcodesForm.h"
#include "BusinessScopes.h"
#include "CategoryTrees.h"
#include "ChoiceTsypForm.h"
#include "Departments.h"
#include "Warehouses.h"
#include "ZL_CFForm.h"
#include "PaymentMethods.h"
#include "PinyinTable.h"
#include "Staff.h"
#include "Accounts.h"
#include "InputPriceForm.h"
#include "MedicineCategories.h"
#include "MedicineForm.h"
#include "MarketingClasses.h"
#include "MemberLevels.h"
#include "PartnerCategories.h"
#include "Partners.h"
#include "PickerWindows.h"
#include "PwjjForm.h"
#include "PermissionGroups.h"
#include "PromotionSchemeForm.h"
#include "Regions.h"
#include "SideDialogs.h"
#include "StagingForms.h"
#include "YP_RelationForm.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

// Call this before any window that asks the registry what it can offer is built. The medicine
// window, for one, tests WindowRegistry::Has in its constructor to enable its tool buttons; a
// class registered after that leaves the button disabled for as long as the window lives.
void RegisterMasterDataWindows()
{
    masterdata::RegisterAttributeEditor();
    // The key is plain text that the compiler cannot compare with the class. Renaming a class
    // therefore means changing the key and the strings of its callers by hand.
    WindowRegistry::Register(QStringLiteral("TFormZL_YP"),
                             [](QWidget* owner, const QStringList&) { return new TFormZL_YP(owner, *FormDM); });
    // The medicine window's tree also opens this class under the same name, with a factory of its
    // own in TFormZL_YP::nodeClicked. A change to the constructor has to be made in both places.
    WindowRegistry::Register(QStringLiteral("TFormZL_YPLB"),
                             [](QWidget* owner, const QStringList&) { return new TFormZL_YPLB(owner, *FormDM); });
    // The string list is left unnamed where a window takes no arguments, so whatever a caller
    // passes along is dropped here without a word.
    WindowRegistry::Register(QStringLiteral("TFormZL_WLDW"), [](QWidget* owner, const QStringList&) { return new TFormZL_WLDW(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_Jyfw"), [](QWidget* owner, const QStringList&) { return new TFormZL_Jyfw(owner, *FormDM); });
    // The promotion manager's scheme editor.
    WindowRegistry::Register(QStringLiteral("TFormZL_ZPCX"),
                             [](QWidget* owner, const QStringList&) { return new masterdata::TFormZL_ZPCX(owner, *FormDM); });
    masterdata::RegisterBusinessScopePicker();
    masterdata::RegisterSpecialClassPicker();
    WindowRegistry::Register(QStringLiteral("TFormZL_JBLB"), [](QWidget* owner, const QStringList&) { return new TFormZL_JBLB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_CFLB"), [](QWidget* owner, const QStringList&) { return new TFormZL_CFLB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_KSLB"), [](QWidget* owner, const QStringList&) { return new TFormZL_KSLB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_JB"), [](QWidget* owner, const QStringList&) { return new TFormZL_JB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_DWLB"), [](QWidget* owner, const QStringList&) { return new TFormZL_DWLB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_BM"), [](QWidget* owner, const QStringList&) { return new TFormZL_BM(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_CK"), [](QWidget* owner, const QStringList&) { return new TFormZL_CK(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_JSFS"), [](QWidget* owner, const QStringList&) { return new TFormZL_JSFS(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_YG"), [](QWidget* owner, const QStringList&) { return new TFormZL_YG(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_KM"), [](QWidget* owner, const QStringList&) { return new TFormZL_KM(owner, *FormDM); });
    RegisterPickerWindows();
    WindowRegistry::Register(QStringLiteral("TFormZL_DQ"), [](QWidget* owner, const QStringList&) { return new TFormZL_DQ(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_SCCJ"), [](QWidget* owner, const QStringList&) { return new TFormZL_SCCJ(owner, *FormDM); });
    masterdata::RegisterSideDialogs();
    masterdata::RegisterBarcodesDialog();
    // The number of arguments chooses the constructor. The medicine window's price tool sends the
    // code, the name and one text for each price column, so size() is above 1 and the whole list
    // is handed over. A call with {"0101001"} alone takes the other branch. With no arguments,
    // value(0) gives an empty code instead of failing on a missing element.
    WindowRegistry::Register(QStringLiteral("TFormZL_InputPrice"), [](QWidget* owner, const QStringList& args) {
        // The code alone reads the stored medicine; with its name and prices, the caller's as shown.
        return args.size() > 1 ? new TFormZL_InputPrice(owner, *FormDM, args) : new TFormZL_InputPrice(owner, *FormDM, args.value(0));
    });
    WindowRegistry::Register(QStringLiteral("TFormZL_PY"), [](QWidget* owner, const QStringList&) { return new TFormZL_PY(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_HYJB"), [](QWidget* owner, const QStringList&) { return new TFormZL_HYJB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_CZLX"), [](QWidget* owner, const QStringList&) { return new TFormZL_CZLX(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_YXFL"), [](QWidget* owner, const QStringList&) { return new TFormZL_YXFL(owner, *FormDM); });
    // The fixed-asset card's "＋".
    WindowRegistry::Register(QStringLiteral("TFormFA_Type"), [](QWidget* owner, const QStringList&) { return new TFormFA_Type(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormPwjj"), [](QWidget* owner, const QStringList&) { return new TFormPwjj(owner, *FormDM); });
    // The prescription manager's options.
    WindowRegistry::Register(QStringLiteral("TFormZL_CF"), [](QWidget* owner, const QStringList&) { return new TFormZL_CF(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormTemp_Product"),
                             [](QWidget* owner, const QStringList&) { return new TFormTemp_Product(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormTemp_Supplier"),
                             [](QWidget* owner, const QStringList&) { return new TFormTemp_Supplier(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormTemp_Batch"),
                             [](QWidget* owner, const QStringList&) { return new TFormTemp_Batch(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZL_QXZ"), [](QWidget* owner, const QStringList&) { return new TFormZL_QXZ(owner, *FormDM); });
}
