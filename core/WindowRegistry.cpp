/*
 * Maps class names to window factories in one process-wide table, so a window can be opened by
 * name. Register again under the same name replaces the earlier factory.
 */
#include "WindowRegistry.h"

#include <QMap>

namespace WindowRegistry {

namespace {
QMap<QString, Factory>& registry()
{
    static QMap<QString, Factory> r;
    return r;
}
}  // namespace

void Register(const QString& className, Factory factory) { registry().insert(className, std::move(factory)); }
void Unregister(const QString& className) { registry().remove(className); }
bool Has(const QString& className) { return registry().contains(className); }

QWidget* Create(const QString& className, QWidget* owner, const QStringList& args)
{
    const auto it = registry().constFind(className);
    // An unknown name gives null; otherwise the factory receives owner and args unchanged.
    return it == registry().constEnd() ? nullptr : it.value()(owner, args);
}

}  // namespace WindowRegistry
