#include "RegionalCardholder.h"

#include "RegionalText.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "session/SystemSettings.h"

namespace regional {

void FindMemberCard(TFormDM& dm, const QString& card, QString& memberCard, QString& cardNumber)
{
    const QVariant member = db::scalar(dm.MainConnection, QStringLiteral("select KHBM from HY_CARD where CARD=:card"),
                                       {{QStringLiteral("card"), card}});
    if (member.isValid() && !member.isNull()) {
        memberCard = member.toString().trimmed();
        cardNumber = card;
    } else {
        memberCard = dm.Settings.DEFAULT_KH;
        cardNumber.clear();
    }
}

void ShowCardholder(QWidget* owner, const InsuredPerson& person, const QString& caption)
{
    MsgBox(owner,
           QStringLiteral("持卡人姓名：") + person.PersonName + QLatin1Char('\r') + QStringLiteral("账户余额：") +
               ShortNumber(person.AccountBalance),
           caption, mb::IconWarning);
}

}  // namespace regional
