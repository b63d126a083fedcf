// Tab-separated text of the shipped catalogue and base data: a header line of column names,
// one line per row, '#' lines are comments; "\N" is NULL and \t, \n, \\ escape a tab, a line
// break and a backslash.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

struct TsvTable {
    QStringList header;
    QList<QList<QVariant>> rows;  // QString values, or a null QVariant for "\N"

    int column(const QString& name) const;  // -1 when absent (case-insensitive)
    QString text(int row, const QString& name) const;
};

class TsvError : public std::runtime_error {
public:
    explicit TsvError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// Throws TsvError when a row has more fields than the header.
TsvTable ParseTsv(const QByteArray& bytes, const QString& sourceName);
TsvTable ReadTsvFile(const QString& fileName);
QString EscapeTsvField(const QVariant& value);
