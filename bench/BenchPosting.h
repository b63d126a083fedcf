// What the posting benchmarks share: the approval's claim on a document header.
#pragma once

#include "db/Db.h"

namespace bench {

// The claim every approval starts with (SH from F to T, or back); throws when it finds nothing.
inline void claimDocument(db::Connection& c, const char* headerTable, const QString& id, bool approve)
{
    db::Query q(c, QStringLiteral("update %1 set SH=:to, SHR=:op where ID=:id and SH=:from").arg(QLatin1String(headerTable)));
    q.bind("to", approve ? "T" : "F").bind("op", "张三").bind("id", id).bind("from", approve ? "F" : "T").exec();
    if (q.rowsAffected() != 1)
        throw db::DbError(QStringLiteral("claim lost"));
}

}  // namespace bench
