// The result files the vendors' servers leave for a report: one row a line, values separated by
// tabs only (a blank inside a name stays in its value), GBK text.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace regional {

// Each line's first `columns` values; a short line leaves its last values empty. False when the
// file cannot be read (error names it).
bool ReadResultFile(const QString& path, int columns, QList<QStringList>& rows, QString& error);

}  // namespace regional
