#pragma once
// A cell read as a posting reads its figures and keys, without a QVariant where the driver holds
// the value as a number or a text.
#include "db/Db.h"

#include <QString>

namespace documents {

// As value(i).toDouble() reads it (0 for NULL).
inline double CellNumber(const db::Query& q, int i)
{
    db::Cell cell;
    q.read(i, cell);
    switch (cell.kind) {
    case db::Cell::Double: return cell.real;
    case db::Cell::Int:
    case db::Cell::LongLong: return double(cell.integer);
    case db::Cell::Null: return 0.0;
    default: return q.value(i).toDouble();
    }
}

// As value(i) gives it as text (untrimmed; empty for NULL).
inline QString CellText(const db::Query& q, int i)
{
    const char* bytes = nullptr;
    qsizetype size = 0;
    if (q.text(i, bytes, size))
        return QString::fromUtf8(bytes, size);
    const QVariant v = q.value(i);
    return v.isNull() ? QString() : v.toString();
}

}  // namespace documents
