/*
 * Starts an outside program with the null device as its standard input and blocks the caller until
 * it ends. Both overloads set the process up through prepare; the second adds a time limit and
 * kills a program that runs over it.
 */
#include "base/RunAndWait.h"

#include <QProcess>

#include <algorithm>

namespace {

void prepare(QProcess& process, const QString& program, const QStringList& arguments, int showMode)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // Never kept in pipes that nobody reads: a talkative program would fill them.
    if (showMode == 0) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
}

}  // namespace

int RunAndWait(const QString& program, const QStringList& arguments, int showMode)
{
    QProcess process;
    prepare(process, program, arguments, showMode);
    process.start();
    if (!process.waitForStarted(-1))
        return 0;
    process.waitForFinished(-1);
    return process.exitCode();
}

int RunAndWait(const QString& program, const QStringList& arguments, int showMode, int limitMs, bool& timedOut)
{
    timedOut = false;
    QProcess process;
    prepare(process, program, arguments, showMode);
    process.start();
    if (!process.waitForStarted(-1))
        return 0;
    // QProcess takes -1 as no limit at all, so a limit of 0 or less is raised to 1 ms.
    if (!process.waitForFinished(std::max(1, limitMs))) {
        timedOut = process.state() != QProcess::NotRunning;
        if (timedOut) {
            process.kill();
            // The kill only sends the signal; this wait sees the process gone before its QProcess
            // is destroyed.
            process.waitForFinished(-1);
        }
        return 0;
    }
    return process.exitCode();
}
