/*
 * Fills the window registry for the settlement windows in one call: a class name leads to a
 * factory and, for the documents, also to an opener that takes a bill number. A factory runs only
 * when its window is asked for, so nothing is built during registration. Seven documents share one
 * opener, while the top-up and the transfer are dialogs whose factories read arguments and whose
 * openers free them again. RegisterSettlementWindows has to run before any of these names is
 * looked up.
 */
#include "SettlementWindows.h"

#include "AssignJE1Form.h"
#include "AssignJE2Form.h"
#include "JS101Form.h"
#include "JS102Form.h"
#include "JS103Form.h"
#include "JS106Form.h"
#include "JS107Form.h"
#include "JS108Form.h"
#include "JS_CZDForm.h"
#include "JS_FSDForm.h"
#include "JS_HXDForm.h"
#include "JS_SKDForm.h"
#include "JS_SRDForm.h"
#include "JS_TXDForm.h"
#include "JS_ZZDForm.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <memory>

// Each window of this library registers here as it is built; until then its menu items stay disabled.
void RegisterSettlementWindows()
{
    settlement::RegisterCheckoutPayment();
    settlement::RegisterSettlementAllocation();
    // The text is the lookup key and must match the name used by whoever opens the window. FormDM
    // is read inside the factory, so it has to be set when the window is made, not yet here. The
    // arguments are ignored.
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
    WindowRegistry::Register(QStringLiteral("TFormJS_FSD"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormJS_FSD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormJS_TXD"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormJS_TXD(owner, *FormDM); });
    // These names repeat the keys above: a document added there but not here gets a window and no
    // opener by number.
    for (const char* c : {"TFormJS_SRD", "TFormJS_SKD", "TFormJS_FKD", "TFormJS_ZCD", "TFormJS_HXD", "TFormJS_FSD", "TFormJS_TXD"})
        WindowRegistry::RegisterBillOpener(QString::fromLatin1(c), &TGoodsDocumentForm::OpenBill);
    // The receipts and payments reports, tabs of the main window.
    WindowRegistry::Register(QStringLiteral("TFormJS101"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormJS101(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormJS102"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormJS102(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormJS103"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormJS103(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormJS106"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormJS106(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormJS108"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormJS108(owner, *FormDM);
    });
    WindowRegistry::Register(QStringLiteral("TFormJS107"), [](QWidget* owner, const QStringList&) -> QWidget* {
        return new TFormJS107(owner, *FormDM);
    });
    // The top-up and the transfer are dialogs: arguments {number} or, for a member's new top-up, {"", member}.
    WindowRegistry::Register(QStringLiteral("TFormJS_CZD"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // value() gives an empty string for an index that does not exist, so {"123"} falls through
        // to the number and {"", "M01"} goes to the member. The trim serves the test alone; the
        // member is passed on as it came.
        if (!a.value(1).trimmed().isEmpty())
            return TFormJS_CZD::CreateForMember(owner, *FormDM, a.value(1));
        return TFormJS_CZD::CreateWithID(owner, *FormDM, a.value(0));
    });
    WindowRegistry::Register(QStringLiteral("TFormJS_ZZD"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormJS_ZZD::CreateWithID(owner, *FormDM, a.value(0));
    });
    // Opened by number: made, then run, or approved or unapproved as asked; freed.
    WindowRegistry::RegisterBillOpener(QStringLiteral("TFormJS_CZD"), [](QWidget*, const QString& id, int action) {
        // The unique_ptr deletes the dialog when the opener returns, also after an exception, and
        // a deleted widget leaves its parent, so it is not deleted twice. The owner passed in is
        // not used; the active window is null while no window of the program has the focus.
        std::unique_ptr<TFormJS_CZD> d(TFormJS_CZD::CreateWithID(qApp->activeWindow(), *FormDM, id));
        WindowRegistry::RunBillDialog(*d, action);
    });
    WindowRegistry::RegisterBillOpener(QStringLiteral("TFormJS_ZZD"), [](QWidget*, const QString& id, int action) {
        std::unique_ptr<TFormJS_ZZD> d(TFormJS_ZZD::CreateWithID(qApp->activeWindow(), *FormDM, id));
        WindowRegistry::RunBillDialog(*d, action);
    });
}
