/*
 * Fills the window registry with a factory for each bookkeeping, attendance and fixed asset
 * window, keyed by class name, so that other code can open a window by a string without including
 * its header. A factory receives the owner and a list of string arguments and returns the new
 * window; nothing is constructed while registering. Most factories ignore the arguments, and only
 * the voucher dialog and the asset card read them. The function ends by registering the voucher
 * viewer and an opener for voucher bills.
 */
#include "BookkeepingWindows.h"

#include "assets/FA_ChangeForm.h"
#include "assets/FA_DepreciationForm.h"
#include "assets/FA_InputWorkForm.h"
#include "assets/FA_ListsForm.h"
#include "CX_JZPZForm.h"
#include "ZW_JZForm.h"
#include "ZW_KMSSPHBForm.h"
#include "ZW_KMYEBForm.h"
#include "ZW_LRBForm.h"
#include "ZW_ZCFZBForm.h"
#include "ZW_MXZForm.h"
#include "ZW_ZZForm.h"
#include "ZW_JzpzForm.h"
#include "ZW_JzpzShowForm.h"
#include "ZW_JzpzQueryForm.h"
#include "ZW_MakeJzpzForm.h"
#include "attendance/KQ_HZBForm.h"
#include "attendance/KQ_MXBForm.h"
#include "attendance/KQ_MainForm.h"
#include "payroll/GZ_MainForm.h"
#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

// Each window of this library registers here as it is built; until then its menu items stay disabled.
void RegisterBookkeepingWindows()
{
    // The only factory here that passes just the owner; the other constructors called directly
    // also take the data module.
    WindowRegistry::Register(QStringLiteral("TFormZW_MakeJzpz"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormZW_MakeJzpz(owner); });
    // FormDM is dereferenced when the factory runs, not when it is registered. Registration may
    // therefore come before the data module exists, but it must exist before a window is opened.
    // The same holds for every factory below that passes *FormDM.
    WindowRegistry::Register(QStringLiteral("TFormZW_Jzpz"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormZW_Jzpz(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZW_JZ"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormZW_JZ(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZW_ZZ"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormZW_ZZ(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZW_MXZ"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormZW_MXZ(owner, *FormDM); });
    // The key is plain text that the compiler does not compare with the class created beside it,
    // so renaming a window means changing both, along with whatever asks for it by name.
    WindowRegistry::Register(QStringLiteral("TFormZW_KMSSPHB"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormZW_KMSSPHB(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormZW_KMYEB"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormZW_KMYEB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZW_JzpzQuery"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormZW_JzpzQuery(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormZW_LRB"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormZW_LRB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZW_ZCFZB"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormZW_ZCFZB(owner, *FormDM); });
    // One voucher in a modal dialog, for the windows of other libraries: args {ID}.
    WindowRegistry::Register(QStringLiteral("TFormZW_JzpzShow"), [](QWidget* owner, const QStringList& args) -> QWidget* {
        // value(0) gives an empty string when no argument was passed, where indexing with [0]
        // would be out of range. CreateFor must therefore cope with an empty ID.
        return TFormZW_JzpzShow::CreateFor(owner, args.value(0));
    });
    WindowRegistry::Register(QStringLiteral("TFormKQ_Main"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKQ_Main(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKQ_MXB"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKQ_MXB(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormKQ_HZB"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormKQ_HZB(owner, *FormDM); });
    // The payroll windows are registered through their own function, so they have no entries in
    // this list.
    RegisterPayrollWindows();
    // The asset card, in the mode of the menu's word ("增加", "减少", "修改") and with a code to load.
    WindowRegistry::Register(QStringLiteral("TFormFA_Change"), [](QWidget* owner, const QStringList& args) -> QWidget* {
        // The arguments are taken by position, the mode first and the code second. A caller that
        // passes only {"增加"} gets that mode with an empty code.
        return TFormFA_Change::CreateFor(owner, args.value(0), args.value(1));
    });
    WindowRegistry::Register(QStringLiteral("TFormFA_Depreciation"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormFA_Depreciation(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormFA_InputWork"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormFA_InputWork(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormFA_Changes"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormFA_Changes(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormFA_List"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormFA_List(owner, *FormDM); });
    RegisterVoucherViewer();
    // The opener is keyed by the class name held in the voucher kind, not by a literal, so it
    // follows a change made there. The literal keys above do not.
    WindowRegistry::RegisterBillOpener(vouchers::VoucherKind().windowClass, &TGoodsDocumentForm::OpenBill);
}
