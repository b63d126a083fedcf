/*
 * Keeps window factories by class name and calls the matching one on request; an unknown name
 * yields nullptr, which callers must expect.
 */
#include "app/WindowRegistry.h"

#include "base/NamedRegistry.h"

namespace WindowRegistry {

namespace {
NamedRegistry<Factory>& registry()
{
    // Built on first use, so registering works even during static initialisation.
    static NamedRegistry<Factory> r;
    return r;
}
}  // namespace

void Register(const QString& className, Factory factory) { registry().add(className, std::move(factory)); }
void Unregister(const QString& className) { registry().remove(className); }
bool Has(const QString& className) { return registry().has(className); }

QWidget* Create(const QString& className, QWidget* owner, const QStringList& args)
{
    const Factory* f = registry().find(className);
    return f ? (*f)(owner, args) : nullptr;
}

}  // namespace WindowRegistry
