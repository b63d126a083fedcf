// The message primitive and the family of field checks that warn and report whether they warned.
#pragma once

#include "ui/Prompter.h"

#include <QString>

class QWidget;

// The one message box of the programs: text, caption and flags exactly as given; returns the button.
// While a database transaction is open the prompter refuses the box (see Prompter.h) and the
// box's default button answers.
int MsgBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags);

// A box that a routine called inside a posting kept instead of showing; the window shows it after
// the rollback, with the text, caption and flags the box would have had.
struct PendingMessage {
    QString text;
    QString caption;
    unsigned flags = mb::Ok;
    bool isEmpty() const { return text.isEmpty(); }
};
// Shows a kept box; nothing when it is empty (then IdOk).
int MsgBox(QWidget* owner, const PendingMessage& message);
// The box, shown; or, when pending is given, kept there unshown (the first kept box stays) and
// answered with its default button. The routines with a form for postings are written over this.
int MsgBoxOrKeep(QWidget* owner, PendingMessage* pending, const QString& text, const QString& caption,
                 unsigned flags);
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
