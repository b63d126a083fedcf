// The message primitive and the family of field checks that warn and report whether they warned.
#pragma once

#include "base/Prompter.h"  // MsgBox, PendingMessage

#include <QString>

class QWidget;

// The failure report: Text + "原因：" + Reason.
int MsgBoxWithReason(QWidget* owner, const QString& text, const QString& reason, const QString& caption,
                     unsigned flags);
QString IifStr(bool condition, const QString& trueText, const QString& falseText);

// Checks: True exactly when they warned (caption "提示：", warning icon).
bool WarnIfEmpty(QWidget* owner, const QString& value, const QString& label);
bool WarnIfNotChosen(QWidget* owner, const QString& value, const QString& label);
bool WarnIfNotSigned(QWidget* owner, const QString& value, const QString& label);
bool WarnIfZero(QWidget* owner, const QString& label, double value);
bool WarnIf(QWidget* owner, bool condition, const QString& text);
bool WarnIfNotEqual(QWidget* owner, const QString& a, const QString& b, const QString& text);
// A certificate's validity date as typed: "长期" and "-" are accepted; with checkExpired 1 a date
// before the business date is refused.
bool WarnIfBadExpiry(QWidget* owner, const QString& value, const QString& label, int checkExpired);

// Converters: True when the text is valid; they warn only when given a label.
bool IsValidDateText(QWidget* owner, const QString& text, const QString& label);
bool IsValidIntText(QWidget* owner, const QString& text, const QString& label);
bool TryTextToInt(QWidget* owner, const QString& text, const QString& label, int& value);
bool TryTextToFloat(QWidget* owner, const QString& text, const QString& label, double& value);
