// A document window as its subsystem registers it, for the tests of windows that open documents
// (OpenBillForm): it records the number and action each opening asked for.
#pragma once

#include "ui/WindowRegistry.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace testkit {

struct FakeDocumentWindow {
    explicit FakeDocumentWindow(const QString& className) : name(className)
    {
        WindowRegistry::Register(name, [](QWidget*, const QStringList&) -> QWidget* { return new QWidget; });
        WindowRegistry::RegisterBillOpener(name, [this](QWidget* w, const QString& id, int action) {
            opened << QStringLiteral("%1/%2").arg(id).arg(action);
            windows.emplace_back(w);
        });
    }
    ~FakeDocumentWindow()
    {
        WindowRegistry::Unregister(name);
        WindowRegistry::UnregisterBillOpener(name);
    }
    FakeDocumentWindow(const FakeDocumentWindow&) = delete;
    FakeDocumentWindow& operator=(const FakeDocumentWindow&) = delete;

    QString name;
    QStringList opened;  // "number/action"
    std::vector<std::unique_ptr<QWidget>> windows;
};

}  // namespace testkit
