/*
 * Decides from the login name and menu rights in the data module whether a front-desk function is
 * refused, and can tell the user so.
 */
#include "session/FrontRights.h"

#include "base/Prompter.h"
#include "session/DMForm.h"
#include "session/Rights.h"

bool CheckFrontRight(const TFormDM& dm, QWidget* owner, const QString& key, const QString& caption, const QString& lineBreak)
{
    if (dm.LoginName.toLower() == QLatin1String("admin") || RightsContain(dm.MenuRights, key))
        return false;
    // A null owner only silences the message; the refusal is still returned.
    if (owner)
        MsgBox(owner,
               QStringLiteral("对不起，您没有[") + caption + QStringLiteral("]权！") + lineBreak +
                   QStringLiteral("请在[系统维护->权限设置->菜单->前台]中设置！"),
               QStringLiteral("提示："), mb::Ok | mb::IconWarning);
    return true;
}
