// Database layer: one connection type over SQLite files and PostgreSQL databases,
// queries with named bound parameters, an RAII transaction guard and the dialect helper.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QSet>
#include <QVariant>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

struct sqlite3;

namespace db {

namespace driver {
class Session;
class Statement;
}  // namespace driver

enum class Kind { SQLite, PostgreSQL };

// The columns of a result and, once a row is read, that row's values. Names stand as the
// database gives them and are looked up without regard to case.
class Record {
public:
    int count() const { return int(names_.size()); }
    bool isEmpty() const { return names_.isEmpty(); }
    QString fieldName(int i) const { return names_.value(i); }
    int indexOf(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    QVariant value(int i) const { return values_.value(i); }
    QVariant value(const QString& name) const { return values_.value(indexOf(name)); }
    void append(const QString& name, const QVariant& value = {})
    {
        names_ << name;
        values_ << value;
    }

private:
    QStringList names_;
    QVariantList values_;
};

// A database or transport failure. message() is the driver's text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, bool connectionLost = false);
    const QString& message() const { return message_; }
    bool connectionLost() const { return connectionLost_; }

private:
    QString message_;
    bool connectionLost_;
};

// SQL that differs between the two kinds. Everything else is written once.
class Dialect {
public:
    explicit Dialect(Kind kind = Kind::SQLite) : kind_(kind) {}
    Kind kind() const { return kind_; }

