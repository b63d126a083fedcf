// The one place where the programs show a message box. Everything goes through MsgBox, which
// asks the installed prompter; tests install a scripted one that records and answers.
// No box is shown while a database transaction is open on the box's own thread: on SQLite the
// write lock would hold every other workstation for the box's time, and the box's event loop
// would run timers inside the half-done transaction. The prompter refuses such a box instead.
#pragma once

#include <QString>

class QWidget;

// Style flags and results of a message box (the values of the Windows message-box styles).
namespace mb {
constexpr unsigned Ok = 0x0;
constexpr unsigned OkCancel = 0x1;
constexpr unsigned AbortRetryIgnore = 0x2;
constexpr unsigned YesNoCancel = 0x3;
constexpr unsigned YesNo = 0x4;
constexpr unsigned RetryCancel = 0x5;
constexpr unsigned IconError = 0x10;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconWarning = 0x30;
constexpr unsigned IconInformation = 0x40;
constexpr unsigned DefaultButton2 = 0x100;
constexpr unsigned DefaultButton3 = 0x200;

constexpr int IdOk = 1;
constexpr int IdCancel = 2;
constexpr int IdAbort = 3;
constexpr int IdRetry = 4;
constexpr int IdIgnore = 5;
constexpr int IdYes = 6;
constexpr int IdNo = 7;
}  // namespace mb

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a box owned by owner (none when null) and returns the button pressed.
    virtual int showMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags) = 0;
    // Called in place of showMessage while a transaction is open. The programs' prompter logs the
    // box (WriteDebugLog) and answers with its default button, showing nothing.
    virtual int refuseMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags);
};

// The button a box with these flags answers when Enter is pressed.
int DefaultButton(unsigned flags);

// The prompter in use; the real one (QMessageBox) unless another was installed.
Prompter& currentPrompter();
// Installs a prompter (null restores the real one) and returns the one it replaces.
Prompter* installPrompter(Prompter* prompter);

// The one message box of the programs: text, caption and flags exactly as given; returns the button.
// Called on a worker thread, the box is shown by the GUI thread while the worker waits.
// While a database transaction is open the prompter refuses the box (see Prompter.h) and the
// box's default button answers.
int MsgBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags);

// A box that a routine called inside a posting kept instead of showing; the window shows it after
// the rollback, with the text, caption and flags the box would have had.
struct PendingMessage {
    QString text;
    QString caption;
    unsigned flags = mb::Ok;
    bool isEmpty() const { return text.isEmpty(); }
};
// Shows a kept box; nothing when it is empty (then IdOk).
int MsgBox(QWidget* owner, const PendingMessage& message);
// The box, shown; or, when pending is given, kept there unshown (the first kept box stays) and
// answered with its default button. The routines with a form for postings are written over this.
int MsgBoxOrKeep(QWidget* owner, PendingMessage* pending, const QString& text, const QString& caption,
                 unsigned flags);
