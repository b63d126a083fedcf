#pragma once

#include <QString>

#include <exception>

// The start-up of a GUI program from process start to the end of the message loop.
// programKind is "后台" for the back office and "前台" for the front desk.
int RunMainSequence(int argc, char** argv, const QString& programKind);

// Tells about an exception that escaped an event handler, before the program ends: the error's
// text (the driver's text for a database error) goes to the transaction log and into an error box;
// while a transaction is open only to the log.
void ReportEscapedException(std::exception_ptr error);
