// The windows that menu commands open, registered by the subsystem that builds them under their
// class name. A command whose window is not registered stays visible and disabled.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace WindowRegistry {
// Makes the window; owner is the main window for child windows. Arguments are the command's own
// (for windows that several commands open with different parameters).
using Factory = std::function<QWidget*(QWidget* owner, const QStringList& args)>;
void Register(const QString& className, Factory factory);
void Unregister(const QString& className);
bool Has(const QString& className);
QWidget* Create(const QString& className, QWidget* owner, const QStringList& args = {});
}  // namespace WindowRegistry
