// Master data the report tests share.
#pragma once

#include "db/Db.h"

#include <QStringList>
#include <QVariantMap>

namespace testdata {

// The departments 01 (一店), 0101 below it (一店分部) and 02 (二店), and no other.
inline void InsertDepartments(db::Connection& c)
{
    db::exec(c, "DELETE FROM BM_BM");
    db::exec(c, "INSERT INTO BM_BM (BM, MC, LX, QY_FLAG) VALUES ('01', '一店', '自营', 'T'), "
                "('0101', '一店分部', '自营', 'T'), ('02', '二店', '自营', 'T')");
}

// A row of a table from column → value (names from the test's own text).
inline void Insert(db::Connection& c, const QString& table, const QVariantMap& values)
{
    QStringList names, params;
    QList<QPair<QString, QVariant>> bound;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        params << ":" + it.key();
        bound.append({it.key(), it.value()});
    }
    db::exec(c, QString("insert into %1 (%2) values (%3)").arg(table, names.join(','), params.join(',')), bound);
}

}  // namespace testdata
