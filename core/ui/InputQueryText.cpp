#include "ui/InputQueryText.h"

#include "ui/MsgUtils.h"

bool InputQueryText(const QString& caption, const QString& prompt, bool password, QString& value)
{
    QString text = value;
    if (!InputQueryDialog(caption, prompt, text, password ? 1 : 0))
        return false;
    value = text;
    return true;
}
