// The number list of the opening-balance windows: every stored document by date, then number,
// and a new one added once it is stored.
#pragma once

#include "GoodsDocument.h"
#include "db/Db.h"

#include <QStringListModel>

namespace reports {

// 'table' is the kind's header table, a constant of the caller.
inline void FillOpeningNumbers(db::Connection& c, const QString& table, QStringListModel* numbers)
{
    QStringList ids;
    db::Query q(c, QStringLiteral("select ID from ") + table + QStringLiteral(" order by RQ, ID"));
    q.exec();
    while (q.next())
        ids << q.value(0).toString();
    numbers->setStringList(ids);
}

inline void NoteStoredNumber(const GoodsDocument& doc, QStringListModel* numbers)
{
    if (!doc.isOpen() || doc.isNew() || doc.currentId().isEmpty())
        return;
    QStringList ids = numbers->stringList();
    if (!ids.contains(doc.currentId())) {
        ids << doc.currentId();
        numbers->setStringList(ids);
    }
}

}  // namespace reports
