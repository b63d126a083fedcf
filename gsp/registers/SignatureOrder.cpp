/*
 * Decides from the slots and the operator's name alone what a press on a signature button may do;
 * it changes no slot.
 */
#include "SignatureOrder.h"

namespace gsp {

bool SlotOpenTo(const SignatureSlot& slot, const QString& operatorName)
{
    return slot.signer.isEmpty() || slot.signer == operatorName;
}

SignDecision DecideSignature(const std::vector<SignatureSlot>& slots, int slot, const QString& operatorName)
{
    // An index outside the sheet gives the default decision: Nothing, without a message.
    if (slot < 0 || slot >= int(slots.size()))
        return {};
    const SignatureSlot& s = slots[size_t(slot)];
    if (s.signer.isEmpty()) {
        // Looking one slot back is enough as long as signatures leave no gaps.
        if (slot > 0 && slots[size_t(slot - 1)].signer.isEmpty())
            return {SignStep::Refused, "[" + slots[size_t(slot - 1)].title + "]还没有签字！"};
        if (s.opinionRequired && s.opinion.trimmed().isEmpty())
            return {SignStep::Refused, s.opinionMissing};
        return {SignStep::Sign, {}};
    }
    if (s.signer != operatorName)
        return {};
    // A step is never left unsigned under a signed one: the nearest signed later slot blocks.
    for (size_t later = size_t(slot) + 1; later < slots.size(); ++later) {
        // With slots 0, 1 and 2 signed, withdrawing 0 names slot 1, not 2.
        const SignatureSlot& l = slots[later];
        if (!l.signer.isEmpty())
            return {SignStep::Refused,
                    "请先取消[" + (l.withdrawLabel.isEmpty() ? l.signer : l.withdrawLabel) + "]的签字！"};
    }
    return {SignStep::Withdraw, {}};
}

} // namespace gsp
