#include "ui/NewPasswordPrompt.h"

#include "base/Prompter.h"
#include "ui/MsgUtils.h"

namespace {
const QString kNotice = QStringLiteral("提示：");
}

bool AskNewPasswordTwice(QWidget* owner, const QString& caption, const QString& prompt,
                         const QString& againPrompt, QString& typed)
{
    QString first, again;
    if (!InputQueryDialog(caption, prompt, first, 1))
        return false;
    if (first.isEmpty()) {
        MsgBox(owner, QStringLiteral("[新密码]还没有填写呢！"), kNotice, mb::IconWarning);
        return false;
    }
    if (!InputQueryDialog(caption, againPrompt, again, 1))
        return false;
    if (again != first) {
        MsgBox(owner, QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"), kNotice, mb::IconWarning);
        return false;
    }
    typed = first;
    return true;
}
