// Windows a report opens from its rows, registered for a test's life: each opening records the
// class and its arguments, "TFormKc006(01,Y1)", and opens nothing.
#pragma once

#include "ui/WindowRegistry.h"

#include <QStringList>

namespace testdata {

struct FakeWindows {
    explicit FakeWindows(QStringList names) : names_(std::move(names))
    {
        for (const QString& n : names_)
            WindowRegistry::Register(n, [this, n](QWidget*, const QStringList& args) -> QWidget* {
                opened << n + "(" + args.join(',') + ")";
                return nullptr;
            });
    }
    ~FakeWindows()
    {
        for (const QString& n : names_)
            WindowRegistry::Unregister(n);
    }
    FakeWindows(const FakeWindows&) = delete;
    FakeWindows& operator=(const FakeWindows&) = delete;
    QStringList opened;

private:
    QStringList names_;
};

}  // namespace testdata
