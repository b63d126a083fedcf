// The login the purchase window tests share: buyer 张三 (E0) of department PD1 at machine 01 on
// 2024-05-06, with supplier G1 as the default.
#pragma once

#include "session/DMForm.h"

#include <QDate>

inline void LogInAsBuyer(TFormDM& dm)
{
    dm.OperatorName = QStringLiteral("张三");
    dm.OperatorCode = QStringLiteral("E0");
    dm.OperatorDept = QStringLiteral("PD1");
    dm.MachineCode = QStringLiteral("01");
    dm.SessionDate = QDate(2024, 5, 6);
    dm.Settings.DEFAULT_GHS = QStringLiteral("G1");
}
