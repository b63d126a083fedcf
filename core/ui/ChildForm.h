// A function window of the main window: it fills the child area, has a tab of its own while it
// lives, and frees itself (and its tab) when it closes.
//
// It is also where an error that no handler caught stops: the application hands every exception
// that escapes an event to CatchEscapedException, and one delivered to a child window or to
// anything inside it is told in that window, which goes on, as does the program.
#pragma once

#include <QString>
#include <QWidget>

#include <exception>

class WindowMnemonics;

class TChildForm : public QWidget {
    Q_OBJECT
public:
    // The object name is the window's component name (its tab is "ts_" + that name).
    // asTab false: the window is a part of a dialog instead (no tab, not freed when it closes).
    TChildForm(QWidget* owner, const QString& objectName, const QString& caption, bool asTab = true);

    // Names the operation a handler runs, for the box of an error that escapes it:
    //   TChildForm::Operation op(this, QStringLiteral("审核通过失败！"));
    // The innermost operation the error left is named; with none, kOperationFailed.
    class Operation {
    public:
        Operation(TChildForm* form, const QString& failureText);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        TChildForm* form_;
        QString outer_;
        int exceptions_;
    };
    static const QString kOperationFailed;  // "操作失败！"

    // For an exception that escaped `event` delivered to `receiver`. When the receiver is a child
    // window or inside one and no database transaction is open, the window is set back
    // (resumeAfterError), the error goes to the log and into a box with the operation's failure
    // text, and true comes back: the event counts as handled (a close that failed leaves the
    // window open). False otherwise: the caller reports the error and ends the program.
    static bool CatchEscapedException(QObject* receiver, QEvent* event, std::exception_ptr error);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Alt and a caption's letter (buttons; a window adds its toolbars).
    WindowMnemonics* mnemonics() const { return mnemonics_; }
    // After an error escaped one of the window's handlers, before its box: puts back what a
    // handler that stopped part-way leaves half-done.
    virtual void resumeAfterError() {}

private:
    bool asTab_;
    WindowMnemonics* mnemonics_;
    QString operation_;  // the failure text of the operation under way
    QString failed_;     // the one an escaping error left
};
