/*
 * Enters the sales windows in the WindowRegistry under their class names, so that callers open
 * them with a name and a list of texts and need no header of the window. RegisterSalesWindows
 * makes three kinds of entry: makers of plain windows, makers of review windows and openers of
 * documents by number. The callbacks capture nothing and read the global FormDM when they run, so
 * FormDM must be set before a window is opened, not before the registration. The functions in
 * namespace sales go the other way and reach dialogs of other subsystems through the same
 * registry.
 */
#include "SalesWindows.h"

#include "SalesKinds.h"
#include "XS001Form.h"
#include "XS113Form.h"
#include "XS_BHDForm.h"
#include "XS_BHDGenerateForm.h"
#include "XS_DHDForm.h"
#include "XS_InputSFZHForm.h"
#include "XS_QDYHForm.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"
#include "XS002Form.h"
#include "XS101Form.h"
#include "XS102Form.h"
#include "XS103Form.h"
#include "XS104Form.h"
#include "XS107Form.h"
#include "XS108Form.h"
#include "XS111Form.h"
#include "XS105Form.h"
#include "XS106Form.h"
#include "XS109Form.h"
#include "XS110Form.h"
#include "XS112Form.h"
#include "XS114Form.h"

#include "session/DMForm.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QVariant>
#include <memory>

