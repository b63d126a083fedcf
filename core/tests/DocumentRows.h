// A document's header and lines as row sets held in memory, for the print tests.
#pragma once

#include "db/RowSet.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace testkit {

struct RowColumn {
    const char* name;
    const char* LX;  // varchar, numeric, int, datetime
};

inline void FillRows(RowSet& rows, const QList<RowColumn>& columns, const QList<QVariantList>& values)
{
    for (const RowColumn& c : columns) {
        RowSet::Column column;
        column.name = QString::fromLatin1(c.name);
        column.LX = QString::fromLatin1(c.LX);
        column.XSW = column.LX == QLatin1String("numeric") ? 4 : 0;
        rows.AddColumn(column);
    }
    for (const QVariantList& row : values) {
        const int r = rows.Append();
        for (int i = 0; i < row.size() && i < columns.size(); ++i)
            rows.setValue(r, QString::fromLatin1(columns[i].name), row[i]);
    }
}

}  // namespace testkit
