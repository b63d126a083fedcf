#include "ui/Prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

class MessageBoxPrompter final : public Prompter {
public:
    int showMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override
    {
        QMessageBox box(owner);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (flags & 0xF0) {
        case mb::IconError: box.setIcon(QMessageBox::Critical); break;
        case mb::IconQuestion: box.setIcon(QMessageBox::Question); break;
        case mb::IconWarning: box.setIcon(QMessageBox::Warning); break;
        case mb::IconInformation: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct B { const char* caption; int id; QMessageBox::ButtonRole role; };
        QList<B> buttons;
        switch (flags & 0x0F) {
        case mb::OkCancel: buttons = {{"确定", mb::IdOk, QMessageBox::AcceptRole}, {"取消", mb::IdCancel, QMessageBox::RejectRole}}; break;
        case mb::AbortRetryIgnore:
            buttons = {{"中止", mb::IdAbort, QMessageBox::RejectRole}, {"重试", mb::IdRetry, QMessageBox::AcceptRole},
                       {"忽略", mb::IdIgnore, QMessageBox::AcceptRole}};
            break;
        case mb::YesNoCancel:
            buttons = {{"是", mb::IdYes, QMessageBox::YesRole}, {"否", mb::IdNo, QMessageBox::NoRole},
                       {"取消", mb::IdCancel, QMessageBox::RejectRole}};
            break;
        case mb::YesNo: buttons = {{"是", mb::IdYes, QMessageBox::YesRole}, {"否", mb::IdNo, QMessageBox::NoRole}}; break;
        case mb::RetryCancel: buttons = {{"重试", mb::IdRetry, QMessageBox::AcceptRole}, {"取消", mb::IdCancel, QMessageBox::RejectRole}}; break;
        default: buttons = {{"确定", mb::IdOk, QMessageBox::AcceptRole}}; break;
        }
        QList<QPushButton*> made;
        for (const B& b : buttons)
            made << box.addButton(QString::fromUtf8(b.caption), b.role);
        const int def = (flags & mb::DefaultButton3) ? 2 : (flags & mb::DefaultButton2) ? 1 : 0;
        box.setDefaultButton(made.value(def, made.front()));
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
