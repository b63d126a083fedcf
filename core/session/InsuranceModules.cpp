#include "session/InsuranceModules.h"

#include "base/NamedRegistry.h"

namespace InsuranceModules {

namespace {
NamedRegistry<Factory>& registry()
{
    static NamedRegistry<Factory> r;
    return r;
}
}  // namespace

void Register(const QString& vendor, Factory factory) { registry().add(vendor, std::move(factory)); }
void Unregister(const QString& vendor) { registry().remove(vendor); }

std::unique_ptr<InsuranceModule> Create(const QString& vendor)
{
    const Factory* f = registry().find(vendor);
    return f ? (*f)() : nullptr;
}

}  // namespace InsuranceModules
