/*
 * Finds a member card, decides whether it may be used, and checks or stores its password. The
 * lookups share one reader, first(), and both ways of asking end in the CheckCard() that takes a
 * card already looked up, so the order of the tests is kept in one place. That function touches no
 * database; its verdict depends only on the card and the session date it is given.
 */
#include "docs/MemberCardCheck.h"

#include "base/Passwords.h"
#include "db/Db.h"

namespace MemberCards {

const QString kInUse = QStringLiteral("在用");

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Columns are read by position, so each query passed in must select CARD, KHBM, YXQZ, STATE, MM in
// this order. MM alone is not trimmed: VerifyPassword() compares against it exactly as stored.
std::optional<Card> first(db::Query& q)
{
    q.exec();
    if (!q.next())
        return std::nullopt;
    return Card{text(q.value(0)), text(q.value(1)), q.value(2), text(q.value(3)),
                q.value(4).isNull() ? QString() : q.value(4).toString()};
}

}  // namespace

std::optional<Card> FindCard(db::Connection& c, const QString& cardNumber)
{
    db::Query q(c, QStringLiteral("select CARD, KHBM, YXQZ, STATE, MM from HY_CARD where CARD=:card"));
    q.bind(QStringLiteral("card"), cardNumber);
    return first(q);
}

std::optional<Card> FindCardInUse(db::Connection& c, const QString& memberCode)
{
    // Of several cards in use the first by number, so every database gives the same one.
    db::Query q(c, QStringLiteral("select CARD, KHBM, YXQZ, STATE, MM from HY_CARD where KHBM=:khbm and STATE=:state order by CARD"));
    q.bind(QStringLiteral("khbm"), memberCode).bind(QStringLiteral("state"), kInUse);
    return first(q);
}

Check CheckCard(const std::optional<Card>& card, const QDate& sessionDate)
{
    Check check;
    check.card = card;
    // The verdict is already Missing by default.
    if (!card) {
        check.message = QStringLiteral("该会员卡号不存在！");
        return check;
    }
    const QDateTime until = db::toDateTime(card->YXQZ);
    // The last day still counts: a card valid until 2024-05-31 passes on that day and is expired
    // on 2024-06-01. A null date is not valid and so never expires. Expiry is tested before the
    // state, so a card both expired and out of use is reported as expired.
    if (until.isValid() && until.date() < sessionDate) {
        check.verdict = Verdict::Expired;
        check.message = QStringLiteral("该会员卡号已过期！\n\n有效期至：") + until.date().toString(QStringLiteral("yyyy-MM-dd"));
    } else if (card->STATE != kInUse) {
        check.verdict = Verdict::NotInUse;
        check.message = QStringLiteral("该会员卡号已") + card->STATE + QStringLiteral("！");
    } else {
        check.verdict = Verdict::Accepted;
    }
    return check;
}

Check CheckCard(db::Connection& c, const QString& customer, const QString& cardNumber, const QDate& sessionDate)
{
    if (!cardNumber.isEmpty())
        return CheckCard(FindCard(c, cardNumber), sessionDate);
    // Without a number, a card in use is preferred even when it has expired; the query below runs
    // only when there is none.
    if (auto inUse = FindCardInUse(c, customer))
        return CheckCard(inUse, sessionDate);
    // A member whose cards are all out of use (lost, stopped) must not pay by card at any counter:
    // the first of them gives the refusal. Only a member without any card is "missing".
    db::Query q(c, QStringLiteral("select CARD, KHBM, YXQZ, STATE, MM from HY_CARD where KHBM=:khbm order by CARD"));
    q.bind(QStringLiteral("khbm"), customer);
    return CheckCard(first(q), sessionDate);
}

bool VerifyPassword(db::Connection& c, const Card& card, const QString& typed)
{
    if (card.MM.isEmpty())
        return typed.isEmpty();
    if (!Passwords::Verify(typed, card.MM))
        return false;
    // Only after a match is the typed text known to be the password, so only then can it be hashed
    // again. The condition on the old MM leaves a password changed in the meantime alone; the
    // check succeeds either way.
    if (Passwords::NeedsRehash(card.MM))
        db::exec(c, QStringLiteral("update HY_CARD set MM=:hash where CARD=:card and MM=:old"),
                 {{QStringLiteral("hash"), Passwords::Hash(typed)},
                  {QStringLiteral("card"), card.CARD},
                  {QStringLiteral("old"), card.MM}});
    return true;
}

// A Card read earlier still holds the old MM; the returned text is the value now stored.
std::optional<QString> SetPassword(db::Connection& c, const QString& cardNumber, const QString& password)
{
    const QString stored = password.isEmpty() ? QStringLiteral("") : Passwords::Hash(password);
    const int changed = db::exec(c, QStringLiteral("update HY_CARD set MM=:mm where CARD=:card"),
                                 {{QStringLiteral("mm"), stored}, {QStringLiteral("card"), cardNumber}});
    // The card may have gone since it was tested.
    if (changed != 1)
        return std::nullopt;
    return stored;
}

}  // namespace MemberCards
