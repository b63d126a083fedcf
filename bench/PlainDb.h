// Plain libpq and sqlite3 connections to a benchmark's database, for the hand-written references the
// project's own database layer is measured against: prepared once, values bound as protocol
// parameters (PostgreSQL, text format) or by type (SQLite), nothing of the project in between.
#pragma once

#include "db/Db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plain {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A PostgreSQL result, cleared when it goes.
class PgResult {
public:
    explicit PgResult(PGresult* r) : r_(r, &PQclear) {}
    int rows() const { return PQntuples(r_.get()); }
    int columns() const { return PQnfields(r_.get()); }
    const char* name(int col) const { return PQfname(r_.get(), col); }
    bool isNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
    const char* text(int row, int col) const { return PQgetvalue(r_.get(), row, col); }
    int length(int row, int col) const { return PQgetlength(r_.get(), row, col); }
    double number(int row, int col) const { return isNull(row, col) ? 0 : std::strtod(text(row, col), nullptr); }
    long long integer(int row, int col) const { return isNull(row, col) ? 0 : std::strtoll(text(row, col), nullptr, 10); }
    long long affected() const { return std::strtoll(PQcmdTuples(r_.get()), nullptr, 10); }

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> r_;
};

// One connection; statements are prepared once under a name and run by it.
class Pg {
public:
    explicit Pg(const db::ConnectParams& p)
    {
        const std::string info = "host=" + p.host.toStdString() + " port=" + std::to_string(p.port) +
                                 " user=" + p.user.toStdString() + " dbname=" + p.database.toStdString() +
                                 " client_encoding=UTF8";
        c_ = PQconnectdb(info.c_str());
        if (PQstatus(c_) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(c_);
            PQfinish(c_);
            throw Error("libpq: " + message);
        }
    }
    ~Pg() { PQfinish(c_); }
    Pg(const Pg&) = delete;
    Pg& operator=(const Pg&) = delete;

    void prepare(const char* name, const char* sql)
    {
        check(PQprepare(c_, name, sql, 0, nullptr), PGRES_COMMAND_OK);
    }
    // Runs a prepared statement; a null value binds NULL.
    PgResult exec(const char* name, const std::vector<const char*>& values)
    {
        PGresult* r = PQexecPrepared(c_, name, int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw Error(std::string("libpq ") + name + ": " + message);
        }
        return PgResult(r);
    }
    // A statement without parameters (BEGIN, COMMIT).
    void run(const char* sql)
    {
        PGresult* r = PQexec(c_, sql);
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw Error(std::string("libpq: ") + message);
        }
        PQclear(r);
    }
    // Rolls back after a failure inside a transaction, so the connection can go on.
    void rollback() noexcept { PQclear(PQexec(c_, "ROLLBACK")); }

private:
    void check(PGresult* r, ExecStatusType want)
    {
        const bool ok = PQresultStatus(r) == want;
        const std::string message = ok ? std::string() : PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            throw Error("libpq: " + message);
    }
    PGconn* c_ = nullptr;
};

