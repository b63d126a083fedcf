// The SQL analyser's runs, without windows. Typed SQL runs as written, on a connection of the
// analyser's own opened with the session's own parameters (on a server set the operator's own
// login, whose database rights bound what it may do), one statement per run: a query or an
// expression in a read-only transaction, any other statement in its own transaction committed
// only when it succeeded, each under a time-out.
#pragma once

#include "db/Db.h"

#include <QString>
#include <QStringList>

namespace analyser {

enum class TextKind { Query, Statement, Expression };
// Trimmed, in lower case: "select" is a query; "update", "delete", "insert", "alter", "drop" a
// statement; anything else an expression.
TextKind KindOf(const QString& text);
// Statements that change or remove what exists (update, delete, alter, drop): asked first.
bool AsksFirst(const QString& text);

struct Outcome {
    TextKind kind = TextKind::Expression;
    int seconds = 0;        // whole seconds of the wall clock
    int rows = 0;           // of a query
    QStringList lines;      // to append to the result box (none for a statement or an empty result)
};

// The table of a query as text: a rule of "-", the header, the rule, one line per row, a rule as
// long as the last row's line and "本次查询耗时n秒,共m条记录". A column is as wide as its longest
// label or value, plus one blank.
QStringList FormatTable(const QStringList& labels, const QList<QStringList>& rows, int seconds);

// Runs the text on c (the analyser's own connection). Throws db::DbError, then nothing stays.
Outcome Run(db::Connection& c, const QString& text, int timeoutSeconds);

}  // namespace analyser