    // The server's current local date and time, whole seconds.
    QString now() const;
    // Appended to a SELECT that reads rows it will change inside the transaction.
    // SQLite has no row locks: its write transactions are taken with BEGIN IMMEDIATE.
    QString forUpdate() const;
    // Appended to a SELECT to keep at most n rows.
    QString limit(int n) const;
    // The identifier as it must stand in SQL text: reserved words quoted, others unchanged. For the
    // database layer itself; everywhere else a name goes into SQL text as a db::Name.
    QString identifier(const QString& name) const;
    static bool isReserved(const QString& name);
    // Whole days from a date-time expression to today.
    QString daysSince(const QString& expr) const;
    // The date of a date-time expression as the text "yyyy-mm-dd".
    QString dateText(const QString& expr) const;
    // A text expression compared and ordered by its bytes (codes and numbers sort the same on both
    // kinds, whatever the server's locale).
    QString bytewise(const QString& expr) const;
    // The statement that opens a write transaction.
    QString beginWrite() const;
    // A statement that takes a lock the transaction holds until it ends, for what no row stands
    // for (a buyer's daily cap): :key is the bound text naming it. Empty on SQLite, whose write
    // transaction (BEGIN IMMEDIATE) already keeps every other writer out until it ends.
    QString transactionLock() const;
    // True when the set has the search side table of that name (db/SearchIndex.h). A connection's
    // dialect knows the set's tables and keeps this current as statements create and drop them.
    bool hasSearchTable(const QString& name) const { return searchTables_.contains(name, Qt::CaseInsensitive); }

private:
    friend class Connection;
    Kind kind_;
    QStringList searchTables_;
};

// A column of a table as the set's catalogue copy (GG_TB_MX) describes it.
struct CatalogueColumn {
    QString name, LX;
    int XSW = 0;
    QString allowNull;
    int KD = 0;
    QString SM;
};

struct ConnectParams {
    Kind kind = Kind::SQLite;
    QString file;  // SQLite
    QString host;  // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;
    int connectTimeoutSeconds = 15;
    int busyTimeoutMs = 30000;  // SQLite: how long a writer waits for another
    bool readOnly = false;      // SQLite: a shipped file that is only read (nothing, not even the journal mode, changes)
};

// What a statement outside a transaction says when the server cannot be reached.
inline const QString kConnectionFailed = QStringLiteral("数据库连接失败，请确认数据库服务器已启动、网络畅通后再试。");

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A connection that was opened and not closed on purpose stays wanted: once it is lost (or an
    // open failed, or the server closed it while idle), the next statement outside a transaction
    // opens it again first, and a failed open is that statement's error (a lost connection, in
    // the words of kConnectionFailed). A session the server closed while idle goes to the error
    // handler first, which may reopen it itself.
    void open(const ConnectParams& params);
    // Opens again with the parameters of the last open.
    void reopen();
    // Closes on purpose: the next statement is refused, not reopened.
    void close();
    bool isOpen() const;
    // Opened and not closed on purpose since (open or not at this moment).
    bool wanted() const { return wanted_; }

    Kind kind() const { return params_.kind; }
    const Dialect& dialect() const { return dialect_; }
    const ConnectParams& params() const { return params_; }

    // Runs a statement without parameters or results (DDL, PRAGMA, SET).
    void execute(const QString& sql);
    // PostgreSQL: runs 'sql' (COPY table (columns) FROM STDIN, text format) with 'data' as its rows,
    // each field made by db::driver::AppendCopyField. Throws on SQLite.
    void copyIn(const QString& sql, const QByteArray& data);

    // The set's tables, and the columns of one (named in any case; none when it does not exist),
    // as the database names them.
    QStringList tables();
    QStringList columnsOf(const QString& table);
    // Their types, in the same order: on PostgreSQL without length or scale, or as declared
    // (varchar(20), numeric(12,2)), as format_type names them.
    QStringList columnTypesOf(const QString& table, bool declared = false);
    // Whether the database may store a row other than its columns' types alone make of the values
    // written: PostgreSQL, a BEFORE or INSTEAD OF row trigger, a rule, or a relation that is no
    // plain table (a view, a partitioned table); SQLite, any trigger of the table. Kept as the
    // columns are.
    bool rewritesRows(const QString& table);
    // The catalogue copy's columns of a table (none: a set without its catalogue, or a table it
    // does not list). Both are read once and kept until a connection of this program changes a
    // table's shape or the catalogue (read afresh inside the transaction that did, and after it).
    QList<CatalogueColumn> catalogueColumns(const QString& table);
    // SQLite's own handle of an open file connection (its online backup); throws on PostgreSQL.
    sqlite3* sqliteHandle();

    // Called with every failed command's error before it is raised to the caller. A lost connection
    // inside a transaction is reported only once the outermost guard has ended, so the handler may
    // reopen (and prompt) at once: the rest of the posting never runs on a new session.
    void setErrorHandler(std::function<void(const DbError&)> handler) { errorHandler_ = std::move(handler); }
    void reportError(const DbError& error);

    // Transaction bookkeeping of the guard; the generation changes at every open.
    int transactionDepth() const { return depth_; }
    quint64 generation() const { return generation_; }
    // The connection was lost inside the open transaction: every statement is refused until the
    // outermost guard has ended.
    bool broken() const { return broken_; }

    // Prepared statements kept for reuse, by SQL text (most recently used first).
    static constexpr int kStatementCacheSize = 128;
    int cachedStatements() const { return int(statements_.size()); }

private:
    friend class Transaction;
    friend class Query;
    struct Statement {
        QString sql;
        std::shared_ptr<driver::Statement> query;
    };
    // A prepared statement of this text that no live Query holds, or a new one (kept in the cache
    // when the text has no entry yet). Throws the driver's error when it cannot be prepared.
    std::shared_ptr<driver::Statement> statement(const QString& sql);
    void forgetStatement(const QString& sql);
    void dropStatements();
    // Runs without reporting the error to the handler; false when it failed.
    bool executeQuietly(const QString& sql);
    // What a failure does to the connection's state (a transaction spoilt, a session lost); true
    // when the handler is to hear of it now.
    bool noteFailure(const DbError& error);
    // Reads which search tables the set has into the dialect (SQLite).
    void refreshSearchTables();
    void schemaChanged();
    void refuseWhenBroken() const;
    // A statement outside a transaction that lost the session fails in the program's words
    // (kConnectionFailed, then the server's); any other error is left to the caller to rethrow.
    void raiseLost(const DbError& error) const;
    // What a statement's text may have changed of the tables' shapes or of the catalogue.
    void noteShapeChange(bool changesSchema, bool writesCatalogue);
    struct TableShape {
        bool catalogueRead = false;
        QList<CatalogueColumn> catalogue;
        bool columnsRead = false;
        QStringList columns;
        QStringList types;
        QStringList declaredTypes;
        bool rewritesRows = false;
    };
    TableShape columnShape(const QString& table);
    // The kept shape of a table, valid for the program's current shape generation; nullptr while
    // this connection's transaction has changed shapes (nothing of it is kept).
    TableShape* keptShape(const QString& table);
    QHash<QString, TableShape> shapes_;
    quint64 shapesGeneration_ = 0;
    bool shapesChangedInTransaction_ = false;
    // Before a statement: a lost or closed but wanted connection is opened again (never while a
    // guard of an older session lives); a closed one not wanted is refused.
    void ensureOpen();
    // The outermost guard ended: hooks run, a loss waiting to be reported reaches the handler.
    void endOutermost(bool committed);

    std::unique_ptr<driver::Session> session_;
    ConnectParams params_;
    Dialect dialect_;
    std::function<void(const DbError&)> errorHandler_;
    int depth_ = 0;
    bool rollbackOnly_ = false;
    bool broken_ = false;
    bool wanted_ = false;  // opened, not closed on purpose since
    bool lost_ = false;    // a statement outside a transaction lost the session
    int guards_ = 0;       // outermost guards alive (a close inside one does not end them)
    bool schemaChangedInTransaction_ = false;  // the search tables are read again after a rollback
    std::unique_ptr<DbError> lostError_;
    quint64 generation_ = 0;
    std::vector<std::function<void()>> onCommit_;
    std::vector<std::function<void()>> onRollback_;
    std::list<Statement> statements_;
};

// A cell of a result's current row in its plainest form, as a row set reads many: a text's UTF-8
// bytes (valid until the next row) or a number, without a QVariant; Null for SQL NULL (a column's
// nulls all have one type: value() gives it); Other for anything else (value() reads it).
struct Cell {
    enum Kind { Null, Text, Int, LongLong, Double, Other };
    Kind kind = Other;
    const char* data = nullptr;
    qsizetype size = 0;
    qint64 integer = 0;  // Int and LongLong
    double real = 0;
};

// A statement with named parameters (":name"). Every value goes in through bind().
// Keep a query no longer than its rows are needed: on SQLite an unfinished SELECT holds its
// snapshot, so the connection would not see later commits of others while it lives.
// A read's rows are held one at a time as they are read (SQLite steps; PostgreSQL sends a long
// result row by row), so a failure part-way comes from next(), never as a short result. Another
// statement may run on the connection while a read is unfinished: on PostgreSQL the rest of the
// read is then taken into the query first, at the cost of its memory.
// The prepared statement comes from the connection's cache and goes back to it when the query
// ends; two live queries of the same text each get their own.
class Query {
public:
    Query(Connection& connection, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // A text holding a NUL is refused (DbError) on both kinds: PostgreSQL would get it cut; the
    // value bound before stays. The name may come with or without its colon.
    Query& bind(const QString& name, const QVariant& value);
    // The same for a name written as a literal (UTF-8), without making a QString of it.
    Query& bind(const char* name, const QVariant& value);
    Query& exec();
    // exec() in two halves: send() may return before the server has answered (on PostgreSQL, a
    // write inside a transaction), so the caller can work meanwhile; wait() takes the result and
    // raises what exec() would. Nothing else runs on the connection in between without first
    // taking this result; wait() must come before the result is read.
    Query& send();
    Query& wait();

    bool next();
    QVariant value(const QString& column) const;
    QVariant value(int index) const;
    Record record() const;
    int rowsAffected() const;
    QVariant lastInsertId() const;

    // The result's columns: names as the database gives them, the QMetaType id of their values.
    int columnCount() const;
    QString columnName(int index) const;
    int columnType(int index) const;
    // A text cell's UTF-8 bytes, valid until next(); false when the cell is null or no text.
    bool text(int index, const char*& data, qsizetype& size) const;
    // The cell as it is, for reading many rows: its value() is the same value.
    void read(int index, Cell& cell) const;

private:
    Query& bindBare(QStringView name, const QVariant& value);
    void noteUnreadFailure() noexcept;
    // After a statement's result came: the schema and shape notes (exec, wait); after it failed:
    // the statement forgotten, the error reported and a loss raised (then rethrown by the caller).
    void settled();
    void failed(const DbError& e);
    Connection& connection_;
    QString sql_;
    std::shared_ptr<driver::Statement> query_;
};

// Convenience: the first column of the first row, or an invalid value when there is none.
QVariant scalar(Connection& connection, const QString& sql,
                const QList<QPair<QString, QVariant>>& params = {});
// Convenience: runs a statement with parameters, returns rows affected.
int exec(Connection& connection, const QString& sql, const QList<QPair<QString, QVariant>>& params = {});

// Reads a date-time as either kind returns it (timestamp, or text "yyyy-mm-dd hh:nn:ss").
QDateTime toDateTime(const QVariant& value);
// Its day alone, as toDateTime(value).date() gives it, without making the local date-time on the way.
QDate toDate(const QVariant& value);

// One database transaction owned by a scope. commit() ends it; leaving the scope without commit
// (an exception, an early return) rolls it back. A guard opened while another is active joins it:
// the outer guard decides, and an inner guard left without commit makes the whole one roll back.
// onCommit/onRollback hooks, given through any guard, run when the outermost one has ended (its
// transaction committed or rolled back), in the order given; the other kind is dropped.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    bool joined() const { return joined_; }
    void onCommit(std::function<void()> hook);
    void onRollback(std::function<void()> hook);

private:
    void rollback();
    void release();
    void finish(bool committed);
    Connection& connection_;
    quint64 generation_;
    bool joined_;
    bool done_ = false;
    bool counted_ = false;
};

// How many transactions the calling thread has open, on any of its connections. While one is, that
// thread may not wait on the user (message boxes) or on an outside peer.
int OpenTransactions();

// How many database sessions the program has open, on every thread.
int OpenConnections();

}  // namespace db
