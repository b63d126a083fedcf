// The numeric fields of one document line, as the line calculators and the package split see
// them: a window adapts its dataset row, tests and simple callers use MapLineFields.
#pragma once

#include <QMap>
#include <QString>

#include <initializer_list>
#include <utility>

class LineFields {
public:
    virtual ~LineFields();
    // The field's value; a field the line lacks, or an empty one, reads as 0.
    virtual double get(const QString& field) const = 0;
    virtual void set(const QString& field, double value) = 0;
    virtual bool has(const QString& field) const = 0;
};

// A line held in a map; a write to a field it lacks adds the field.
class MapLineFields : public LineFields {
public:
    MapLineFields() = default;
    MapLineFields(std::initializer_list<std::pair<QString, double>> values);

    double get(const QString& field) const override;
    void set(const QString& field, double value) override;
    bool has(const QString& field) const override;

    const QMap<QString, double>& values() const { return values_; }

private:
    QMap<QString, double> values_;
};
