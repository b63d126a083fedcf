/*
 * Keeps a line's numbers in a map by field name; inserting replaces, so of a field repeated in the
 * initial list the last value stands.
 */
#include "docs/LineFields.h"

LineFields::~LineFields() = default;

MapLineFields::MapLineFields(std::initializer_list<std::pair<QString, double>> values)
{
    for (const auto& [field, value] : values)
        values_.insert(field, value);
}

double MapLineFields::get(const QString& field) const
{
    return values_.value(field, 0.0);
}

void MapLineFields::set(const QString& field, double value)
{
    values_.insert(field, value);
}

bool MapLineFields::has(const QString& field) const
{
    return values_.contains(field);
}
