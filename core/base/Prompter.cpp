#include "base/Prompter.h"
#include "base/BoxThreads.h"

#include "base/LogUtils.h"
#include "db/Db.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

struct Button {
    const char* caption;
    int id;
    QMessageBox::ButtonRole role;
};

// The buttons of a box in their order on screen.
QList<Button> buttonsOf(unsigned flags)
{
    switch (flags & 0x0F) {
    case mb::OkCancel: return {{"确定", mb::IdOk, QMessageBox::AcceptRole}, {"取消", mb::IdCancel, QMessageBox::RejectRole}};
    case mb::AbortRetryIgnore:
        return {{"中止", mb::IdAbort, QMessageBox::RejectRole}, {"重试", mb::IdRetry, QMessageBox::AcceptRole},
                {"忽略", mb::IdIgnore, QMessageBox::AcceptRole}};
    case mb::YesNoCancel:
        return {{"是", mb::IdYes, QMessageBox::YesRole}, {"否", mb::IdNo, QMessageBox::NoRole},
                {"取消", mb::IdCancel, QMessageBox::RejectRole}};
    case mb::YesNo: return {{"是", mb::IdYes, QMessageBox::YesRole}, {"否", mb::IdNo, QMessageBox::NoRole}};
    case mb::RetryCancel: return {{"重试", mb::IdRetry, QMessageBox::AcceptRole}, {"取消", mb::IdCancel, QMessageBox::RejectRole}};
    default: return {{"确定", mb::IdOk, QMessageBox::AcceptRole}};
    }
}

int defaultIndex(unsigned flags, qsizetype count)
{
    const int def = (flags & mb::DefaultButton3) ? 2 : (flags & mb::DefaultButton2) ? 1 : 0;
    return def < count ? def : 0;
}

class MessageBoxPrompter final : public Prompter {
public:
    int showMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override
    {
        QMessageBox box(owner);
        // Over a modal dialog the box is modal to that dialog, which holds the rest already. As
        // an application-modal box, Qt would hand the focus on to the box each time the window
        // manager gives it to the dialog, and one that gives it back (matchbox) loops for ever.
        if (owner && owner->window()->isModal() && owner->window()->isVisible())
            box.setWindowModality(Qt::WindowModal);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (flags & 0xF0) {
        case mb::IconError: box.setIcon(QMessageBox::Critical); break;
        case mb::IconQuestion: box.setIcon(QMessageBox::Question); break;
        case mb::IconWarning: box.setIcon(QMessageBox::Warning); break;
        case mb::IconInformation: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        const QList<Button> buttons = buttonsOf(flags);
        QList<QPushButton*> made;
        for (const Button& b : buttons)
            made << box.addButton(QString::fromUtf8(b.caption), b.role);
        box.setDefaultButton(made[defaultIndex(flags, made.size())]);
        // Escape answers Cancel where there is one, else the last button (No, or OK).
        int escape = made.size() - 1;
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i].id == mb::IdCancel)
                escape = i;
        box.setEscapeButton(made[escape]);
        box.exec();
        for (int i = 0; i < made.size(); ++i)
            if (box.clickedButton() == made[i])
                return buttons[i].id;
        return buttons[escape].id;
    }
};

MessageBoxPrompter realPrompter;
Prompter* installed = nullptr;

}  // namespace

int DefaultButton(unsigned flags)
{
    const QList<Button> buttons = buttonsOf(flags);
    return buttons[defaultIndex(flags, buttons.size())].id;
}

int Prompter::refuseMessage(QWidget*, const QString& text, const QString& caption, unsigned flags)
{
    const int answer = DefaultButton(flags);
    try {
        WriteDebugLog(QStringLiteral("事务中的提示框"),
                      QStringLiteral("[%1] %2 (未显示，按默认按钮 %3 回答)").arg(caption, text, QString::number(answer)));
    } catch (const std::exception&) {
        // A log that cannot be written must not turn a refused box into an error of the posting.
    }
    return answer;
}

Prompter& currentPrompter()
{
    return installed ? *installed : realPrompter;
}

Prompter* installPrompter(Prompter* prompter)
{
    Prompter* old = installed ? installed : &realPrompter;
    installed = prompter == &realPrompter ? nullptr : prompter;
    return old;
}

namespace {
thread_local bool t_boxesToGuiThread = false;
}  // namespace

void SendBoxesToGuiThread(bool on)
{
    t_boxesToGuiThread = on;
}

int MsgBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags)
{
    // A thread that holds a transaction has its box refused where it stands: handing it to the
    // GUI thread would show it while the transaction is open, or wait on a GUI thread that waits
    // for the worker.
    if (db::OpenTransactions() > 0)
        return currentPrompter().refuseMessage(owner, text, caption, flags);
    // A worker's box (a background read that meets a refusal) is shown by the GUI thread, which
    // alone may build widgets; the worker waits for the answer.
    QCoreApplication* app = QCoreApplication::instance();
    if (t_boxesToGuiThread && qobject_cast<QApplication*>(app) && QThread::currentThread() != app->thread()) {
        int answer = DefaultButton(flags);
        QMetaObject::invokeMethod(
            app, [&] { answer = MsgBox(owner, text, caption, flags); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    return currentPrompter().showMessage(owner, text, caption, flags);
}

int MsgBox(QWidget* owner, const PendingMessage& message)
{
    return message.isEmpty() ? mb::IdOk : MsgBox(owner, message.text, message.caption, message.flags);
}

int MsgBoxOrKeep(QWidget* owner, PendingMessage* pending, const QString& text, const QString& caption,
                 unsigned flags)
{
    if (!pending)
        return MsgBox(owner, text, caption, flags);
    if (pending->isEmpty())
        *pending = {text, caption, flags};
    return DefaultButton(flags);
}
