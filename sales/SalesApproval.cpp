/*
 * Surrounds an approval with two member steps: a card and password check that can stop it, and a
 * message to the member once it is through. The two share no state; each reads the member's data
 * afresh through the given connection, and only the first returns a verdict to its caller.
 */
#include "SalesApproval.h"

#include "db/Db.h"
#include "docs/MemberCardCheck.h"
#include "db/RowSet.h"
#include "net/ApiService.h"
#include "ui/BLL_2.h"
#include "ui/InputQueryText.h"

namespace sales {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

bool MemberCardAccepted(db::Connection& c, const QString& customer, double storedValue, const QString& cardNumber,
                        const QDate& sessionDate, QWidget* owner)
{
    if (storedValue <= 0 && cardNumber.isEmpty())
        return true;
    const MemberCards::Check check = MemberCards::CheckCard(c, customer, cardNumber, sessionDate);
    // Tested before accepted(), so a customer without cards passes silently instead of being
    // warned.
    if (check.verdict == MemberCards::Verdict::Missing)
        return true;
    if (WarnIf(owner, !check.accepted(), check.message))
        return false;
    // The card is dereferenced only after the accepted() test; one with an empty MM needs no
    // password.
    if (check.card->MM.isEmpty())
        return true;
    QString typed;
    if (!InputQueryText(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), true, typed))
        return false;
    return !WarnIf(owner, !MemberCards::VerifyPassword(c, *check.card, typed), QStringLiteral("密码错!"));
}

void NotifyMember(db::Connection& c, const RowSet& header, bool wechat, const QString& cardNumber)
{
    if (header.count() < 1)
        return;
    const QString customer = text(header.value(0, QStringLiteral("DWBM")));
    RowSet member(c);
    member.Open(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{QStringLiteral("bm"), customer}});
    if (member.count() < 1)
        return;
    if (wechat) {
        SendPurchaseWxMessage({header, 0}, {member, 0});
        return;
    }
    SendConsumeSMS({member, 0}, cardNumber, header.value(0, QStringLiteral("ZJE")).toDouble(),
                   header.value(0, QStringLiteral("BCJF")).toDouble());
}

}  // namespace sales