// A prepared SQLite statement: bind (1-based), step, read, reset.
class LiteStmt {
public:
    LiteStmt(sqlite3* db, std::string_view sql) : db_(db)
    {
        if (sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s_, nullptr) != SQLITE_OK)
            throw Error(std::string("sqlite3: ") + sqlite3_errmsg(db) + " in " + std::string(sql));
    }
    ~LiteStmt() { sqlite3_finalize(s_); }
    LiteStmt(const LiteStmt&) = delete;
    LiteStmt& operator=(const LiteStmt&) = delete;

    LiteStmt& bind(int i, std::string_view text)
    {
        return checked(sqlite3_bind_text(s_, i, text.data(), int(text.size()), SQLITE_TRANSIENT));
    }
    LiteStmt& bind(int i, double v) { return checked(sqlite3_bind_double(s_, i, v)); }
    LiteStmt& bind(int i, long long v) { return checked(sqlite3_bind_int64(s_, i, v)); }
    LiteStmt& bind(int i, int v) { return checked(sqlite3_bind_int(s_, i, v)); }
    LiteStmt& bind(int i, const sqlite3_value* v) { return checked(sqlite3_bind_value(s_, i, v)); }
    LiteStmt& bindNull(int i) { return checked(sqlite3_bind_null(s_, i)); }
    // True while there is a row.
    bool step()
    {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw Error(std::string("sqlite3: ") + sqlite3_errmsg(db_));
    }
    // Runs to the end; the rows changed.
    int run()
    {
        while (step()) {
        }
        const int n = sqlite3_changes(db_);
        reset();
        return n;
    }
    void reset()
    {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    int columns() const { return sqlite3_column_count(s_); }
    const char* name(int col) const { return sqlite3_column_name(s_, col); }
    bool isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    double number(int col) const { return sqlite3_column_double(s_, col); }
    long long integer(int col) const { return sqlite3_column_int64(s_, col); }
    std::string_view text(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return p ? std::string_view(p, size_t(sqlite3_column_bytes(s_, col))) : std::string_view();
    }
    // The column's value as stored (its own type), kept beyond the step.
    sqlite3_value* value(int col) const { return sqlite3_value_dup(sqlite3_column_value(s_, col)); }

private:
    LiteStmt& checked(int rc)
    {
        if (rc != SQLITE_OK)
            throw Error(std::string("sqlite3 bind: ") + sqlite3_errmsg(db_));
        return *this;
    }
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

// A value read from SQLite, bound back as it was read.
using LiteValue = std::unique_ptr<sqlite3_value, void (*)(sqlite3_value*)>;
inline LiteValue keep(const LiteStmt& s, int col) { return LiteValue(s.value(col), &sqlite3_value_free); }

// One connection to the file, set up as the programs set theirs (one thread at a time, WAL,
// synchronous FULL, the same cache, map and busy wait).
class Lite {
public:
    explicit Lite(const db::ConnectParams& p)
    {
        if (sqlite3_open_v2(p.file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_close(db_);
            throw Error("sqlite3: " + message);
        }
        sqlite3_busy_timeout(db_, p.busyTimeoutMs);
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=FULL");
        run("PRAGMA cache_size=-32768");
        run("PRAGMA mmap_size=268435456");
    }
    ~Lite() { sqlite3_close_v2(db_); }
    Lite(const Lite&) = delete;
    Lite& operator=(const Lite&) = delete;

    std::unique_ptr<LiteStmt> prepare(std::string_view sql) { return std::make_unique<LiteStmt>(db_, sql); }
    void run(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "";
            sqlite3_free(message);
            throw Error("sqlite3: " + text);
        }
    }
    void rollback() noexcept { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
    sqlite3* raw() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// A reference's transaction on either library: begun, the body, committed (rolled back and
// rethrown on a failure; on SQLite the statements left mid-step are reset first).
template <class Body>
void inTransaction(Pg& c, Body&& body)
{
    c.run("begin");
    try {
        body();
        c.run("commit");
    } catch (...) {
        c.rollback();
        throw;
    }
}
template <class Body>
void inTransaction(Lite& c, Body&& body, const std::function<void()>& resets)
{
    c.run("BEGIN IMMEDIATE");
    try {
        body();
        c.run("COMMIT");
    } catch (...) {
        resets();
        c.rollback();
        throw;
    }
}

// The document claimed as the programs claim it: its approval flag set from the other state by the
// user, through the reference's "claim" statement ($1 new flag, $2 user, $3 id, $4 old flag).
inline void claim(Pg& c, const std::string& id, bool approve, const char* user = "张三")
{
    if (c.exec("claim", {approve ? "T" : "F", user, id.c_str(), approve ? "F" : "T"}).affected() != 1)
        throw Error("claim lost");
}
inline void claim(LiteStmt& s, const std::string& id, bool approve, const char* user = "张三")
{
    s.bind(1, approve ? "T" : "F").bind(2, user).bind(3, id).bind(4, approve ? "F" : "T");
    if (s.run() != 1)
        throw Error("claim lost");
}

// The document's header row through the reference's "header" statement ($1 id); on SQLite the
// statement is left on that row for the caller to read and reset.
inline PgResult header(Pg& c, const std::string& id, const char* what)
{
    PgResult h = c.exec("header", {id.c_str()});
    if (h.rows() != 1)
        throw Error(std::string("the ") + what + " is gone");
    return h;
}
inline void header(LiteStmt& s, const std::string& id, const char* what)
{
    s.bind(1, id);
    if (!s.step())
        throw Error(std::string("the ") + what + " is gone");
}

}  // namespace plain
