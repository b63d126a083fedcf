// The windows that menu commands open, registered by the subsystem that builds them under their
// class name. A command whose window is not registered stays visible and disabled.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace WindowRegistry {
// Makes the window; owner is the main window for child windows. Arguments are the command's own
// (for windows that several commands open with different parameters).
using Factory = std::function<QWidget*(QWidget* owner, const QStringList& args)>;
void Register(const QString& className, Factory factory);
void Unregister(const QString& className);
bool Has(const QString& className);
QWidget* Create(const QString& className, QWidget* owner, const QStringList& args = {});
// A dialog is run and freed; another window is shown application-modal and freed when it closes.
void ShowModal(QWidget* window);
// Makes the window and shows it so; false when the class is not registered (nothing opens).
bool RunModal(const QString& className, QWidget* owner, const QStringList& args = {});

// Menu commands that run an operation of a subsystem (no window of their own), by menu item.
// A command item neither the main window nor a subsystem provides stays disabled.
using Command = std::function<void(QWidget* owner)>;
void RegisterCommand(const QString& item, Command command);
void UnregisterCommand(const QString& item);
bool HasCommand(const QString& item);
// Runs the registered command; false when none is registered under the item.
bool RunCommand(const QString& item, QWidget* owner);

// The one word for a window or module that a command needs and this build does not provide:
// "[" + name + "]窗口尚未提供！" (caption "提示：", warning), name being what the user knows the
// window by (its caption). Every caller that finds no window in a registry says it so.
void SayMissing(QWidget* owner, const QString& name);
// True when the class is registered; otherwise SayMissing with the name.
bool Require(const QString& className, const QString& name, QWidget* owner);

// Document windows open one document by its number: the opener of a window class loads the
// number into the window (its number box and exit handler), then for action 1 presses the
// approve button, for 2 the unapprove button. A modal kind's opener gets the window null and
// makes its own dialog: for action 0 it runs it, for 1 or 2 it presses the button and frees the
// dialog unseen (RunBillDialog), so that a batch walks its documents without stopping at each.
using BillOpener = std::function<void(QWidget* window, const QString& id, int action)>;
void RegisterBillOpener(const QString& className, BillOpener opener);
void UnregisterBillOpener(const QString& className);
// True when a document window of the class can be opened by number.
bool HasBillOpener(const QString& className);
// True when OpenBillForm would find something to open for the key: the kind's opener and, for a
// kind that opens in a window (not a dialog of its own), that window's factory.
bool CanOpenBill(const QString& key);
// What a modal kind's opener does with its dialog (one with form().btOKClick/btNotOKClick).
template <class Dialog>
void RunBillDialog(Dialog& dialog, int action)
{
    if (action == 1)
        dialog.form().btOKClick();
    else if (action == 2)
        dialog.form().btNotOKClick();
    else
        dialog.exec();
}
// Opens the window of the first kind whose entry ("DHD_ZB,采购订货单") contains key (a table, kind
// code or document name) at the document id. The menu item's right is read from the stored
// rights at the moment of the call; missing, the operator is told and nothing opens. A single
// window is reused when open. Empty key or id, or a kind nobody registered: nothing happens.
void OpenBillForm(const QString& key, const QString& id, int action);
// The entry of the fixed table that OpenBillForm takes for the key ("DHD_ZB,采购订货单") and the
// window class it opens; both empty when none. Declarations of document kinds are tested against it.
struct BillKind {
    QString entry;
    QString className;
};
BillKind FindBillKind(const QString& key);

// A document window's review view for the approval centre: the document of that number, read-only,
// with its own approve and unapprove buttons. Registered under the document window's class.
using ReviewFactory = std::function<QWidget*(QWidget* owner, const QString& number)>;
void RegisterReviewWindow(const QString& className, ReviewFactory factory);
void UnregisterReviewWindow(const QString& className);
bool HasReviewWindow(const QString& className);
// Null when the class has no review view.
QWidget* CreateReviewWindow(const QString& className, QWidget* owner, const QString& number);
}  // namespace WindowRegistry
