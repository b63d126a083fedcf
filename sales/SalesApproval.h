// What the delivery note's approval does around its posting, without the window: the member
// card's check after the approval's save and before its transaction, and the member's notice
// after the commit. Every message is shown outside any transaction; the card's password is
// checked through Passwords::Verify and never shown, logged or compared in SQL.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class QWidget;
class RowSet;

namespace db {
class Connection;
}

namespace sales {

// The card check of an approval at every counter (delivery note and return, the till's sale and
// return): only when the note pays from stored value (storedValue > 0) or a card number was given,
// through MemberCards::CheckCard. A customer without cards passes; an expired card, a card not in
// use (also a member's only cards all out of use) and a wrong or cancelled password refuse (the
// refusal told here). True: the approval goes on.
bool MemberCardAccepted(db::Connection& connection, const QString& customer, double storedValue,
                        const QString& cardNumber, const QDate& sessionDate, QWidget* owner);

// After a member's note was approved: the WeChat message when wechat ([SMS] msgXf), else the
// consumption SMS (card number, ZJE, BCJF), never both. The member's row is read as stored now.
void NotifyMember(db::Connection& connection, const RowSet& header, bool wechat, const QString& cardNumber);

}  // namespace sales
