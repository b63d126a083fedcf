// Starting an outside program and waiting for it, as the sibling programs and the payment and
// insurance bridges are run.
#pragma once

#include <QString>
#include <QStringList>

// Runs the program with its arguments, each one handed over as it is (no shell, no command-line
// parsing, so blanks and quotes need no escaping), and waits for it without a time limit; the
// calling thread, usually the GUI thread, is blocked meanwhile. showMode 1 lets the program write
// to this program's terminal, 0 hides its output. Its standard input is empty. Returns the exit
// code; 0 when the program could not be started.
int RunAndWait(const QString& program, const QStringList& arguments, int showMode);

// The same with a time limit in milliseconds: a program still running then is killed and timedOut
// is set (its exit code is then of no use). For the sibling programs a till must not hang on.
int RunAndWait(const QString& program, const QStringList& arguments, int showMode, int limitMs, bool& timedOut);
