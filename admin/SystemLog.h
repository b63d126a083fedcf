// The system log GG_LOG as the log window reads and empties it, without windows.
#pragma once

#include "db/RowSet.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace systemlog {

// The filter columns offered, "全部" first; and the GG_LOG column of each other one.
const QStringList& FilterNames();
QString FilterColumn(const QString& filterName);

// The entries from the first day 00:00:00 to the last 23:59:59, by ID.
void Read(db::Connection& c, const QDate& from, const QDate& to, RowSet& rows);
// Whether a row read by Read passes the filter: the operator code from its start, the other
// columns anywhere ("全部": any of them), every character literal. An empty text passes all.
bool Matches(const RowSet& rows, int row, const QString& filterName, const QString& text);

struct Writer {
    QString code, name, computer, ip;
};
// Deletes every entry and writes the one that records it (who, when, how many), in one
// transaction. Returns how many were deleted. Throws db::DbError (then the log is as it was).
int Empty(db::Connection& c, const Writer& who, const QString& id);

}  // namespace systemlog
