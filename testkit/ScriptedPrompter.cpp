/*
 * Takes the place of the installed prompter while it lives, so message boxes become records and
 * scripted answers instead of windows. Because each object restores its predecessor, nested ones
 * must be destroyed in reverse order.
 */
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace testkit {

ScriptedPrompter::ScriptedPrompter() : previous_(installPrompter(this)) {}

ScriptedPrompter::~ScriptedPrompter()
{
    installPrompter(previous_);
}

int ScriptedPrompter::defaultAnswer(unsigned flags)
{
    return DefaultButton(flags);
}

int ScriptedPrompter::showMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags)
{
    prompts_.append({text, caption, flags, owner != nullptr});
    return answers_.isEmpty() ? defaultAnswer(flags) : answers_.takeFirst();
}

int ScriptedPrompter::refuseMessage(QWidget*, const QString& text, const QString& caption, unsigned flags)
{
    // Does not end the test: the caller gets the default answer, and scripted answers stay queued
    // for later boxes.
    ADD_FAILURE() << "message box while a database transaction is open: [" << caption.toStdString() << "] "
                  << text.toStdString();
    return defaultAnswer(flags);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Prompt& p : prompts_)
        out << p.text;
    return out;
}

}  // namespace testkit
