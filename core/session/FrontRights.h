// The rights check of the front desk's functions (the till program's buttons and the windows it
// opens for them).
#pragma once

#include <QString>

class QWidget;
class TFormDM;

// True when the operator lacks the front-desk function's key among the menu rights (the caller
// then does nothing); the login "admin", in any letter case, has every function. The key must be
// one whole item of the rights: "QT_XSMX" does not grant "QT_XS". With an owner the user is told,
// naming the function by its caption; the launcher's message parts its two lines with two carriage
// returns, the windows it opens with one.
bool CheckFrontRight(const TFormDM& dm, QWidget* owner, const QString& key, const QString& caption,
                     const QString& lineBreak = QStringLiteral("\r\r"));
