/*
 * Keeps the declarations in one process-wide registry keyed by K, which Register fills and Find
 * and Codes read.
 */
#include "DocumentKinds.h"

#include "base/NamedRegistry.h"

#include <stdexcept>

namespace {
NamedRegistry<DocumentKindDecl>& registry()
{
    // Built on first use, so it is ready even for a Register call made during static
    // initialization.
    static NamedRegistry<DocumentKindDecl> r;
    return r;
}
}  // namespace

const CopySource* DocumentKindDecl::copySource(RefSource source) const
{
    for (const CopySource& s : copySources)
        if (s.source == source)
            return &s;
    return nullptr;
}

namespace DocumentKinds {

const DocumentKindDecl& Register(DocumentKindDecl declaration)
{
    // Copied before the move below takes declaration's contents; the final lookup still needs the
    // code.
    const QString code = declaration.K;
    if (code.isEmpty() || registry().has(code))
        throw std::logic_error("document kind declared twice or without code: " + code.toStdString());
    registry().add(code, std::move(declaration));
    return *registry().find(code);
}

const DocumentKindDecl* Find(const QString& code) { return registry().find(code); }

QStringList Codes() { return registry().names(); }

}  // namespace DocumentKinds
