#include "ScriptedPrompter.h"

namespace testkit {

ScriptedPrompter::ScriptedPrompter() : previous_(installPrompter(this)) {}

ScriptedPrompter::~ScriptedPrompter()
{
    installPrompter(previous_);
}

int ScriptedPrompter::defaultAnswer(unsigned flags)
{
    QList<int> buttons;
    switch (flags & 0x0F) {
    case mb::OkCancel: buttons = {mb::IdOk, mb::IdCancel}; break;
    case mb::AbortRetryIgnore: buttons = {mb::IdAbort, mb::IdRetry, mb::IdIgnore}; break;
    case mb::YesNoCancel: buttons = {mb::IdYes, mb::IdNo, mb::IdCancel}; break;
    case mb::YesNo: buttons = {mb::IdYes, mb::IdNo}; break;
    case mb::RetryCancel: buttons = {mb::IdRetry, mb::IdCancel}; break;
    default: buttons = {mb::IdOk}; break;
    }
    const int def = (flags & mb::DefaultButton3) ? 2 : (flags & mb::DefaultButton2) ? 1 : 0;
    return buttons.value(def, buttons.front());
}

int ScriptedPrompter::showMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags)
{
    prompts_.append({text, caption, flags, owner != nullptr});
    return answers_.isEmpty() ? defaultAnswer(flags) : answers_.takeFirst();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Prompt& p : prompts_)
        out << p.text;
    return out;
}

}  // namespace testkit
