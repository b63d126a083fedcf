/*
 * Keeps one process-wide map from vendor to factory. Create looks the vendor up and runs its
 * factory, so Register must come first; an unregistered vendor gives a null pointer.
 */
#include "InsuranceModules.h"

#include <QMap>

namespace InsuranceModules {

namespace {
QMap<QString, Factory>& registry()
{
    static QMap<QString, Factory> r;
    return r;
}
}  // namespace

void Register(const QString& vendor, Factory factory)
{
    registry().insert(vendor, std::move(factory));
}

void Unregister(const QString& vendor)
{
    registry().remove(vendor);
}

std::unique_ptr<InsuranceModule> Create(const QString& vendor)
{
    const auto it = registry().constFind(vendor);
    return it == registry().constEnd() ? nullptr : it.value()();
}

}  // namespace InsuranceModules
