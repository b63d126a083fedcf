#pragma once
// The order rule of password-signed GSP sheets (approvals, the rejection report): slots are signed
// one after the other, each by whoever the dialog admits, and a signature is withdrawn only by its
// own signer and only while no later slot is signed. GUI-free: the caller shows the message, asks
// the withdrawal question and runs the sign dialog.
#include <QString>
#include <vector>

namespace gsp {

struct SignatureSlot {
    QString title;          // "采购员": in "[采购员]还没有签字！"
    QString signer;         // the stored signer's name (QZn); empty = unsigned
    bool opinionRequired = false;
    QString opinion;        // the slot's opinion text, when it has one
    QString opinionMissing; // the caller's message for an empty opinion, e.g. "请先填写[采购员]意见！"
    // What "请先取消[…]的签字！" names when this slot blocks a withdrawal below it; empty = the signer.
    QString withdrawLabel;
};

enum class SignStep {
    Sign,     // run the sign dialog and store the signer
    Withdraw, // own signature: ask, then empty the slot
    Nothing,  // another's signature: the slot is not the operator's to touch
    Refused,  // message says why
};

struct SignDecision {
    SignStep step = SignStep::Nothing;
    QString message;
};

// What pressing slot's "签字" does for the operator (slot is 0-based). Unsigned: the previous slot
// must be signed, then the opinion filled. Own: withdrawn unless a later slot is signed.
SignDecision DecideSignature(const std::vector<SignatureSlot>& slots, int slot, const QString& operatorName);

// Whether the slot's button and opinion are open to the operator: unsigned or signed by them.
bool SlotOpenTo(const SignatureSlot& slot, const QString& operatorName);

} // namespace gsp
