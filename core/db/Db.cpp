#include "Db.h"
#include "Driver.h"
#include "SearchIndex.h"

#include <algorithm>

#include <QAtomicInteger>
#include <QSet>

namespace db {

namespace {

// A statement that may change the shape of a table: prepared statements made before it could
// answer with the old columns (PostgreSQL refuses them: "cached plan must not change result type").
bool changesSchema(const QString& sql)
{
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER")) ||
           head.startsWith(QLatin1String("DROP"));
}

}  // namespace

DbError::DbError(const QString& message, bool connectionLost)
    : std::runtime_error(message.toStdString()), message_(message), connectionLost_(connectionLost)
{
}

// ---- Dialect ----

QString Dialect::now() const
{
    return kind_ == Kind::PostgreSQL ? QStringLiteral("LOCALTIMESTAMP(0)")
                                     : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
}

QString Dialect::forUpdate() const
{
    return kind_ == Kind::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

QString Dialect::limit(int n) const
{
    return QStringLiteral(" LIMIT %1").arg(n);
}

bool Dialect::isReserved(const QString& name)
{
    // Words reserved by PostgreSQL or SQLite that cannot stand bare as a table or column name.
    static const QSet<QString> words = [] {
        const char* const list[] = {
            "ADD", "ALL", "ALTER", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC",
            "AUTHORIZATION", "AUTOINCREMENT", "BETWEEN", "BINARY", "BOTH", "CASE", "CAST", "CHECK", "COLLATE",
            "COLLATION", "COLUMN", "COMMIT", "CONCURRENTLY", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_CATALOG",
            "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP",
            "CURRENT_USER", "DEFAULT", "DEFERRABLE", "DELETE", "DESC", "DISTINCT", "DO", "DROP", "ELSE",
            "END", "ESCAPE", "EXCEPT", "EXISTS", "FALSE", "FETCH", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL",
            "GRANT", "GROUP", "HAVING", "ILIKE", "IN", "INDEX", "INITIALLY", "INNER", "INSERT", "INTERSECT",
            "INTO", "IS", "ISNULL", "JOIN", "LATERAL", "LEADING", "LEFT", "LIKE", "LIMIT", "LOCALTIME",
            "LOCALTIMESTAMP", "NATURAL", "NOT", "NOTNULL", "NULL", "OFFSET", "ON", "ONLY", "OR", "ORDER",
            "OUTER", "OVERLAPS", "PLACING", "PRIMARY", "REFERENCES", "RETURNING", "RIGHT", "SELECT",
            "SESSION_USER", "SET", "SIMILAR", "SOME", "SYMMETRIC", "TABLE", "TABLESAMPLE", "THEN", "TO",
            "TRAILING", "TRANSACTION", "TRUE", "UNION", "UNIQUE", "UPDATE", "USER", "USING", "VALUES",
            "VARIADIC", "VERBOSE", "WHEN", "WHERE", "WINDOW", "WITH",
        };
        QSet<QString> s;
        for (const char* w : list)
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(name.toUpper());
}

QString Dialect::identifier(const QString& name) const
{
    // A name beyond ASCII is quoted as well: both kinds then keep it exactly as the catalogue spells it.
    const bool ascii = std::all_of(name.begin(), name.end(), [](QChar ch) { return ch.unicode() <= 0x7f; });
    if (ascii && !isReserved(name))
        return name;
    // PostgreSQL folds bare names to lower case; a quoted reserved word must match that folding.
    const QString n = kind_ == Kind::PostgreSQL ? name.toLower() : name;
    return u'"' + n + u'"';
}

QString Dialect::transactionLock() const
{
    return kind_ == Kind::PostgreSQL ? QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(:key, 0))") : QString();
}

QString Dialect::daysSince(const QString& expr) const
{
    return kind_ == Kind::PostgreSQL
               ? QStringLiteral("(CAST(LOCALTIMESTAMP AS date) - CAST(%1 AS date))").arg(expr)
               : QStringLiteral("CAST(julianday(date('now','localtime')) - julianday(date(%1)) AS INTEGER)").arg(expr);
}

QString Dialect::dateText(const QString& expr) const
{
    // SQLite keeps date-times as "yyyy-mm-dd hh:nn:ss" text (the set's triggers see to it).
    return kind_ == Kind::PostgreSQL ? QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(expr)
                                     : QStringLiteral("substr(%1, 1, 10)").arg(expr);
}

QString Dialect::bytewise(const QString& expr) const
{
    // SQLite compares text by its bytes unless told otherwise.
    return kind_ == Kind::PostgreSQL ? QStringLiteral("(%1) COLLATE \"C\"").arg(expr) : expr;
}

QString Dialect::beginWrite() const
{
    return kind_ == Kind::PostgreSQL ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

// ---- Connection ----

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

int Record::indexOf(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {
// Moves whenever a connection of the program changed a table's shape or the catalogue copy:
// every connection's kept shapes are read again.
QAtomicInteger<quint64> shapeGeneration{1};

bool writesCatalogue(const QString& sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    return !head.startsWith(QLatin1String("SELECT")) && !head.startsWith(QLatin1String("WITH")) &&
           sql.contains(QLatin1String("GG_TB_MX"), Qt::CaseInsensitive);
}
}  // namespace

void Connection::noteShapeChange(bool schema, bool catalogue)
{
    if (!schema && !catalogue)
        return;
    ++shapeGeneration;
    shapes_.clear();
    // Until the transaction ends what it reads may be rolled back.
    if (depth_ > 0)
        shapesChangedInTransaction_ = true;
}

Connection::TableShape* Connection::keptShape(const QString& table)
{
    if (shapesChangedInTransaction_)
        return nullptr;
    const quint64 now = shapeGeneration.loadAcquire();
    if (shapesGeneration_ != now) {
        shapes_.clear();
        shapesGeneration_ = now;
    }
    return &shapes_[table.toUpper()];
}

QStringList Connection::tables()
{
    Query q(*this, kind() == Kind::PostgreSQL
                       ? QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid=c.relnamespace "
                                        "WHERE c.relkind IN ('r','p') AND pg_table_is_visible(c.oid) "
                                        "AND n.nspname NOT IN ('pg_catalog','information_schema') ORDER BY 1")
                       : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY 1"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Connection::columnsOf(const QString& table) { return columnShape(table).columns; }

QStringList Connection::columnTypesOf(const QString& table, bool declared)
{
    const TableShape shape = columnShape(table);
    return declared ? shape.declaredTypes : shape.types;
}

bool Connection::rewritesRows(const QString& table) { return columnShape(table).rewritesRows; }

Connection::TableShape Connection::columnShape(const QString& table)
{
    // A kept shape of a connection still wanted needs no session: a posting asks for a few at its
    // start, each of which would otherwise look at the idle socket first.
    if (const TableShape* known = wanted_ ? keptShape(table) : nullptr; known && known->columnsRead)
        return *known;
    ensureOpen();
    // Taken again: opening the session anew forgets what was kept.
    TableShape* kept = keptShape(table);
    if (kept && kept->columnsRead)
        return *kept;
    // PostgreSQL keeps unquoted names in lower case; its types come without their length or scale.
    // Whether a row may be stored otherwise than written comes along, on every column's row.
    Query q(*this, kind() == Kind::PostgreSQL
                       ? QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL), format_type(a.atttypid, a.atttypmod), "
                                        "c.relkind<>'r' OR c.relhasrules OR EXISTS(SELECT 1 FROM pg_trigger g "
                                        "WHERE g.tgrelid=c.oid AND NOT g.tgisinternal AND ((g.tgtype & 3)=3 OR (g.tgtype & 64)<>0)) "
                                        "FROM pg_attribute a JOIN pg_class c ON c.oid=a.attrelid "
                                        "WHERE c.relname=:t AND c.relkind IN ('r','p','v') AND pg_table_is_visible(c.oid) "
                                        "AND a.attnum>0 AND NOT a.attisdropped ORDER BY a.attnum")
                       : QStringLiteral("SELECT i.name, i.type, i.type, EXISTS(SELECT 1 FROM sqlite_master m "
                                        "WHERE m.type='trigger' AND m.tbl_name=t.name COLLATE NOCASE) "
                                        "FROM (SELECT :t AS name) t, pragma_table_info(t.name) i"));
    q.bind(QStringLiteral("t"), kind() == Kind::PostgreSQL ? table.toLower() : table).exec();
    TableShape read;
    while (q.next()) {
        read.columns << q.value(0).toString();
        read.types << q.value(1).toString();
        read.declaredTypes << q.value(2).toString();
        read.rewritesRows = read.rewritesRows || q.value(3).toBool();
    }
    read.columnsRead = true;
    if (kept) {
        kept->columns = read.columns;
        kept->types = read.types;
        kept->declaredTypes = read.declaredTypes;
        kept->rewritesRows = read.rewritesRows;
        kept->columnsRead = true;
        return *kept;
    }
    return read;
}

QList<CatalogueColumn> Connection::catalogueColumns(const QString& table)
{
    if (const TableShape* known = wanted_ ? keptShape(table) : nullptr; known && known->catalogueRead)
        return known->catalogue;
    ensureOpen();
    TableShape* kept = keptShape(table);
    if (kept && kept->catalogueRead)
        return kept->catalogue;
    QList<CatalogueColumn> columns;
    try {
        Query cat(*this, QStringLiteral("SELECT MC, LX, XSW, AllowNull, KD, SM FROM GG_TB_MX "
                                        "WHERE upper(TableName)=upper(:t)"));
        cat.bind(QStringLiteral("t"), table).exec();
        while (cat.next())
            columns << CatalogueColumn{cat.value(0).toString(), cat.value(1).toString(), cat.value(2).toInt(),
                                       cat.value(3).toString(), cat.value(4).toInt(), cat.value(5).toString()};
    } catch (const DbError&) {
        // A set without its catalogue copy: the driver's types. Not kept, the copy may come.
        return {};
    }
    // Taken again: the hash may have changed while the rows were read.
    if ((kept = keptShape(table))) {
        kept->catalogue = columns;
        kept->catalogueRead = true;
    }
    return columns;
}

sqlite3* Connection::sqliteHandle()
{
    ensureOpen();
    sqlite3* h = session_ ? session_->sqliteHandle() : nullptr;
    if (!h)
        throw DbError(QStringLiteral("no SQLite handle"));
    return h;
}

void Connection::open(const ConnectParams& params)
{
    close();
    params_ = params;
    dialect_ = Dialect(params.kind);
    // Another set, or the same one restored under it, has shapes of its own.
    shapes_.clear();
    shapesChangedInTransaction_ = false;
    // Wanted from here: a failed open is tried again at the next statement.
    wanted_ = true;
    // Queries that still hold statements of the old session find it closed.
    session_ = params.kind == Kind::PostgreSQL ? driver::OpenPostgreSQL(params) : driver::OpenSQLite(params);
    ++generation_;
    depth_ = 0;
    rollbackOnly_ = false;
    broken_ = false;
    lost_ = false;
    lostError_.reset();
    if (params.kind == Kind::SQLite && params.readOnly) {
        execute(QStringLiteral("PRAGMA busy_timeout=%1").arg(params.busyTimeoutMs));
    } else if (params.kind == Kind::SQLite) {
        execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        // FULL: a committed posting, and a journal row committed before an outside call, survive a power loss.
        execute(QStringLiteral("PRAGMA synchronous=FULL"));
        // Searches visit thousands of medicine rows at random; a 2 MB page cache would read them
        // from the file again each time. The cache grows only as far as pages are read.
        execute(QStringLiteral("PRAGMA cache_size=-32768"));
        execute(QStringLiteral("PRAGMA busy_timeout=%1").arg(params.busyTimeoutMs));
        // A whole list read in code order visits the table's pages out of order: with SQLite's
        // 2 MB page cache each would be read from the file again.
        execute(QStringLiteral("PRAGMA mmap_size=268435456"));
    } else {
        execute(QStringLiteral("SET client_encoding TO 'UTF8'"));
        execute(QStringLiteral("SET client_min_messages TO WARNING"));
    }
    refreshSearchTables();
}

void Connection::refreshSearchTables()
{
    dialect_.searchTables_.clear();
    schemaChangedInTransaction_ = false;
    if (!isOpen())
        return;
    QStringList names;
    try {
        // On PostgreSQL only tables count: an older set's index of the same name is on the table itself.
        std::unique_ptr<driver::Statement> q = session_->prepare(
            kind() == Kind::SQLite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")
                                   : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                                                    "AND tablename LIKE 'search\\_%'"));
        q->exec();
        while (q->next())
            names << q->value(0).toString();
    } catch (const DbError&) {
        // A set whose tables cannot be read searches plainly, which finds the same rows.
        return;
    }
    for (const QString& name : names)
        for (const SearchIndex& index : SearchIndexes())
            if (index.name.text().compare(name, Qt::CaseInsensitive) == 0)
                dialect_.searchTables_ << name;
}

void Connection::schemaChanged()
{
    dropStatements();
    refreshSearchTables();
    schemaChangedInTransaction_ = depth_ > 0;
}

void Connection::reopen()
{
    const ConnectParams p = params_;
    open(p);
}

void Connection::close()
{
    // Prepared statements belong to the session.
    dropStatements();
    if (session_)
        session_->close();
    depth_ = 0;
    rollbackOnly_ = false;
    broken_ = false;
    wanted_ = false;
    lost_ = false;
}

bool Connection::isOpen() const
{
    return session_ && session_->isOpen();
}

void Connection::refuseWhenBroken() const
{
    if (broken_)
        throw DbError(QStringLiteral("the database connection was lost during the transaction"), true);
}

void Connection::ensureOpen()
{
    refuseWhenBroken();
    if (isOpen() && !lost_) {
        // Between postings only: a session the server closed while idle (a restart) is opened
        // again before this statement, which would otherwise fail with the server's words.
        if (depth_ > 0 || guards_ > 0 || session_->stillConnected())
            return;
        lost_ = true;
        if (errorHandler_) {
            errorHandler_(DbError(QStringLiteral("the server closed the idle connection"), true));
            if (isOpen() && !lost_)
                return;
            // The handler's reopen failed and it has told the user; this statement says so too.
            if (!isOpen())
                throw DbError(kConnectionFailed, true);
        }
    }
    if (!wanted_)
        throw DbError(QStringLiteral("the database connection is not open"));
    // The transaction of a guard still alive went with the old session: nothing of it may run in
    // autocommit on a new one.
    if (guards_ > 0)
        throw DbError(QStringLiteral("the database connection was lost during the transaction"), true);
    try {
        reopen();
    } catch (const DbError& e) {
        // Not the error handler's: this was its reopen. The caller's box tells the user.
        throw DbError(kConnectionFailed + u'\n' + e.message(), true);
    }
}

void Connection::raiseLost(const DbError& error) const
{
    if (error.connectionLost() && depth_ == 0 && !error.message().startsWith(kConnectionFailed))
        throw DbError(kConnectionFailed + u'\n' + error.message(), true);
}

void Connection::execute(const QString& sql)
{
    ensureOpen();
    const bool schema = changesSchema(sql);
    if (schema)
        dropStatements();
    try {
        session_->execute(sql);
    } catch (const DbError& e) {
        reportError(e);
        raiseLost(e);
        throw;
    }
    if (schema)
        schemaChanged();
    noteShapeChange(schema, writesCatalogue(sql));
}

void Connection::copyIn(const QString& sql, const QByteArray& data)
{
    ensureOpen();
    try {
        session_->copyIn(sql, data);
    } catch (const DbError& e) {
        reportError(e);
        raiseLost(e);
        throw;
    }
}

bool Connection::executeQuietly(const QString& sql)
{
    if (!isOpen())
        return false;
    try {
        session_->execute(sql);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void Connection::reportError(const DbError& error)
{
    if (noteFailure(error) && errorHandler_)
        errorHandler_(error);
}

bool Connection::noteFailure(const DbError& error)
{
    // A failed statement spoils the transaction it ran in: PostgreSQL has aborted it already and
    // would answer the COMMIT with a silent rollback.
    if (error.connectionLost() && depth_ == 0)
        lost_ = true;
    if (depth_ > 0) {
        rollbackOnly_ = true;
        if (error.connectionLost()) {
            // A reopen now would run the rest of the posting in autocommit on a new session.
            broken_ = true;
            if (!lostError_)
                lostError_ = std::make_unique<DbError>(error);
            return false;
        }
    }
    return true;
}

void Connection::endOutermost(bool committed)
{
    std::vector<std::function<void()>> hooks = committed ? std::move(onCommit_) : std::move(onRollback_);
    onCommit_.clear();
    onRollback_.clear();
    const bool failed = rollbackOnly_ || broken_;
    rollbackOnly_ = false;
    broken_ = false;
    // A statement that failed inside the transaction may have left its prepared form unusable. A
    // rollback for a refusal of the code (no statement failed) keeps them: a till whose sale was
    // refused for stock would otherwise prepare every statement again at its next sale.
    if (!committed && failed && kind() == Kind::PostgreSQL)
        dropStatements();
    // A rolled-back CREATE or DROP of a search table is undone on SQLite.
    if (!committed && schemaChangedInTransaction_)
        refreshSearchTables();
    schemaChangedInTransaction_ = false;
    // What the transaction read of shapes it changed is read again, whichever way it ended.
    if (shapesChangedInTransaction_) {
        shapesChangedInTransaction_ = false;
        ++shapeGeneration;
    }
    for (const auto& hook : hooks) {
        try {
            hook();
        } catch (...) {
            // A hook runs from a guard's destructor too; its failure must not end the process.
        }
    }
    if (lostError_) {
        const DbError e = *lostError_;
        lostError_.reset();
        lost_ = true;
        if (errorHandler_ && depth_ == 0)
            errorHandler_(e);
    }
}

std::shared_ptr<driver::Statement> Connection::statement(const QString& sql)
{
    for (auto it = statements_.begin(); it != statements_.end(); ++it) {
        if (it->sql != sql)
            continue;
        // Held by a live query (a nested read of the same text): that one gets a statement of its own.
        if (it->query.use_count() > 1)
            break;
        statements_.splice(statements_.begin(), statements_, it);
        return statements_.front().query;
    }
    std::shared_ptr<driver::Statement> q;
    try {
        q = session_->prepare(sql);
    } catch (const DbError& e) {
        reportError(e);
        raiseLost(e);
        throw;
    }
    q->changesSchema = changesSchema(sql);
    q->writesCatalogue = writesCatalogue(sql);
    const bool known = std::any_of(statements_.begin(), statements_.end(), [&](const Statement& s) { return s.sql == sql; });
    if (!known) {
        statements_.push_front(Statement{sql, q});
        if (int(statements_.size()) > kStatementCacheSize)
            statements_.pop_back();
    }
    return q;
}

void Connection::forgetStatement(const QString& sql)
{
    statements_.remove_if([&](const Statement& s) { return s.sql == sql; });
}

void Connection::dropStatements()
{
    statements_.clear();
}

// ---- Query ----

namespace {

// The texts a bound date or date-time travels as ("yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss"), written
// digit by digit for the years of four digits straight to the driver, which copies them as they
// are: the formatted form parses its pattern and asks the locale at every value, and a QString
// made for each was felt too. Any other year, or an invalid value, takes the formatted form.
void appendDigits(char*& out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    out += digits;
}

bool plainYear(const QDate& d) { return d.isValid() && d.year() >= 1000 && d.year() <= 9999; }

char* writeDate(char* out, const QDate& d)
{
    appendDigits(out, d.year(), 4);
    *out++ = '-';
    appendDigits(out, d.month(), 2);
    *out++ = '-';
    appendDigits(out, d.day(), 2);
    return out;
}

void bindDate(driver::Statement& q, QStringView name, const QDate& d)
{
    if (!plainYear(d)) {
        q.bind(name, d.toString(QStringLiteral("yyyy-MM-dd")));
        return;
    }
    char text[10];
    writeDate(text, d);
    q.bindAscii(name, std::string_view(text, sizeof text));
}

void bindDateTime(driver::Statement& q, QStringView name, const QDateTime& dt)
{
    const QDate d = dt.date();
    if (!dt.isValid() || !plainYear(d)) {
        q.bind(name, dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        return;
    }
    const QTime t = dt.time();
    char text[19];
    char* out = writeDate(text, d);
    *out++ = ' ';
    appendDigits(out, t.hour(), 2);
    *out++ = ':';
    appendDigits(out, t.minute(), 2);
    *out++ = ':';
    appendDigits(out, t.second(), 2);
    q.bindAscii(name, std::string_view(text, sizeof text));
}

}  // namespace


Query::Query(Connection& connection, const QString& sql) : connection_(connection), sql_(sql)
{
    connection.ensureOpen();
    query_ = connection.statement(sql);
}

Query::~Query()
{
    // Back to the cache in a clean state: no result held (on SQLite it would pin a snapshot), and
    // no value left bound for the next user of the same text.
    query_->clear();
    noteUnreadFailure();
}

void Query::noteUnreadFailure() noexcept
{
    // Rows left unread that failed on the server still spoil the transaction they ran in. Told to
    // nobody: the caller had what it read, and this runs from destructors.
    try {
        if (const std::unique_ptr<DbError> e = query_->takeUnreadFailure())
            connection_.noteFailure(*e);
    } catch (...) {
    }
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    return bindBare(name.startsWith(u':') ? QStringView(name).mid(1) : QStringView(name), value);
}

Query& Query::bind(const char* name, const QVariant& value)
{
    // A literal name is widened on the stack: made a QString, it cost an allocation each call.
    char16_t wide[64];
    qsizetype n = 0;
    for (const char* c = name; *c; ++c, ++n)
        if (n == qsizetype(std::size(wide)) || static_cast<unsigned char>(*c) >= 0x80)
            return bind(QString::fromUtf8(name), value);
        else
            wide[n] = char16_t(static_cast<unsigned char>(*c));
    const QStringView all(wide, n);
    return bindBare(all.startsWith(u':') ? all.mid(1) : all, value);
}

Query& Query::bindBare(QStringView bare, const QVariant& value)
{
    // Date-times travel as local wall-clock text in whole seconds, so both kinds store the same
    // value whatever the session's time zone. A text holding a NUL is refused by the driver, as it
    // copies the text.
    const int type = value.typeId();
    if (type == QMetaType::QDateTime && !value.isNull())
        bindDateTime(*query_, bare, *static_cast<const QDateTime*>(value.constData()));
    else if (type == QMetaType::QDate && !value.isNull())
        bindDate(*query_, bare, *static_cast<const QDate*>(value.constData()));
    else
        query_->bind(bare, value);
    return *this;
}

void Query::settled()
{
    noteUnreadFailure();
    if (query_->changesSchema)
        connection_.schemaChanged();
    connection_.noteShapeChange(query_->changesSchema, query_->writesCatalogue);
}

void Query::failed(const DbError& e)
{
    noteUnreadFailure();
    connection_.forgetStatement(sql_);
    connection_.reportError(e);
    connection_.raiseLost(e);
}

Query& Query::exec()
{
    connection_.refuseWhenBroken();
    try {
        query_->exec();
    } catch (const DbError& e) {
        failed(e);
        throw;
    }
    settled();
    return *this;
}

Query& Query::send()
{
    connection_.refuseWhenBroken();
    try {
        query_->send();
    } catch (const DbError& e) {
        failed(e);
        throw;
    }
    return *this;
}

Query& Query::wait()
{
    try {
        query_->wait();
    } catch (const DbError& e) {
        failed(e);
        throw;
    }
    settled();
    return *this;
}

bool Query::next()
{
    try {
        return query_->next();
    } catch (const DbError& e) {
        // A result read step by step (SQLite) can fail part-way; that is an error, not the end.
        connection_.reportError(e);
        connection_.raiseLost(e);
        throw;
    }
}

QVariant Query::value(const QString& column) const
{
    const int n = query_->columnCount();
    for (int i = 0; i < n; ++i)
        if (query_->columnName(i).compare(column, Qt::CaseInsensitive) == 0)
            return query_->value(i);
    throw DbError(QStringLiteral("no column %1 in the result").arg(column));
}

QVariant Query::value(int index) const { return query_->value(index); }
Record Query::record() const
{
    Record out;
    const int n = query_->columnCount();
    for (int i = 0; i < n; ++i)
        out.append(query_->columnName(i), query_->value(i));
    return out;
}
int Query::rowsAffected() const { return query_->rowsAffected(); }
QVariant Query::lastInsertId() const { return query_->lastInsertId(); }
int Query::columnCount() const { return query_->columnCount(); }
QString Query::columnName(int index) const { return query_->columnName(index); }
int Query::columnType(int index) const { return query_->columnType(index); }
bool Query::text(int index, const char*& data, qsizetype& size) const { return query_->text(index, data, size); }
void Query::read(int index, Cell& cell) const { query_->read(index, cell); }

QVariant scalar(Connection& connection, const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    Query q(connection, sql);
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

int exec(Connection& connection, const QString& sql, const QList<QPair<QString, QVariant>>& params)
{
    Query q(connection, sql);
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.exec();
    return q.rowsAffected();
}

QDateTime toDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString s = value.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QDate toDate(const QVariant& value)
{
    // A stored text of the usual shape is read off its digits: making a local date-time costs the
    // C library a look at the time zone file, and a posting reads two dates a line. Any other
    // shape, or one naming no real day and time, takes toDateTime's way.
    if (value.metaType().id() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        const auto digits = [&s](int from, int n) {
            int v = 0;
            for (int i = from; i < from + n; ++i) {
                const char16_t c = s[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                v = v * 10 + (c - u'0');
            }
            return v;
        };
        const bool dayShape = s.size() >= 10 && s[4] == u'-' && s[7] == u'-';
        const bool timeShape = s.size() == 19 && (s[10] == u' ' || s[10] == u'T') && s[13] == u':' && s[16] == u':';
        if (dayShape && (s.size() == 10 || timeShape)) {
            const int y = digits(0, 4), m = digits(5, 2), day = digits(8, 2);
            const bool timeValid = s.size() == 10 || QTime::isValid(digits(11, 2), digits(14, 2), digits(17, 2));
            // A group not all digits is -1, and QDate takes years before 1 as real.
            if (y > 0 && m >= 0 && day >= 0 && timeValid && QDate::isValid(y, m, day))
                return QDate(y, m, day);
        }
    }
    return toDateTime(value).date();
}

// ---- Transaction ----

namespace {
// Per thread: a worker's posting must not silence the GUI thread's boxes or hold its web calls.
thread_local int t_openTransactions = 0;
}

int OpenTransactions()
{
    return t_openTransactions;
}

int OpenConnections()
{
    return driver::OpenSessions();
}

Transaction::Transaction(Connection& connection)
    : connection_(connection), generation_(connection.generation()), joined_(connection.depth_ > 0)
{
    connection_.refuseWhenBroken();
    if (!joined_) {
        connection_.execute(connection_.dialect().beginWrite());
        // The BEGIN may have opened a lost connection again: the transaction is the new session's.
        generation_ = connection_.generation();
        connection_.rollbackOnly_ = false;
        counted_ = true;
        ++connection_.guards_;
        ++t_openTransactions;
    }
    ++connection_.depth_;
}

Transaction::~Transaction()
{
    if (!done_)
        rollback();
    release();
}

void Transaction::release()
{
    if (counted_) {
        counted_ = false;
        --t_openTransactions;
        --connection_.guards_;
    }
}

void Transaction::onCommit(std::function<void()> hook)
{
    connection_.onCommit_.push_back(std::move(hook));
}

void Transaction::onRollback(std::function<void()> hook)
{
    connection_.onRollback_.push_back(std::move(hook));
}

void Transaction::finish(bool committed)
{
    // Counted out first: a hook or the reconnect that follows may talk to the user.
    release();
    connection_.endOutermost(committed);
}

void Transaction::commit()
{
    if (done_)
        throw DbError(QStringLiteral("the transaction has already ended"));
    done_ = true;
    const bool reopened = connection_.generation() != generation_;
    const auto lost = [] { return DbError(QStringLiteral("the database connection was lost during the transaction"), true); };
    // A close() inside the transaction has reset the depth already.
    if (!reopened && connection_.depth_ > 0)
        --connection_.depth_;
    if (joined_) {
        if (reopened || connection_.broken_) {
            if (!reopened)
                connection_.rollbackOnly_ = true;
            throw lost();
        }
        return;
    }
    if (reopened || connection_.broken_) {
        if (!reopened)
            connection_.executeQuietly(QStringLiteral("ROLLBACK"));
        finish(false);
        throw lost();
    }
    if (connection_.rollbackOnly_) {
        connection_.executeQuietly(QStringLiteral("ROLLBACK"));
        finish(false);
        throw DbError(QStringLiteral("the transaction was rolled back by a failed step"));
    }
    try {
        connection_.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        connection_.executeQuietly(QStringLiteral("ROLLBACK"));
        finish(false);
        throw;
    }
    finish(true);
}

void Transaction::rollback()
{
    done_ = true;
    const bool reopened = connection_.generation() != generation_;
    // A close() inside the transaction has reset the depth already.
    if (!reopened && connection_.depth_ > 0)
        --connection_.depth_;
    if (joined_) {
        if (!reopened)
            connection_.rollbackOnly_ = true;
        return;
    }
    // After a reopen the server has dropped the transaction with the old session already. A failed
    // ROLLBACK cannot be mended from a destructor; the server drops the transaction with the session.
    if (!reopened)
        connection_.executeQuietly(QStringLiteral("ROLLBACK"));
    finish(false);
}

}  // namespace db
