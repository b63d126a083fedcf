// A prompter for tests: records every message box and answers as told. A box asked for while a
// database transaction is open fails the test.
#pragma once

#include "QtPrinters.h"

#include "base/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testkit {

struct Prompt {
    QString text;
    QString caption;
    unsigned flags = 0;
    bool hadOwner = false;
};

class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter();   // installs itself
    ~ScriptedPrompter() override;  // puts back the prompter it replaced

    // Answers for the next boxes, in order. Without one, a box answers with its default button.
    void answer(int buttonId) { answers_.append(buttonId); }
    void answerYes() { answer(mb::IdYes); }
    void answerNo() { answer(mb::IdNo); }

    int showMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override;
    // A test failure naming the box; answers with the default button and records nothing.
    int refuseMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override;

    const QList<Prompt>& prompts() const { return prompts_; }
    QStringList texts() const;
    int count() const { return int(prompts_.size()); }
    const Prompt& last() const { return prompts_.back(); }
    void clear() { prompts_.clear(); }

    // The button a box with these flags answers when Enter is pressed.
    static int defaultAnswer(unsigned flags);

private:
    Prompter* previous_;
    QList<int> answers_;
    QList<Prompt> prompts_;
};

}  // namespace testkit
