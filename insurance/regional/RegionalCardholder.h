// What every regional module does with a cardholder once the card is read: the member card the
// sale goes on, and the cardholder shown to the cashier.
#pragma once

#include <QString>

class QWidget;
class TFormDM;
struct InsuredPerson;

namespace regional {

// The member card HY_CARD keeps for the card, and the card itself; when HY_CARD has none, the
// operator's default member card and no card number.
void FindMemberCard(TFormDM& dm, const QString& card, QString& memberCard, QString& cardNumber);

// The cardholder's name and account balance in a message box with the module's caption.
void ShowCardholder(QWidget* owner, const InsuredPerson& person, const QString& caption);

}  // namespace regional