// A name here must equal, letter for letter, the one callers ask for, since the compiler cannot
// check the link between them. Arguments are read with value(i), which gives an empty text for a
// missing entry, so a short list is no range error.
void RegisterSalesWindows()
{
    using namespace sales;
    // The note, the return and the order take no arguments here; a caller that has a document
    // number goes through the review windows or the bill openers further down.
    WindowRegistry::Register(QStringLiteral("TFormXS_XSD"),
                             [](QWidget* owner, const QStringList&) { return new TFormXS_XSD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS_THD"),
                             [](QWidget* owner, const QStringList&) { return new TFormXS_THD(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS_DHD"),
                             [](QWidget* owner, const QStringList&) { return new TFormXS_DHD(owner, *FormDM); });
    // Arguments as CreateFor takes them after the owner: the number and the sales order.
    WindowRegistry::Register(QStringLiteral("TFormXS_BHD"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // The second argument ties the request to a sales order. With an order but no number
        // CreateFor offers a new number; with both empty the dialog opens with no number entered.
        return TFormXS_BHD::CreateFor(owner, *FormDM, a.value(0), a.value(1));
    });
    // Arguments as both callers pass them: the note and the department whose manager signs.
    WindowRegistry::Register(QStringLiteral("TFormXS_QDYH"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return new TFormXS_QDYH(owner, *FormDM, a.value(0), a.value(1));
    });
    // Arguments as the note and the till pass them: the customer, the mode, the notice.
    WindowRegistry::Register(QStringLiteral("TFormXS_InputSFZH"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // The list's order differs from CreateFor's, which wants the mode last: {"K1", "2",
        // "text"} becomes CreateFor(owner, *FormDM, "K1", "text", 2). A missing or non-numeric
        // mode gives 0, as toInt does.
        return TFormXS_InputSFZH::CreateFor(owner, *FormDM, a.value(0), a.value(2), a.value(1).toInt());
    });
    // Arguments as the note and the till pass them: the customer and the medicine.
    WindowRegistry::Register(QStringLiteral("TFormXS113"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        // No FormDM is passed, because this CreateFor takes it from the global itself.
        return TFormXS113::CreateFor(owner, a.value(0), a.value(1));
    });
    // The single argument stands where the replenishment request passes its StockDept when it
    // opens the same generator directly.
    WindowRegistry::Register(QStringLiteral("TFormXS_BHDGenerate"), [](QWidget* owner, const QStringList& a) -> QWidget* {
        return new TFormXS_BHDGenerate(owner, *FormDM, a.value(0));
    });
    // From here to TFormXS002 the windows start without arguments, and whatever a caller puts in
    // the list is ignored.
    WindowRegistry::Register(QStringLiteral("TFormXS001"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS001(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS101"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS101(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS102"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS102(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS103"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS103(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS104"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS104(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS107"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS107(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS108"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS108(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS111"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS111(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS105"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS105(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS106"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS106(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS109"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS109(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS110"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS110(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS112"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS112(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS114"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS114(owner, *FormDM); });
    WindowRegistry::Register(QStringLiteral("TFormXS002"),
                             [](QWidget* owner, const QStringList&) -> QWidget* { return new TFormXS002(owner, *FormDM); });
    // The same three class names are entered a second time, now with a maker that gets a document
    // number and builds the window through CreateForCheck. The plain entries above stay as they
    // are.
    WindowRegistry::RegisterReviewWindow(QStringLiteral("TFormXS_XSD"), [](QWidget* owner, const QString& id) {
        return TFormXS_XSD::CreateForCheck(owner, *FormDM, id);
    });
    WindowRegistry::RegisterReviewWindow(QStringLiteral("TFormXS_THD"), [](QWidget* owner, const QString& id) {
        return TFormXS_THD::CreateForCheck(owner, *FormDM, id);
    });
    WindowRegistry::RegisterReviewWindow(QStringLiteral("TFormXS_DHD"), [](QWidget* owner, const QString& id) {
        return TFormXS_DHD::CreateForCheck(owner, *FormDM, id);
    });
    // The kinds are held by address, so each Kind function has to return a reference to an object
    // that outlives the call. The key is the kind's own windowClass, and one shared OpenBill
    // serves all three.
    for (const DocumentKindDecl* k : {&DeliveryNoteKind(), &SalesReturnKind(), &SalesOrderKind()})
        WindowRegistry::RegisterBillOpener(k->windowClass, &TGoodsDocumentForm::OpenBill);
    // The request is a dialog of its own: made for the number, run or approved as asked, freed.
    WindowRegistry::RegisterBillOpener(ReplenishmentKind().windowClass, [](QWidget*, const QString& id, int action) {
        // The owner given by the registry is left unnamed and the active window becomes the
        // parent, which may be null. The empty order text means that a request opened this way is
        // not filled from a sales order. The unique_ptr deletes the dialog right after
        // RunBillDialog returns, so nothing may keep a pointer to it.
        std::unique_ptr<TFormXS_BHD> d(TFormXS_BHD::CreateFor(qApp->activeWindow(), *FormDM, id, QString()));
        WindowRegistry::RunBillDialog(*d, action);
    });
}

namespace sales {

// The answer is false in one case only: the dialog was shown and closed without being accepted.
bool ShowOverdueItems(QWidget* owner, const QString& customerCode, const QString& customerName)
{
    // Has only asks, so the sale goes on without a message when the dialog is not registered.
    if (!WindowRegistry::Has(QStringLiteral("TFormCX_CQWFKJL")))
        return true;
    // The dialog gets owner as its parent and is also held by the unique_ptr. That does not delete
    // it twice: it is destroyed at the end of this function, and a QObject takes itself off its
    // parent's list when it dies.
    std::unique_ptr<QWidget> w(WindowRegistry::Create(QStringLiteral("TFormCX_CQWFKJL"), owner, {customerCode, customerName}));
    auto* d = qobject_cast<QDialog*>(w.get());
    // HasRows is read before exec, so the dialog must set it while it is being built. A property
    // that was never set reads as false and counts as no rows; a null widget or one that is no
    // QDialog ends here too.
    if (!d || !d->property("HasRows").toBool())
        return true;
    return d->exec() == QDialog::Accepted;
}

void ShowConsumptionHistory(QWidget* owner, const QString& customerCode)
{
    // Require gets the caption and the owner as well as the name, unlike the bare Has above; when
    // it answers false, no window is created.
    if (WindowRegistry::Require(QStringLiteral("TFormCX_XFJL"), QStringLiteral("客户消费记录"), owner))
        WindowRegistry::ShowModal(WindowRegistry::Create(QStringLiteral("TFormCX_XFJL"), owner, {customerCode}));
}

}  // namespace sales
