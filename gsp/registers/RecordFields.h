// Short makers of record-view fields, as the members' tables read: name, source, caption, width
// in characters (texts) and place in the grid (0: read, never shown).
#pragma once

#include "RecordView.h"

#include <algorithm>

namespace gsp::fields {

inline RecordField text(db::Name name, db::Name source, const char* caption, int length, int grid, bool centred = false)
{
    return {name, source, QString::fromUtf8(caption), FieldKind::Text, std::clamp(length, 4, 20), grid, centred};
}
inline RecordField date(db::Name name, db::Name source, const char* caption, int grid)
{
    return {name, source, QString::fromUtf8(caption), FieldKind::Date, 10, grid, false};
}
inline RecordField dateTime(db::Name name, db::Name source, const char* caption, int grid)
{
    return {name, source, QString::fromUtf8(caption), FieldKind::DateTime, 19, grid, false};
}
inline RecordField decimal(db::Name name, db::Name source, const char* caption, int grid)
{
    return {name, source, QString::fromUtf8(caption), FieldKind::Decimal, 10, grid, false};
}

}  // namespace gsp::fields
