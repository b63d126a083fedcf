/*
 * Ties names to constructors: RegisterAdminWindows hands WindowRegistry one small factory per
 * administration window, keyed by the window's class name, so other code can open a window by name
 * without including its header. The factories capture nothing. Most of them read the global FormDM
 * when they run and pass the object it points to into the window. The same function fills the hook
 * TFormZT_Option::TestCashDrawer, which turns a map of values into drawer settings and opens the
 * drawer.
 */
#include "AdminWindows.h"

#include "session/DMForm.h"
#include "devices/CashDrawer.h"

#include "CheckErrorForm.h"
#include "FxqForm.h"
#include "SetupQxForm.h"
#include "SystemLogForm.h"
#include "ZT_BackupForm.h"
#include "ZT_ClearForm.h"
#include "ZT_InOutForm.h"
#include "ZT_JZForm.h"
#include "ZT_OptionForm.h"
#include "ZT_QYForm.h"
#include "ZT_UpdateDBForm.h"
#include "exchange/ZT_JKForm.h"
#include "ui/WindowRegistry.h"

// Run this before a window is asked for by one of these names and before the drawer test is used.
// It may run before FormDM is set, because FormDM is dereferenced inside the factories and not
// here; it must point to a live object by the time such a factory is called.
void RegisterAdminWindows()
{
    WindowRegistry::Register(QStringLiteral("TFormZT_Option"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_Option(owner); });
    WindowRegistry::Register(QStringLiteral("TFormZT_QY"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_QY(owner); });
    WindowRegistry::Register(QStringLiteral("TFormSetupQX"),
                             [](QWidget* owner, const QStringList&) { return new TFormSetupQX(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZT_Backup"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_Backup(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZT_Restore"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_Restore(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZT_JZ"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_JZ(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZT_Clear"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_Clear(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZT_InOut"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_InOut(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormSystemLog"),
                             [](QWidget* owner, const QStringList&) { return new TFormSystemLog(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormFxq"),
                             [](QWidget* owner, const QStringList&) { return new TFormFxq(owner, *FormDM); });
    // The medicine window's "检测[&C]".
    WindowRegistry::Register(QStringLiteral("TFormCheckError"),
                             [](QWidget* owner, const QStringList&) { return new TFormCheckError(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormZT_JK"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_JK(owner, *FormDM); });
    // The head office's connection settings: the exchange window's and Quillon's store exchange's.
    WindowRegistry::Register(QStringLiteral("TFormZT_JK_Database"),
                             [](QWidget* owner, const QStringList&) { return new TFormZT_JK_Database(owner, *FormDM); });
    // The one factory here that uses its arguments. Without arguments the text "2" is taken and
    // gives 2; a first argument that is not a number gives 0, since toInt returns 0 on failure.
    WindowRegistry::Register(QStringLiteral("TFormZT_UpdateDB"), [](QWidget* owner, const QStringList& args) {
        return new TFormZT_UpdateDB(owner, args.value(0, QStringLiteral("2")).toInt(), *FormDM);
    });
    // "测试钱箱" opens the drawer with the values the window shows, saved or not.
    TFormZT_Option::TestCashDrawer = [](QWidget* owner, const QMap<QString, QString>& pos) {
        DrawerSettings drawer;
        // A key missing from the map gives an empty text here, which replaces whatever
        // DrawerSettings starts with.
        drawer.QXFS = pos.value(QStringLiteral("QXFS"));
        drawer.QXSTR = pos.value(QStringLiteral("QXSTR"));
        // Unlike the two above, a missing key keeps the default of DrawerSettings. A key that is
        // present with an empty text still replaces it.
        drawer.QXBTL = pos.value(QStringLiteral("QXBTL"), drawer.QXBTL);
        OpenCashDrawer(owner, drawer, DeviceSetupOf(*FormDM));
    };
}
