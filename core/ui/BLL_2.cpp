#include "ui/BLL_2.h"

#include "session/DMForm.h"
#include "db/DateTimeUtils.h"
#include "db/Db.h"

#include <cmath>

namespace {

const QString kNotice = QStringLiteral("提示：");

void warn(QWidget* owner, const QString& text)
{
    MsgBox(owner, text, kNotice, mb::IconWarning);
}

}  // namespace

int MsgBoxWithReason(QWidget* owner, const QString& text, const QString& reason, const QString& caption,
                     unsigned flags)
{
    return MsgBox(owner, text + QStringLiteral("原因：") + reason, caption, flags);
}

QString IifStr(bool condition, const QString& trueText, const QString& falseText)
{
    return condition ? trueText : falseText;
}

bool WarnIfEmpty(QWidget* owner, const QString& value, const QString& label)
{
    if (!value.isEmpty())
        return false;
    warn(owner, QStringLiteral("请先填写[") + label + QStringLiteral("]！"));
    return true;
}

bool WarnIfNotChosen(QWidget* owner, const QString& value, const QString& label)
{
    if (!value.isEmpty())
        return false;
    warn(owner, QStringLiteral("请先选择[") + label + QStringLiteral("]！"));
    return true;
}

bool WarnIfNotSigned(QWidget* owner, const QString& value, const QString& label)
{
    if (!value.isEmpty())
        return false;
    warn(owner, u'[' + label + QStringLiteral("]还没有签字！"));
    return true;
}

bool WarnIfZero(QWidget* owner, const QString& label, double value)
{
    if (value != 0.0)
        return false;
    warn(owner, u'[' + label + QStringLiteral("]不能为零！"));
    return true;
}

bool WarnIf(QWidget* owner, bool condition, const QString& text)
{
    if (condition)
        warn(owner, text);
    return condition;
}

bool WarnIfNotEqual(QWidget* owner, const QString& a, const QString& b, const QString& text)
{
    return WarnIf(owner, a != b, text);
}

bool WarnIfBadExpiry(QWidget* owner, const QString& value, const QString& label, int checkExpired)
{
    if (value.isEmpty()) {
        warn(owner, QStringLiteral("请先填写[") + label + QStringLiteral("]！"));
        return true;
    }
    if (value == QStringLiteral("长期") || value == QStringLiteral("-"))
        return false;
    const auto date = DateTimeUtils::ParseDateTimeText(value);
    if (!date) {
        warn(owner, u'[' + label + QStringLiteral("]格式不正确！"));
        return true;
    }
    if (checkExpired == 1 && date->date() < FormDM->SessionDate) {
        warn(owner, u'[' + label + QStringLiteral("]已过期！"));
        return true;
    }
    return false;
}

bool IsValidDateText(QWidget* owner, const QString& text, const QString& label)
{
    if (DateTimeUtils::ParseDateTimeText(text))
        return true;
    if (!label.isEmpty())
        warn(owner, u'[' + label + QStringLiteral("]不是合法的日期！"));
    return false;
}

bool TryTextToInt(QWidget* owner, const QString& text, const QString& label, int& value)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    if (ok) {
        value = n;
        return true;
    }
    if (!label.isEmpty())
        warn(owner, u'[' + label + QStringLiteral("]不是合法的整数！"));
    return false;
}

bool IsValidIntText(QWidget* owner, const QString& text, const QString& label)
{
    int ignored = 0;
    return TryTextToInt(owner, text, label, ignored);
}

bool TryTextToFloat(QWidget* owner, const QString& text, const QString& label, double& value)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(d)) {
        value = d;
        return true;
    }
    if (!label.isEmpty())
        warn(owner, u'[' + label + QStringLiteral("]不是合法的小数！"));
    return false;
}
