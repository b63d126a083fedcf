/*
 * Keeps one replaceable factory for the prescription assistant and builds a new instance from it
 * on each request, or returns null while none is registered.
 */
#include "session/PrescriptionAssistant.h"

#include "base/Prompter.h"

namespace PrescriptionAssistants {

namespace {
// A function-local static is constructed on first use, so registration works even during static
// initialisation.
Factory& factory()
{
    static Factory f;
    return f;
}
}  // namespace

void Register(Factory f) { factory() = std::move(f); }

void Unregister() { factory() = nullptr; }

std::unique_ptr<PrescriptionAssistant> Create() { return factory() ? factory()() : nullptr; }

std::unique_ptr<PrescriptionAssistant> Require(QWidget* owner)
{
    std::unique_ptr<PrescriptionAssistant> a = Create();
    if (!a)
        MsgBox(owner, QStringLiteral("处方助手尚未提供！"), QStringLiteral("提示："), mb::Ok | mb::IconWarning);
    return a;
}

}  // namespace PrescriptionAssistants
