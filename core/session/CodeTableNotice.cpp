/*
 * Passes a saved table's name to listeners through one shared object.
 */
#include "session/CodeTableNotice.h"

CodeTableNotice& CodeTableNotice::instance()
{
    static CodeTableNotice notice;
    return notice;
}

void CodeTableNotice::Saved(const QString& table) { Q_EMIT instance().saved(table); }
