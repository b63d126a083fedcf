// The two database client libraries under db::Connection: libpq for PostgreSQL, SQLite's own C
// API for files. Only core/db uses these; everything else goes through Connection and Query.
#pragma once

#include "db/Db.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <string_view>

namespace db::driver {

// A prepared statement of a session. Values read are what the callers have always had: integers,
// doubles (numeric included), bools, texts, byte arrays, dates and local date-times, nulls typed by
// their column.
class Statement {
public:
    virtual ~Statement() = default;
    // What running the text may change, judged once when it is prepared (db::Connection's business).
    bool changesSchema = false;
    bool writesCatalogue = false;
    // Names without the colon. A name the statement does not have is ignored. The value is the
    // statement's own once bound: the caller's copy may go at once.
    virtual void bind(QStringView name, const QVariant& value) = 0;
    // A text of ASCII characters alone (a date made digit by digit), bound as bind() binds a text.
    virtual void bindAscii(QStringView name, std::string_view text) { bind(name, QString::fromLatin1(text)); }
    // Every parameter back to null and no result held (on SQLite a held result pins a snapshot).
    virtual void clear() = 0;
    // Runs the statement. A PostgreSQL read's rows may arrive while they are read: an error
    // among the later ones is raised by next(), and a statement run meanwhile on the session
    // first takes the rest of them into this one.
    virtual void exec() = 0;
    // Runs the statement as exec() does, but may return before its result has come: wait() takes
    // it (and raises its error). Until then the session serves nothing else: a statement run on it
    // meanwhile first takes this one's result. By default the statement just runs.
    virtual void send() { exec(); }
    virtual void wait() {}
    virtual bool next() = 0;
    // The error of a result that was left (by clear or another exec) before its failing part was
    // read: once, then null.
    virtual std::unique_ptr<DbError> takeUnreadFailure() { return nullptr; }
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    // The QMetaType id the column's values have.
    virtual int columnType(int i) const = 0;
    virtual QVariant value(int i) const = 0;
    // A text cell's UTF-8 bytes, valid until the next row; false when the cell is no text.
    virtual bool text(int i, const char*& data, qsizetype& size) const = 0;
    // The cell in its plainest form (db::Cell); what value(i) gives for it is the same value.
    virtual void read(int i, Cell& cell) const = 0;
    virtual int rowsAffected() const = 0;
    virtual QVariant lastInsertId() const = 0;
};

class Session {
public:
    virtual ~Session() = default;
    virtual bool isOpen() const = 0;
    // Open, and not closed by the server meanwhile as far as can be seen without a round trip
    // (what it sent an idle session is read: a restart's farewell and end of stream).
    virtual bool stillConnected() { return isOpen(); }
    virtual void close() = 0;
    // Throws the server's error when the text cannot be prepared.
    virtual std::unique_ptr<Statement> prepare(const QString& sql) = 0;
    // Runs text without parameters as it stands (DDL, function bodies, SET, several statements).
    virtual void execute(const QString& sql) = 0;
    // Runs a COPY ... FROM STDIN (text format) and sends it 'data', whole lines of fields. PostgreSQL
    // only: SQLite has no COPY and refuses.
    virtual void copyIn(const QString& sql, const QByteArray& data);
    virtual sqlite3* sqliteHandle() { return nullptr; }
};

// Throw DbError (connectionLost set when the session is gone) when the database cannot be opened.
std::unique_ptr<Session> OpenSQLite(const ConnectParams& params);
std::unique_ptr<Session> OpenPostgreSQL(const ConnectParams& params);

// The text a PostgreSQL parameter carries for the value (sent untyped, so the server reads it as
// the column it meets would); bytes travel as they are, in binary.
struct ParameterText {
    QByteArray text;
    bool null = false;
    bool binary = false;
};
ParameterText PgParameterText(const QVariant& value);

// Appends the value as one field of COPY's text format: NULL as \N; backslash, tab, newline and
// carriage return escaped; date-times as local wall-clock text in whole seconds, as a bound value
// travels; bytes in bytea's hex form. A text holding a NUL is refused (DbError).
void AppendCopyField(QByteArray& out, const QVariant& value);

// How many sessions of the program are open.
int OpenSessions();

}  // namespace db::driver
