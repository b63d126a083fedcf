#pragma once

#include <QString>

// The start-up of a GUI program from process start to the end of the message loop.
// programKind is "后台" for the back office and "前台" for the front desk.
int RunMainSequence(int argc, char** argv, const QString& programKind);
