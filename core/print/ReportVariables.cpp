/*
 * Keeps one process-wide list of variable groups behind a mutex, in the order the headings were
 * first registered; readers receive a copy and can walk it without the lock.
 */
#include "print/ReportVariables.h"

#include <QMutex>

namespace report {
namespace {
QMutex& lock()
{
    static QMutex m;
    return m;
}
QList<VariableGroup>& groups()
{
    static QList<VariableGroup> g;
    return g;
}
}  // namespace

void RegisterVariables(const QString& heading, const QStringList& names)
{
    QMutexLocker guard(&lock());
    for (VariableGroup& g : groups())
        if (g.heading == heading) {
            g.names = names;
            return;
        }
    groups().append({heading, names});
}

QList<VariableGroup> RegisteredVariables()
{
    QMutexLocker guard(&lock());
    return groups();
}

}  // namespace report
