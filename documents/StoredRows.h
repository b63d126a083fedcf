// The rows of a statement held by upper-case column name: what a posting reads of a stored
// document (header and lines) after its claim, instead of a window's copy.
#pragma once

#include "db/Db.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace documents {

struct StoredRows {
    QHash<QString, int> index;
    QList<QVariantList> rows;

    StoredRows() = default;
    explicit StoredRows(db::Query& q)
    {
        const int columns = q.columnCount();
        while (q.next()) {
            if (index.isEmpty())
                for (int i = 0; i < columns; ++i)
                    index.insert(q.columnName(i).toUpper(), i);
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            rows << std::move(row);
        }
    }
    int count() const { return int(rows.size()); }
    bool has(const QString& column) const { return index.contains(column); }
    QVariant value(int row, const QString& column) const
    {
        const int i = index.value(column, -1);
        return i < 0 ? QVariant() : rows[row][i];
    }
    QVariantMap map(int row) const
    {
        QVariantMap m;
        for (auto it = index.cbegin(); it != index.cend(); ++it)
            m.insert(it.key(), rows[row][it.value()]);
        return m;
    }
};

}  // namespace documents
