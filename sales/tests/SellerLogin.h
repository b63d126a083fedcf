// The login the sales window tests share: salesperson 张三 (E0) of store S1 at machine 01, on
// today's date (the note and the return take the server's time, which moves the session day).
#pragma once

#include "session/DMForm.h"

#include <QDate>

inline void LogInAsSeller(TFormDM& dm)
{
    dm.OperatorName = QStringLiteral("张三");
    dm.OperatorCode = QStringLiteral("E0");
    dm.OperatorDept = QStringLiteral("S1");
    dm.MachineCode = QStringLiteral("01");
    dm.SessionDate = QDate::currentDate();
}
