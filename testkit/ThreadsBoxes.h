// The boxes of workstations that are threads of one process: each is recorded under a lock and
// answered with its default button, also one asked for while another thread's transaction still
// counts as open (whether a box comes only after its own rollback is for the single-threaded tests
// to see). Installed while it lives.
#pragma once

#include "base/Prompter.h"

#include <QStringList>
#include <mutex>

namespace testkit {

struct ThreadsBoxes : Prompter {
    ThreadsBoxes() : previous(installPrompter(this)) {}
    ~ThreadsBoxes() override { installPrompter(previous); }
    int showMessage(QWidget*, const QString& text, const QString&, unsigned flags) override
    {
        std::lock_guard g(m);
        texts << text;
        return DefaultButton(flags);
    }
    int refuseMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override
    {
        return showMessage(owner, text, caption, flags);
    }
    Prompter* previous;
    std::mutex m;
    QStringList texts;
};

}  // namespace testkit
