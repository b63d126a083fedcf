// The one check of a member card (HY_CARD) before it is used: it exists, it has not expired by
// the session date, it is in use ("在用"). The card dialog, the delivery note's approval and the
// till's posting and return all ask it; each decides what a missing card means to it. The card's password
// MM is kept as a salted hash (Passwords::Hash); a clear value of an older set is accepted once
// and then replaced by its hash.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class Connection;
}

namespace MemberCards {

extern const QString kInUse;  // "在用"

struct Card {
    QString CARD;
    QString KHBM;
    QVariant YXQZ;  // valid until (null: no end)
    QString STATE;
    QString MM;     // as stored: a hash, an older set's clear value, or empty (no password)
};

enum class Verdict { Missing, Expired, NotInUse, Accepted };

struct Check {
    Verdict verdict = Verdict::Missing;
    std::optional<Card> card;
    // The refusal as the user is told it; empty when accepted.
    QString message;
    bool accepted() const { return verdict == Verdict::Accepted; }
};

// The card of that number.
std::optional<Card> FindCard(db::Connection& connection, const QString& cardNumber);
// The first card in use of the member.
std::optional<Card> FindCardInUse(db::Connection& connection, const QString& memberCode);

// The verdict on a card found (or not): "该会员卡号不存在！"; "该会员卡号已过期！" + two line
// breaks + "有效期至：" + the date when YXQZ is before the session date; "该会员卡号已" + STATE + "！".
Check CheckCard(const std::optional<Card>& card, const QDate& sessionDate);
// The card a payment goes through: the card of the number when one is given, else the
// customer's first card in use, else (every card out of use) the customer's first card, which is
// refused. The one rule of the till, its return and the back-office notes; Missing only for a
// number that no card has, or a customer without cards.
Check CheckCard(db::Connection& connection, const QString& customer, const QString& cardNumber,
                const QDate& sessionDate);

// True when the typed password matches the card's (no password matches only an empty text). A
// clear value that matched is replaced by its hash, where it is still the value checked.
bool VerifyPassword(db::Connection& connection, const Card& card, const QString& typed);
// Stores the card's new password as a hash; an empty one clears it. The stored value; nullopt when
// no card has the number (nothing changed).
std::optional<QString> SetPassword(db::Connection& connection, const QString& cardNumber, const QString& password);

}  // namespace MemberCards
