// The programs' version as every caption and the About window show it: one constant, so the back
// office, the till and the login window cannot show different versions.
#pragma once

#include <QString>

inline QString ProgramVersion()
{
    return QStringLiteral("Ver26.0813");
}
