#include "SalesApproval.h"

#include "base/Passwords.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "net/ApiService.h"
#include "ui/BLL_2.h"
#include "ui/InputQueryText.h"

namespace sales {

namespace {

const QString kInUse = QStringLiteral("在用");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

std::optional<MemberCard> FindMemberCard(db::Connection& c, const QString& customer, const QString& cardNumber)
{
    db::Query q(c, cardNumber.isEmpty() ? QStringLiteral("select YXQZ, STATE, MM from HY_CARD where KHBM=:khbm and STATE=:state")
                                        : QStringLiteral("select YXQZ, STATE, MM from HY_CARD where CARD=:card"));
    if (cardNumber.isEmpty())
        q.bind(QStringLiteral("khbm"), customer).bind(QStringLiteral("state"), kInUse);
    else
        q.bind(QStringLiteral("card"), cardNumber);
    q.exec();
    if (!q.next())
        return std::nullopt;
    // Of several cards in use the first one found.
    return MemberCard{q.value(0), text(q.value(1)), q.value(2).isNull() ? QString() : q.value(2).toString()};
}

bool MemberCardAccepted(db::Connection& c, const QString& customer, double storedValue, const QString& cardNumber,
                        const QDate& sessionDate, QWidget* owner)
{
    if (storedValue <= 0 && cardNumber.isEmpty())
        return true;
    const std::optional<MemberCard> card = FindMemberCard(c, customer, cardNumber);
    if (!card)
        return true;
    const QDateTime until = db::toDateTime(card->YXQZ);
    if (until.isValid() && until.date() < sessionDate) {
        WarnIf(owner, true,
               QStringLiteral("该会员卡号已过期！\n\n有效期至：") + until.date().toString(QStringLiteral("yyyy-MM-dd")));
        return false;
    }
    if (WarnIf(owner, card->STATE != kInUse, QStringLiteral("该会员卡号已") + card->STATE + QStringLiteral("！")))
        return false;
    if (card->MM.isEmpty())
        return true;
    QString typed;
    if (!InputQueryText(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), true, typed))
        return false;
    return !WarnIf(owner, !Passwords::Verify(typed, card->MM), QStringLiteral("密码错!"));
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
