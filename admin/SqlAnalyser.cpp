/*
 * Runs one typed text against a database and turns the outcome into lines for a result box. Run
 * classifies the text by how it begins, through KindOf, and takes one of two paths: a changing
 * statement goes into a transaction that is committed, while a query or an expression is read and
 * nothing is committed. Both paths limit the time, with a watchdog thread on SQLite and a server
 * setting on PostgreSQL. Query rows pass through cellText and FormatTable; an expression answers
 * with its own text and one value.
 */
#include "SqlAnalyser.h"

#include <QElapsedTimer>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace analyser {

namespace {

bool beginsWith(const QString& text, const char* word)
{
    return text.trimmed().toLower().startsWith(QLatin1String(word));
}

QString cellText(const QVariant& v)
{
    // A null and an empty text both come out empty, so they look alike in the result table.
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return v.toString();
}

// Stops a SQLite statement that outlasts the time-out (PostgreSQL has statement_timeout).
class SqliteWatchdog {
public:
    SqliteWatchdog(db::Connection& c, int seconds)
    {
        if (c.kind() != db::Kind::SQLite || seconds <= 0)
            return;
        sqlite3* handle = c.sqliteHandle();
        thread_ = std::thread([this, handle, seconds] {
            std::unique_lock lock(mutex_);
            // wait_for gives false only when the time has run out with done_ still unset. The
            // predicate also covers a destructor that set done_ before this thread began to wait.
            if (!wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; }))
                sqlite3_interrupt(handle);
        });
    }
    ~SqliteWatchdog()
    {
        if (!thread_.joinable())
            return;
        {
            // done_ changes under the mutex so that the waiting thread cannot miss it. After the
            // join the SQLite handle is no longer used by the thread.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// Reading on SQLite: the connection refuses every write while it lasts.
class SqliteQueryOnly {
public:
    explicit SqliteQueryOnly(db::Connection& c) : c_(c)
    {
        if (c_.kind() == db::Kind::SQLite)
            c_.execute(QStringLiteral("PRAGMA query_only=1"));
    }
    ~SqliteQueryOnly()
    {
        if (c_.kind() == db::Kind::SQLite) {
            try {
                c_.execute(QStringLiteral("PRAGMA query_only=0"));
            } catch (const db::DbError&) {
                // the connection is reopened (query-only off) before the next write
            }
        }
    }

private:
    db::Connection& c_;
};

void limitServerTime(db::Connection& c, int seconds)
{
    // SET LOCAL lasts until the transaction ends, so one must have begun before this call. The
    // unit is milliseconds: 30 seconds become 30000, multiplied in 64 bits.
    if (c.kind() == db::Kind::PostgreSQL && seconds > 0)
        c.execute(QStringLiteral("SET LOCAL statement_timeout = %1").arg(qint64(seconds) * 1000));
}

int wholeSeconds(const QElapsedTimer& clock) { return int(clock.elapsed() / 1000); }

}  // namespace

TextKind KindOf(const QString& text)
{
    if (beginsWith(text, "select"))
        return TextKind::Query;
    for (const char* w : {"update", "delete", "insert", "alter", "drop"})
        if (beginsWith(text, w))
            return TextKind::Statement;
    return TextKind::Expression;
}

bool AsksFirst(const QString& text)
{
    for (const char* w : {"update", "delete", "alter", "drop"})
        if (beginsWith(text, w))
            return true;
    return false;
}

QStringList FormatTable(const QStringList& labels, const QList<QStringList>& rows, int seconds)
{
    QList<int> widths;
    for (const QString& l : labels)
        widths << int(l.size());
    for (const QStringList& row : rows)
        for (int i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], int(row[i].size()));
    // Labels BM and MC over a row 01, Alice give widths 2 and 5, so a line has 3 + 6 = 9
    // characters and each rule 9 dashes.
    auto line = [&](const QStringList& cells) {
        QString out;
        for (int i = 0; i < cells.size(); ++i)
            out += cells[i].leftJustified(widths.value(i) + 1, u' ');
        return out;
    };
    const QString header = line(labels);
    QStringList out{QString(header.size(), u'-'), header, QString(header.size(), u'-')};
    QString last;
    for (const QStringList& row : rows)
        out << (last = line(row));
    out << QString(last.size(), u'-');
    out << QStringLiteral("本次查询耗时%1秒,共%2条记录").arg(seconds).arg(rows.size());
    return out;
}

Outcome Run(db::Connection& c, const QString& text, int timeoutSeconds)
{
    Outcome o;
    o.kind = KindOf(text);
    QElapsedTimer clock;
    if (o.kind == TextKind::Statement) {
        // Declared before the transaction and so destroyed after it: the limit covers the commit
        // as well.
        SqliteWatchdog watchdog(c, timeoutSeconds);
        db::Transaction t(c);
        limitServerTime(c, timeoutSeconds);
        clock.start();
        db::Query q(c, text);
        q.exec();
        t.commit();
        o.seconds = wholeSeconds(clock);
        return o;
    }
    // The expression 1+2 is sent as "select 1+2" and comes back as the line "=3".
    const QString sql = o.kind == TextKind::Query ? text : QStringLiteral("select ") + text;
    SqliteQueryOnly readOnly(c);
    SqliteWatchdog watchdog(c, timeoutSeconds);
    // On the server a read-only transaction, never committed; on SQLite the connection is query-only
    // (where a write transaction could not even begin).
    std::optional<db::Transaction> t;
    if (c.kind() == db::Kind::PostgreSQL) {
        t.emplace(c);
        c.execute(QStringLiteral("SET TRANSACTION READ ONLY"));
        limitServerTime(c, timeoutSeconds);
    }
    clock.start();
    db::Query q(c, sql);
    q.exec();
    QStringList labels;
    for (int i = 0; i < q.columnCount(); ++i)
        labels << q.columnName(i);
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < labels.size(); ++i)
            row << cellText(q.value(i));
        rows << row;
        if (o.kind == TextKind::Expression)
            break;
    }
    o.seconds = wholeSeconds(clock);
    if (o.kind == TextKind::Expression) {
        if (rows.isEmpty() || rows.first().isEmpty())
            throw db::DbError(QStringLiteral("the expression gave no value"));
        o.lines = text.split(u'\n');
        for (QString& l : o.lines)
            if (l.endsWith(u'\r'))
                l.chop(1);
        o.lines << QStringLiteral("=") + rows.first().first();
        return o;
    }
    o.rows = int(rows.size());
    // FormatTable takes the length of its closing rule from the last row, so it is called only
    // when there is one.
    if (!rows.isEmpty())
        o.lines = FormatTable(labels, rows, o.seconds);
    return o;
}

}  // namespace analyser
