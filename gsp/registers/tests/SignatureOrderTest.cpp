/*
 * Puts three-slot signing situations through DecideSignature as the user 乙, comparing the step and
 * the exact message, then checks a slot's own withdraw label and SlotOpenTo. Each situation comes
 * from threeSlots, where an empty signer name means the slot is unsigned.
 */
#include "SignatureOrder.h"

#include <gtest/gtest.h>

using gsp::DecideSignature;
using gsp::SignatureSlot;
using gsp::SignStep;

namespace {

// Only the second slot's opinion can vary, so blanks passed there test the empty-opinion refusal
// on slot 1.
std::vector<SignatureSlot> threeSlots(const QString& s1, const QString& s2, const QString& s3,
                                      const QString& opinion2 = "同意")
{
    std::vector<SignatureSlot> slots(3);
    slots[0] = {"采购员", s1, true, "同意", "请先填写[采购员]意见！", {}};
    slots[1] = {"质管员", s2, true, opinion2, "请先填写[质管员]意见！", {}};
    slots[2] = {"负责人", s3, true, "同意", "请先填写[负责人]意见！", {}};
    return slots;
}

} // namespace

TEST(SignatureOrder, DecisionsFollowTheSigningOrder)
{
    struct Case {
        const char* name;
        std::vector<SignatureSlot> slots;
        int slot;
        SignStep step;
        QString message;
    };
    // A missing earlier signature is reported by slot title, a later one by its signer: with 乙, 丙,
    // 丁, slot 0 names 丙, not 丁.
    const std::vector<Case> cases = {
        {"first slot unsigned", threeSlots("", "", ""), 0, SignStep::Sign, {}},
        {"second before first", threeSlots("", "", ""), 1, SignStep::Refused, "[采购员]还没有签字！"},
        {"third before second", threeSlots("甲", "", ""), 2, SignStep::Refused, "[质管员]还没有签字！"},
        {"empty opinion", threeSlots("甲", "", "", "  "), 1, SignStep::Refused, "请先填写[质管员]意见！"},
        {"order is checked before the opinion", threeSlots("", "", "", ""), 1, SignStep::Refused,
         "[采购员]还没有签字！"},
        {"own last signature withdrawn", threeSlots("甲", "乙", ""), 1, SignStep::Withdraw, {}},
        {"own signature under a signed one", threeSlots("乙", "丙", ""), 0, SignStep::Refused,
         "请先取消[丙]的签字！"},
        {"nearest later signer named", threeSlots("乙", "丙", "丁"), 0, SignStep::Refused, "请先取消[丙]的签字！"},
        {"another's slot", threeSlots("甲", "", ""), 0, SignStep::Nothing, {}},
        {"slot out of range", threeSlots("", "", ""), 3, SignStep::Nothing, {}},
    };
    for (const Case& c : cases) {
        const auto d = DecideSignature(c.slots, c.slot, "乙");
        EXPECT_EQ(d.step, c.step) << c.name;
        EXPECT_EQ(d.message, c.message) << c.name;
    }
}

TEST(SignatureOrder, WithdrawLabelAndOpenSlots)
{
    // Slot 1 is unsigned, so the signature that blocks slot 0 is slot 2's.
    auto slots = threeSlots("乙", "", "丙");
    slots[2].withdrawLabel = "业务部门负责人";
    EXPECT_EQ(DecideSignature(slots, 0, "乙").message, "请先取消[业务部门负责人]的签字！");
    // Slot 0 counts as open to its own signer even though withdrawing it was just refused.
    EXPECT_TRUE(gsp::SlotOpenTo(slots[0], "乙"));
    EXPECT_TRUE(gsp::SlotOpenTo(slots[1], "乙"));
    EXPECT_FALSE(gsp::SlotOpenTo(slots[2], "乙"));
}
