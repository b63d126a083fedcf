// The rows of a statement held by upper-case column name: what a posting reads of a stored
// document (header and lines) after its claim, instead of a window's copy.
#pragma once

#include "db/Db.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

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
                index = indexOf(q, columns);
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
    // The columns by upper-case name. A posting reads the same few shapes again and again: each
    // index is made once per thread and shared after.
    static QHash<QString, int> indexOf(const db::Query& q, int columns)
    {
        struct Known {
            QStringList names;
            QHash<QString, int> index;
        };
        thread_local std::vector<Known> known;
        QStringList names;
        names.reserve(columns);
        for (int i = 0; i < columns; ++i)
            names << q.columnName(i);
        for (const Known& k : known)
            if (k.names == names)
                return k.index;
        QHash<QString, int> index;
        for (int i = 0; i < columns; ++i)
            index.insert(names[i].toUpper(), i);
        if (known.size() >= 16)
            known.erase(known.begin());
        known.push_back(Known{names, index});
        return index;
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
