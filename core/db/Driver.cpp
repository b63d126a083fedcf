#include "db/Driver.h"

#include <string>
#include <string_view>
#include <QAtomicInteger>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

namespace db::driver {

namespace {

QAtomicInteger<int> openSessions;

const DbError notOpen()
{
    return DbError(QStringLiteral("the database connection is not open"), true);
}

// A bound value that goes as SQL NULL: a null variant, or a null text, byte array, date or time in one.
bool boundNull(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime*>(v.constData())->isNull();
    default: return v.isNull();
    }
}

// An integer value's number read in place: toLongLong() of any type but a long long goes through
// the meta-type conversion, which a posting binding a few numbers a line felt.
qint64 integerOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong: return *static_cast<const qlonglong*>(v.constData());
    case QMetaType::Bool: return *static_cast<const bool*>(v.constData()) ? 1 : 0;
    default: return v.toLongLong();
    }
}

// The text's UTF-8 into 'out', reusing its buffer when the text is plain ASCII (nearly every key);
// false when the text holds a NUL.
bool utf8Into(QByteArray& out, QStringView t)
{
    const qsizetype n = t.size();
    const char16_t* u = t.utf16();
    out.resize(n);
    char* o = out.data();
    // One pass that copies and checks at once (the compiler makes it run many characters a step).
    char16_t seen = 0, lowest = 0xffff;
    for (qsizetype k = 0; k < n; ++k) {
        o[k] = char(u[k]);
        seen |= u[k];
        lowest = std::min(lowest, u[k]);
    }
    if (seen >= 0x80)
        out = t.toUtf8();
    return lowest != 0;
}

// libpq sends a text up to its first NUL and SQLite keeps it whole: refused on both kinds rather
// than stored cut on one of them. The check rides on the copy each driver makes of a bound text.
[[noreturn]] void refuseNul(QStringView name)
{
    throw DbError(QStringLiteral("a text holding a NUL character cannot be sent to the database: ") + name.toString());
}

const QString* boundText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
}

// A value bound to a name the statement does not have is still refused for a NUL.
void checkUnbound(QStringView name, const QVariant& v)
{
    if (const QString* t = boundText(v); t && t->contains(QChar(0)))
        refuseNul(name);
}

// Names past which a statement's parameters are found through a hash: a statement of many rows'
// values bound out of their textual order would otherwise search its names once per value.
constexpr qsizetype kNamesSearched = 16;

// The place of a parameter's name. Callers bind mostly in the statement's order, so the name after
// the last one found is tried first; 'byName' is filled on the first miss of a long list.
qsizetype indexOfName(const QStringList& names, QHash<QString, qsizetype>& byName, QStringView name, qsizetype& next)
{
    if (next < names.size() && names[next] == name)
        return next++;
    qsizetype at = -1;
    if (names.size() <= kNamesSearched) {
        at = names.indexOf(name);
    } else {
        if (byName.isEmpty())
            for (qsizetype i = names.size() - 1; i >= 0; --i)
                byName.insert(names[i], i);  // the first place of a name wins, as indexOf finds it
        at = byName.value(name.toString(), -1);
    }
    if (at >= 0)
        next = at + 1;
    return at;
}

// ---- values as text (PostgreSQL) ----

int digits(const char* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

QDate parseDate(const char* s, int len)
{
    if (len < 10 || s[4] != '-' || s[7] != '-')
        return {};
    return QDate(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2));
}

// "hh:mm:ss[.ffffff]", the rest (a zone) left at *end.
QTime parseTime(const char* s, int len, int* end)
{
    if (len < 8 || s[2] != ':' || s[5] != ':')
        return {};
    int ms = 0, i = 8;
    if (i < len && s[i] == '.') {
        int scale = 100;
        for (++i; i < len && s[i] >= '0' && s[i] <= '9'; ++i) {
            ms += (s[i] - '0') * scale;
            scale /= 10;
        }
    }
    if (end)
        *end = i;
    return QTime(digits(s, 2), digits(s + 3, 2), digits(s + 6, 2), ms);
}

QDateTime parseTimestamp(const char* s, int len, bool withZone)
{
    const QDate d = parseDate(s, len);
    if (!d.isValid())
        return {};
    if (len <= 10)
        return d.startOfDay();
    int end = 0;
    const QTime t = parseTime(s + 11, len - 11, &end);
    if (!t.isValid())
        return {};
    if (!withZone)
        return QDateTime(d, t);  // the stored wall-clock time, local
    // "+08", "+05:30" or "-03:00:00" after the time.
    const char* z = s + 11 + end;
    const int zl = len - 11 - end;
    if (zl < 3 || (z[0] != '+' && z[0] != '-'))
        return QDateTime(d, t);
    int offset = digits(z + 1, 2) * 3600;
    if (zl >= 6 && z[3] == ':')
        offset += digits(z + 4, 2) * 60;
    if (zl >= 9 && z[6] == ':')
        offset += digits(z + 7, 2);
    if (z[0] == '-')
        offset = -offset;
    return QDateTime(d, t, Qt::OffsetFromUTC, offset).toLocalTime();
}

// The last short text each column of a result gave, so a value repeated row after row (the
// document's number, its store, a unit) is shared instead of made again. For one result only.
class LastTexts {
public:
    QString text(int column, const char* s, qsizetype n)
    {
        if (n <= 0 || n > kLongest || !s || column < 0)
            return QString::fromUtf8(s, n);
        if (size_t(column) >= entries_.size())
            entries_.resize(size_t(column) + 1);
        Entry& e = entries_[size_t(column)];
        if (e.length == n && std::memcmp(e.bytes, s, size_t(n)) == 0)
            return e.value;
        e.value = QString::fromUtf8(s, n);
        std::memcpy(e.bytes, s, size_t(n));
        e.length = int(n);
        return e.value;
    }
    void clear()
    {
        for (Entry& e : entries_) {
            e.length = -1;
            e.value = QString();
        }
    }

private:
    static constexpr qsizetype kLongest = 24;
    struct Entry {
        char bytes[kLongest];
        int length = -1;
        QString value;
    };
    std::vector<Entry> entries_;
};

// The date-times this thread made in the last second, by their text. Qt makes a local date-time
// through the C library's mktime under one lock of the whole process, and the library looks at
// the system's time zone file each time: sessions posting side by side in one process would queue
// on that lock for the same few dates. A zone changed meanwhile counts within a second.
QDateTime recentTimestamp(const char* s, int len, bool withZone)
{
    constexpr int kSlots = 64, kLongest = 40;
    struct Slot {
        char text[kLongest];
        int length = -1;
        bool withZone = false;
        qint64 madeAt = 0;
        QDateTime value;
    };
    if (len > kLongest || len <= 0)
        return parseTimestamp(s, len, withZone);
    static thread_local std::array<Slot, kSlots> slots;
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < len; ++i)
        h = (h ^ std::uint8_t(s[i])) * 16777619u;
    Slot& slot = slots[(h + unsigned(withZone)) % kSlots];
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (slot.length == len && slot.withZone == withZone && now - slot.madeAt < 1000 &&
        std::memcmp(slot.text, s, size_t(len)) == 0)
        return slot.value;
    slot.value = parseTimestamp(s, len, withZone);
    std::memcpy(slot.text, s, size_t(len));
    slot.length = len;
    slot.withZone = withZone;
    slot.madeAt = now;
    return slot.value;
}

// The date-times a result has already given, by their text: a document's lines repeat a few dates.
class Timestamps {
public:
    QDateTime parse(const char* s, int len, bool withZone)
    {
        if (len > kLongest)
            return recentTimestamp(s, len, withZone);
        for (Entry& e : entries_)
            if (e.length == len && e.withZone == withZone && std::memcmp(e.text, s, size_t(len)) == 0)
                return e.value;
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % kEntries;
        e.value = recentTimestamp(s, len, withZone);
        std::memcpy(e.text, s, size_t(len));
        e.length = len;
        e.withZone = withZone;
        return e.value;
    }
    void clear()
    {
        for (Entry& e : entries_)
            e.length = -1;
    }

private:
    static constexpr int kLongest = 40, kEntries = 8;
    struct Entry {
        char text[kLongest];
        int length = -1;
        bool withZone = false;
        QDateTime value;
    };
    Entry entries_[kEntries];
    int next_ = 0;
};

// The server's type of a result column, as the value types callers read.
int metaTypeOfOid(Oid oid)
{
    switch (oid) {
    case 16: return QMetaType::Bool;
    case 20: return QMetaType::LongLong;
    case 21: case 23: case 24: case 26: case 28: case 29: return QMetaType::Int;
    case 700: case 701: case 1700: return QMetaType::Double;
    case 1082: return QMetaType::QDate;
    case 1083: case 1266: return QMetaType::QTime;
    case 1114: case 1184: return QMetaType::QDateTime;
    case 17: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

bool looksLost(const QString& text)
{
    static const char* const markers[] = {
        "server closed the connection",   "terminating connection",
        "no connection to the server",    "connection to server was lost",
        "could not receive data from server", "could not send data to server",
        "connection not open",
    };
    for (const char* m : markers)
        if (text.contains(QLatin1String(m), Qt::CaseInsensitive))
            return true;
    return false;
}

// ---- PostgreSQL ----

class PgStatement;

struct PgState {
    PGconn* conn = nullptr;
    // The statement whose rows are still arriving: the connection serves nothing else until they
    // have been read.
    PgStatement* streaming = nullptr;
    quint64 names = 0;
    // Prepared statements no longer used, dropped together once no transaction is open (a failed
    // DEALLOCATE inside one would spoil it).
    QByteArrayList unused;
    // A BEGIN not sent yet: it goes with the transaction's first statement, in the same exchange
    // (a transaction that runs nothing sends nothing).
    bool beginPending = false;
};

// Whatever rows are still arriving are taken into their statement, so the connection is free.
void settle(PgState& s);

DbError pgError(PGconn* conn, const PGresult* result)
{
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : "").trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("the statement failed");
    return DbError(text, PQstatus(conn) != CONNECTION_OK || looksLost(text));
}

// The BEGIN held back, sent alone now (before what cannot go with it in one exchange).
void beginNow(PgState& s)
{
    if (!s.beginPending)
        return;
    s.beginPending = false;
    PGresult* r = PQexec(s.conn, "BEGIN");
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) {
        const DbError e = pgError(s.conn, r);
        PQclear(r);
        throw e;
    }
    PQclear(r);
}

// The first result of the query whose results come next (alone, or at the head of a pipeline),
// its others read to its end (null).
PGresult* firstResult(PGconn* conn)
{
    PGresult* first = nullptr;
    while (PGresult* r = PQgetResult(conn)) {
        if (!first)
            first = r;
        else
            PQclear(r);
        if (PQstatus(conn) != CONNECTION_OK)
            break;
    }
    return first;
}

// The BEGIN held back and a prepared statement sent together, their results taken whole: the
// statement's result, or BEGIN's when it failed (null when nothing came).
PGresult* execAfterBegin(PgState& s, const char* name, int n, const char* const* values, const int* lengths,
                         const int* formats)
{
    PGconn* conn = s.conn;
    s.beginPending = false;
    if (!PQenterPipelineMode(conn)) {
        s.beginPending = true;
        beginNow(s);
        return PQexecPrepared(conn, name, n, values, lengths, formats, 0);
    }
    const bool sent = PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                      PQsendQueryPrepared(conn, name, n, values, lengths, formats, 0) && PQpipelineSync(conn);
    PGresult* begin = nullptr;
    PGresult* result = nullptr;
    if (sent) {
        begin = firstResult(conn);
        result = firstResult(conn);
    }
    // The sync's own result, then out of the pipeline (a lost connection has nothing to leave).
    for (int i = 0; i < 4 && !PQexitPipelineMode(conn) && PQstatus(conn) == CONNECTION_OK; ++i)
        PQclear(PQgetResult(conn));
    if (!begin || PQresultStatus(begin) != PGRES_COMMAND_OK) {
        PQclear(result);
        return begin;
    }
    PQclear(begin);
    return result;
}

void dropUnused(PgState& s)
{
    if (s.unused.isEmpty() || !s.conn || PQtransactionStatus(s.conn) != PQTRANS_IDLE)
        return;
    QByteArray sql;
    for (const QByteArray& name : s.unused)
        sql += "DEALLOCATE " + name + ';';
    s.unused.clear();
    PQclear(PQexec(s.conn, sql.constData()));
}

// ":name" becomes "$n" (one number per name), outside quotes, comments and dollar-quoted bodies;
// "::" is a cast.
QByteArray toPositional(const QString& sql, QStringList& names)
{
    QHash<QString, qsizetype> places;  // a statement of many rows names thousands of values
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    auto ascii = [](QChar c, bool digitsToo) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || (digitsToo && u >= '0' && u <= '9');
    };
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype to) {
        out += QStringView(sql).mid(i, to - i);
        i = to;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copyUntil(std::min(n, j + 1));
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            copyUntil(j < 0 ? n : j);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == u'$' && (i == 0 || !ascii(sql[i - 1], true))) {
            qsizetype j = i + 1;
            while (j < n && ascii(sql[j], j > i + 1))
                ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype close = sql.indexOf(tag, j + 1);
                copyUntil(close < 0 ? n : close + tag.size());
            } else {
                copyUntil(i + 1);
            }
        } else if (c == u':') {
            if (i + 1 < n && sql[i + 1] == u':') {
                copyUntil(i + 2);
            } else if (i + 1 < n && ascii(sql[i + 1], true)) {
                qsizetype j = i + 1;
                while (j < n && ascii(sql[j], true))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                qsizetype at = places.value(name, -1);
                if (at < 0) {
                    at = names.size();
                    places.insert(name, at);
                    names << name;
                }
                out += u'$' + QString::number(at + 1);
                i = j;
            } else {
                copyUntil(i + 1);
            }
        } else {
            copyUntil(i + 1);
        }
    }
    return out.toUtf8();
}

// Rows a statement holds itself, packed one after another: those read ahead past the first few
// when it ran, and the rest of a result that another statement needed the connection for.
struct HeldRows {
    struct Slot {
        qsizetype at = 0;
        int length = -1;  // -1: null
    };
    std::vector<char> bytes;  // each value followed by a NUL, as libpq gives it
    std::vector<Slot> slots;  // a row's columns one after another
    int rows = 0;

    void add(const PGresult* r, int columns)
    {
        for (int i = 0; i < columns; ++i) {
            Slot s;
            if (!PQgetisnull(r, 0, i)) {
                s.length = PQgetlength(r, 0, i);
                s.at = qsizetype(bytes.size());
                const char* v = PQgetvalue(r, 0, i);
                bytes.insert(bytes.end(), v, v + s.length);
                bytes.push_back('\0');
            }
            slots.push_back(s);
        }
        ++rows;
    }
};

// A read (SELECT, VALUES, TABLE) that locks no rows: its rows may arrive while the caller reads
// them. Anything else, a write returning rows above all, is read whole when it runs, so that its
// locks and its autocommit end there.
bool streamable(const QByteArray& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '(') {
            ++i;
        } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            const qsizetype e = text.indexOf('\n', i);
            i = e < 0 ? n : e + 1;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const qsizetype e = text.indexOf("*/", i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    const QByteArray head = text.mid(i, 7).toUpper();
    if (!head.startsWith("SELECT") && !head.startsWith("VALUES") && !head.startsWith("TABLE"))
        return false;
    static const QRegularExpression locks(QStringLiteral("\\bFOR\\s+(UPDATE|SHARE|NO\\s+KEY|KEY)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return !locks.match(QString::fromUtf8(text)).hasMatch();
}

// Rows read ahead when a read runs: a result within them is whole when exec returns (its error
// raised there, the connection free again), as nearly every statement's is.
constexpr int kRowsAhead = 256;
constexpr size_t kBytesAhead = 256 * 1024;
// Of them, those kept as libpq's own results.
constexpr int kRowsKept = 32;

class PgStatement final : public Statement {
public:
    PgStatement(std::shared_ptr<PgState> state, const QString& sql)
        : state_(std::move(state)), text_(toPositional(sql, names_)), streams_(streamable(text_))
    {
        prepare();
        values_.resize(names_.size());
    }
    ~PgStatement() override
    {
        reset();
        if (!name_.isEmpty() && state_->conn)
            state_->unused << name_;
    }

    void bind(QStringView name, const QVariant& v) override
    {
        const qsizetype at = indexOfName(names_, byName_, name, nextName_);
        if (at < 0) {
            checkUnbound(name, v);
            return;
        }
        Value& out = values_[at];
        // Texts and integers are written into the parameter's own buffer, which stays from run to
        // run: a posting binds a few values a line, and a buffer made afresh for each was felt.
        // A text goes into the spare buffer first, so a refused one leaves the bound value as it was.
        const int type = v.typeId();
        if (type == QMetaType::QString && !static_cast<const QString*>(v.constData())->isNull()) {
            if (!utf8Into(spare_, *static_cast<const QString*>(v.constData())))
                refuseNul(name);
            out.text.swap(spare_);
            out.null = out.binary = false;
            return;
        }
        if (type == QMetaType::Int || type == QMetaType::LongLong) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, integerOf(v)).ptr;
            out.text.resize(end - digits);
            std::memcpy(out.text.data(), digits, size_t(end - digits));
            out.null = out.binary = false;
            return;
        }
        ParameterText t = PgParameterText(v);
        out.text = std::move(t.text);
        out.null = t.null;
        out.binary = t.binary;
    }

    void bindAscii(QStringView name, std::string_view text) override
    {
        const qsizetype at = indexOfName(names_, byName_, name, nextName_);
        if (at < 0)
            return;
        Value& out = values_[at];
        out.text.resize(qsizetype(text.size()));
        std::memcpy(out.text.data(), text.data(), text.size());
        out.null = out.binary = false;
    }

    void clear() override
    {
        reset();
        // Small buffers stay for the statement's next use; a large text is not kept in the cache.
        if (spare_.capacity() > 1024)
            spare_ = QByteArray();
        for (Value& v : values_) {
            if (v.text.capacity() > 1024)
                v.text = QByteArray();
            else
                v.text.resize(0);
            v.null = true;
            v.binary = false;
        }
    }

    std::unique_ptr<DbError> takeUnreadFailure() override { return std::move(unreadFailure_); }

    void exec() override
    {
        PGconn* conn = state_->conn;
        if (!conn)
            throw notOpen();
        // Another statement's rows still arriving are taken into that statement first; this
        // one's own earlier rows go.
        if (state_->streaming != this)
            settle(*state_);
        reset();
        const Bound b = bound();
        PGresult* r = run(b.n, b.values, b.lengths, b.formats);
        if (failedFirst(r) && resultTypeChanged(r) && PQtransactionStatus(conn) == PQTRANS_IDLE) {
            // Another connection changed a table the statement reads (its columns): prepared
            // again and run once more. Inside a transaction the failure has spoiled it already.
            PQclear(r);
            state_->unused << name_;
            name_.clear();
            prepare();
            r = run(b.n, b.values, b.lengths, b.formats);
        }
        if (failedFirst(r)) {
            const DbError e = pgError(conn, r);
            PQclear(r);
            throw e;
        }
        if (!streaming_) {
            whole_ = r;
            rows_ = PQntuples(r);
            shape_ = r;
        } else {
            readAhead(r);
            if (failure_) {
                const DbError e = *std::exchange(failure_, nullptr);
                reset();
                throw e;
            }
        }
        takeColumnTypes();
    }

    void send() override
    {
        PGconn* conn = state_->conn;
        // Outside a transaction a statement whose plan went stale is prepared again and run once
        // more, which only exec() does; a read streams its rows.
        if (!conn || streams_ || PQtransactionStatus(conn) != PQTRANS_INTRANS) {
            exec();
            return;
        }
        if (state_->streaming != this)
            settle(*state_);
        reset();
        const Bound b = bound();
        if (!PQsendQueryPrepared(conn, name_.constData(), b.n, b.values.data(), b.lengths.data(), b.formats.data(), 0))
            throw pgError(conn, nullptr);
        sent_ = true;
        state_->streaming = this;
    }

    void wait() override
    {
        if (sent_)
            takeSent();
        if (failure_ && !whole_ && !shape_) {
            const DbError e = *std::exchange(failure_, nullptr);
            reset();
            throw e;
        }
    }

    bool next() override
    {
        if (sent_)
            takeSent();
        rowResult_ = nullptr;
        rowHeld_ = nullptr;
        if (whole_) {
            if (row_ + 1 >= rows_) {
                row_ = rows_;
                return false;
            }
            rowResult_ = whole_;
            rowIndex_ = ++row_;
            return true;
        }
        if (aheadRow_ + 1 < qsizetype(ahead_.size())) {
            rowResult_ = ahead_[size_t(++aheadRow_)];
            rowIndex_ = 0;
            return true;
        }
        aheadRow_ = qsizetype(ahead_.size());
        while (!held_.empty()) {
            if (++heldRow_ < held_.front().rows) {
                rowHeld_ = &held_.front();
                rowIndex_ = heldRow_;
                return true;
            }
            held_.pop_front();
            heldRow_ = -1;
        }
        PQclear(std::exchange(live_, nullptr));
        if (streaming_) {
            PGresult* r = PQgetResult(state_->conn);
            if (r && PQresultStatus(r) == PGRES_SINGLE_TUPLE)
                live_ = r;
            else
                finish(r);
        }
        if (live_) {
            rowResult_ = live_;
            rowIndex_ = 0;
            return true;
        }
        if (failure_) {
            // The rows before the failure were the caller's; the rest is an error, not the end.
            const DbError e = *failure_;
            failure_.reset();
            throw e;
        }
        return false;
    }

    // The rows not yet arrived are taken into the statement's own (keep) or dropped; the
    // connection is free afterwards.
    void drain(bool keep)
    {
        if (sent_) {
            takeSent();
            return;
        }
        if (!streaming_)
            return;
        const int columns = int(types_.size());
        HeldRows rest;
        for (;;) {
            PGresult* r = PQgetResult(state_->conn);
            if (!r || PQresultStatus(r) != PGRES_SINGLE_TUPLE) {
                finish(r);
                break;
            }
            if (keep)
                rest.add(r, columns);
            PQclear(r);
        }
        if (rest.rows > 0)
            held_.push_back(std::move(rest));
    }

    // The session closed while rows were still arriving: what was not read is lost, an error.
    void cutOff()
    {
        sent_ = false;
        streaming_ = false;
        if (!failure_)
            failure_ = std::make_unique<DbError>(QStringLiteral("the database connection was closed before the last row was read"), true);
    }

    int columnCount() const override { return shape_ ? PQnfields(shape_) : 0; }
    QString columnName(int i) const override
    {
        if (!shape_ || i < 0 || i >= int(types_.size()))
            return {};
        if (!namesTaken_)
            takeNames();
        return columnNames_[i];
    }
    int columnType(int i) const override { return types_[i]; }
    bool text(int i, const char*& data, qsizetype& size) const override
    {
        int len = 0;
        if (!onRow(i) || types_[i] != QMetaType::QString || !at(i, data, len))
            return false;
        size = len;
        return true;
    }

    void read(int i, Cell& cell) const override
    {
        cell.kind = Cell::Other;
        if (!onRow(i))
            return;
        const char* s = nullptr;
        int len = 0;
        if (!at(i, s, len)) {
            cell.kind = Cell::Null;
            return;
        }
        switch (types_[i]) {
        case QMetaType::QString:
            cell.kind = Cell::Text;
            cell.data = s;
            cell.size = len;
            break;
        case QMetaType::Double:
            cell.kind = Cell::Double;
            cell.real = number(s, len);
            break;
        case QMetaType::Int:
            cell.kind = Cell::Int;
            cell.integer = integer<int>(s, len);
            break;
        case QMetaType::LongLong:
            cell.kind = Cell::LongLong;
            cell.integer = integer<qlonglong>(s, len);
            break;
        default: break;
        }
    }

    QVariant value(int i) const override
    {
        if (!onRow(i))
            return {};
        const int type = types_[i];
        const char* s = nullptr;
        int len = 0;
        if (!at(i, s, len))
            return QVariant(QMetaType(type));
        switch (type) {
        case QMetaType::QString: return texts_.text(i, s, len);
        case QMetaType::Double: return number(s, len);
        case QMetaType::Int: return integer<int>(s, len);
        case QMetaType::LongLong: return integer<qlonglong>(s, len);
        case QMetaType::Bool: return s[0] == 't';
        case QMetaType::QDate: return parseDate(s, len);
        case QMetaType::QTime: return parseTime(s, len, nullptr);
        case QMetaType::QDateTime: return timestamps_.parse(s, len, PQftype(shape_, i) == 1184);
        case QMetaType::QByteArray: {
            size_t out = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &out);
            const QByteArray b(reinterpret_cast<const char*>(bytes), qsizetype(out));
            PQfreemem(bytes);
            return b;
        }
        default: return QString::fromUtf8(s, len);
        }
    }

    int rowsAffected() const override
    {
        const PGresult* r = last();
        if (!r)
            return -1;
        const char* n = PQcmdTuples(const_cast<PGresult*>(r));
        return *n ? atoi(n) : -1;
    }
    QVariant lastInsertId() const override
    {
        const PGresult* r = last();
        const Oid oid = r ? PQoidValue(r) : InvalidOid;
        return oid == InvalidOid ? QVariant() : QVariant(qlonglong(oid));
    }

private:
    // The bound values as libpq takes them (pointing into values_), in arrays the statement keeps
    // from run to run.
    struct Bound {
        int n;
        const std::vector<const char*>& values;
        const std::vector<int>&lengths, &formats;
    };
    Bound bound()
    {
        const int n = int(values_.size());
        boundValues_.resize(size_t(n));
        boundLengths_.resize(size_t(n));
        boundFormats_.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            boundValues_[size_t(i)] = values_[i].null ? nullptr : values_[i].text.constData();
            boundLengths_[size_t(i)] = int(values_[i].text.size());
            boundFormats_[size_t(i)] = values_[i].binary ? 1 : 0;
        }
        return Bound{n, boundValues_, boundLengths_, boundFormats_};
    }
    // Sends the statement; a read's results then come row by row. The first result, or null.
    PGresult* run(int n, const std::vector<const char*>& values, const std::vector<int>& lengths,
                  const std::vector<int>& formats)
    {
        PGconn* conn = state_->conn;
        if (!streams_ && state_->beginPending)
            return execAfterBegin(*state_, name_.constData(), n, values.data(), lengths.data(), formats.data());
        if (!streams_)
            return PQexecPrepared(conn, name_.constData(), n, values.data(), lengths.data(), formats.data(), 0);
        // Rows that arrive one by one cannot share the exchange with the BEGIN before them.
        beginNow(*state_);
        if (!PQsendQueryPrepared(conn, name_.constData(), n, values.data(), lengths.data(), formats.data(), 0))
            return nullptr;
        streaming_ = true;
        state_->streaming = this;
        if (!PQsetSingleRowMode(conn)) {
            // Not possible now (it always is right after the send): the result arrives whole.
            PGresult* last = nullptr;
            while (PGresult* r = PQgetResult(conn)) {
                PQclear(last);
                last = r;
            }
            settled();
            return last;
        }
        PGresult* r = PQgetResult(conn);
        if (r && PQresultStatus(r) == PGRES_FATAL_ERROR) {
            // Nothing arrived before the error: the rest of the exchange goes, the error stays.
            while (PGresult* more = PQgetResult(conn))
                PQclear(more);
            settled();
        }
        return r;
    }
    static bool failedFirst(const PGresult* r)
    {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        return status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_SINGLE_TUPLE;
    }
    // Rows up to the bounds, and the first one past them, into the statement's own: the first few
    // kept as libpq made them (one result a row: a short read copies nothing), the others packed
    // (each row's result then freed before the next comes, so a long read keeps reusing its memory).
    void readAhead(PGresult* r)
    {
        size_t bytes = 0;
        HeldRows packed;
        for (;;) {
            if (!r || PQresultStatus(r) != PGRES_SINGLE_TUPLE) {
                finish(r);
                break;
            }
            const bool past = int(ahead_.size()) + packed.rows >= kRowsAhead || bytes >= kBytesAhead;
            const int columns = PQnfields(r);
            for (int i = 0; i < columns; ++i)
                bytes += size_t(PQgetlength(r, 0, i)) + 1;
            if (ahead_.size() < size_t(kRowsKept)) {
                ahead_.push_back(r);
            } else {
                packed.add(r, columns);
                PQclear(r);
            }
            if (past)
                break;  // the first row past the bounds: the rest arrives as it is read
            r = PQgetResult(state_->conn);
        }
        if (packed.rows > 0)
            held_.push_back(std::move(packed));
        // The first row's result tells the columns' names and types; a read without rows, its end.
        shape_ = ahead_.empty() ? end_ : ahead_.front();
    }
    // r: the first result that is no row (or none). The exchange is read to its end.
    void finish(PGresult* r)
    {
        PGconn* conn = state_->conn;
        bool ended = false;
        while (r) {
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
                if (end_)
                    PQclear(r);  // one statement has one end; the first is kept
                else
                    end_ = r;
                ended = true;
            } else {
                if (!failure_ && status != PGRES_SINGLE_TUPLE)
                    failure_ = std::make_unique<DbError>(pgError(conn, r));
                PQclear(r);
            }
            r = PQgetResult(conn);
        }
        if (!ended && !failure_)
            failure_ = std::make_unique<DbError>(pgError(conn, nullptr));
        settled();
    }
    void settled()
    {
        streaming_ = false;
        if (state_->streaming == this)
            state_->streaming = nullptr;
    }
    // The result that ends the exchange (its count of rows, its oid): the rows still arriving are
    // taken first.
    const PGresult* last() const
    {
        if (sent_ && state_->conn)
            const_cast<PgStatement*>(this)->takeSent();
        if (whole_)
            return whole_;
        if (streaming_ && state_->conn)
            const_cast<PgStatement*>(this)->drain(true);
        return end_;
    }
    // The result of a statement sent, whole (its error kept for wait()); the connection is free.
    void takeSent()
    {
        sent_ = false;
        if (state_->streaming == this)
            state_->streaming = nullptr;
        PGconn* conn = state_->conn;
        PGresult* first = firstResult(conn);
        if (failedFirst(first)) {
            failure_ = std::make_unique<DbError>(pgError(conn, first));
            PQclear(first);
            return;
        }
        whole_ = first;
        rows_ = PQntuples(first);
        shape_ = first;
        takeColumnTypes();
    }
    void takeColumnTypes()
    {
        const int columns = shape_ ? PQnfields(shape_) : 0;
        types_.resize(columns);
        for (int i = 0; i < columns; ++i)
            types_[i] = metaTypeOfOid(PQftype(shape_, i));
        namesTaken_ = false;
    }
    // The result's column names, made at the first ask of a result: a read by column name asks
    // for them column by column. Kept while the statement's results bring the same ones.
    void takeNames() const
    {
        const int columns = int(types_.size());
        columnNames_.resize(columns);
        rawNames_.resize(size_t(columns));
        for (int i = 0; i < columns; ++i) {
            const char* name = PQfname(shape_, i);
            if (rawNames_[size_t(i)] != name) {
                rawNames_[size_t(i)] = name;
                columnNames_[i] = QString::fromUtf8(name);
            }
        }
        namesTaken_ = true;
    }
    // No result, no rows held; rows still arriving are dropped (an error among them is the
    // failure of a read left unfinished).
    void reset()
    {
        if ((streaming_ || sent_) && state_->conn)
            drain(false);
        if (failure_)
            unreadFailure_ = std::move(failure_);
        streaming_ = false;
        if (state_->streaming == this)
            state_->streaming = nullptr;
        for (PGresult* row : ahead_)
            PQclear(row);
        ahead_.clear();
        aheadRow_ = -1;
        if (end_ != whole_)
            PQclear(end_);
        PQclear(whole_);
        PQclear(live_);
        end_ = whole_ = live_ = nullptr;
        shape_ = nullptr;
        held_.clear();
        heldRow_ = -1;
        rowResult_ = nullptr;
        rowHeld_ = nullptr;
        rows_ = 0;
        row_ = -1;
        timestamps_.clear();
        texts_.clear();
    }
    bool onRow(int i) const { return (rowResult_ || rowHeld_) && i >= 0 && i < int(types_.size()); }
    // The current row's cell: false for null.
    bool at(int i, const char*& s, int& len) const
    {
        if (rowHeld_) {
            const HeldRows::Slot& slot = rowHeld_->slots[size_t(rowIndex_) * types_.size() + size_t(i)];
            if (slot.length < 0)
                return false;
            s = rowHeld_->bytes.data() + slot.at;
            len = slot.length;
            return true;
        }
        if (PQgetisnull(rowResult_, rowIndex_, i))
            return false;
        s = PQgetvalue(rowResult_, rowIndex_, i);
        len = PQgetlength(rowResult_, rowIndex_, i);
        return true;
    }
    static double number(const char* s, int len)
    {
        double d = 0;
        std::from_chars(s, s + len, d);
        if (len && (s[0] == 'N' || s[0] == 'I' || (s[0] == '-' && len > 1 && s[1] == 'I')))
            d = s[0] == 'N' ? qQNaN() : s[0] == '-' ? -qInf() : qInf();
        return d;
    }
    // 0 for a text that is no such number (or out of its range).
    template <class T>
    static T integer(const char* s, int len)
    {
        T v = 0;
        std::from_chars(s, s + len, v);
        return v;
    }
    struct Value {
        QByteArray text;
        bool null = true;
        bool binary = false;
    };
    void prepare()
    {
        name_ = "s" + QByteArray::number(++state_->names);
        PGresult* r = PQprepare(state_->conn, name_.constData(), text_.constData(), int(names_.size()), nullptr);
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) {
            const DbError e = pgError(state_->conn, r);
            PQclear(r);
            name_.clear();
            throw e;
        }
        PQclear(r);
    }
    // "cached plan must not change result type" (feature_not_supported).
    static bool resultTypeChanged(const PGresult* r)
    {
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const char* text = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        return state && text && std::string_view(state) == "0A000" &&
               std::string_view(text).find("cached plan must not change result type") != std::string_view::npos;
    }

    std::shared_ptr<PgState> state_;
    QByteArray name_;
    QStringList names_;
    QByteArray spare_;  // a bound text's next buffer, swapped with the parameter's own
    QByteArray text_;  // as the server prepares it ($1 …), made after names_
    bool streams_ = false;
    qsizetype nextName_ = 0;
    QHash<QString, qsizetype> byName_;
    std::vector<Value> values_;
    std::vector<const char*> boundValues_;
    std::vector<int> boundLengths_, boundFormats_;
    // A write's (or a locking read's) result, whole.
    PGresult* whole_ = nullptr;
    int rows_ = 0;
    int row_ = -1;
    // A read's: the result that tells its columns (one of the others, owned by none), the rows read
    // ahead when it ran (one result each) and the one being read of them, the rest held for another
    // statement, the row being read as it came, the result that ended it, or its failure.
    const PGresult* shape_ = nullptr;
    std::vector<PGresult*> ahead_;
    qsizetype aheadRow_ = -1;
    std::deque<HeldRows> held_;
    int heldRow_ = -1;
    PGresult* live_ = nullptr;
    PGresult* end_ = nullptr;
    std::unique_ptr<DbError> failure_;
    std::unique_ptr<DbError> unreadFailure_;
    bool streaming_ = false;  // rows of this statement are still arriving on the connection
    bool sent_ = false;       // sent, its result not yet taken
    // The current row: in a libpq result or among the rows held.
    const PGresult* rowResult_ = nullptr;
    const HeldRows* rowHeld_ = nullptr;
    int rowIndex_ = 0;
    std::vector<int> types_;
    mutable QStringList columnNames_;
    mutable std::vector<std::string> rawNames_;  // as libpq gave them, to know when columnNames_ still hold
    mutable bool namesTaken_ = false;
    mutable Timestamps timestamps_;
    mutable LastTexts texts_;
};

void settle(PgState& s)
{
    if (s.streaming)
        s.streaming->drain(true);
}

class PgSession final : public Session {
public:
    explicit PgSession(PGconn* conn) : state_(std::make_shared<PgState>())
    {
        state_->conn = conn;
        ++openSessions;
    }
    ~PgSession() override { close(); }
    bool isOpen() const override { return state_->conn; }
    bool stillConnected() override
    {
        PGconn* c = state_->conn;
        if (!c || PQstatus(c) != CONNECTION_OK)
            return false;
        // Rows still arriving, or a transaction: the statement itself tells.
        if (state_->streaming || state_->beginPending || PQtransactionStatus(c) != PQTRANS_IDLE)
            return true;
        // An idle session hears from the server only when it goes (a FATAL notice, then the end of
        // the stream) or reports a setting; a few reads take both parts of a farewell.
        for (int i = 0; i < 4; ++i) {
            pollfd p{PQsocket(c), POLLIN, 0};
            if (p.fd < 0)
                return false;
            if (::poll(&p, 1, 0) <= 0)
                break;
            if (!PQconsumeInput(c) || PQstatus(c) != CONNECTION_OK)
                return false;
        }
        return PQstatus(c) == CONNECTION_OK;
    }
    void close() override
    {
        if (!state_->conn)
            return;
        if (state_->streaming)
            std::exchange(state_->streaming, nullptr)->cutOff();
        PQfinish(state_->conn);
        state_->conn = nullptr;
        state_->unused.clear();
        state_->beginPending = false;
        --openSessions;
    }
    std::unique_ptr<Statement> prepare(const QString& sql) override
    {
        if (!state_->conn)
            throw notOpen();
        settle(*state_);
        dropUnused(*state_);
        return std::make_unique<PgStatement>(state_, sql);
    }
    void execute(const QString& sql) override
    {
        if (!state_->conn)
            throw notOpen();
        settle(*state_);
        dropUnused(*state_);
        // A transaction's BEGIN waits for its first statement; one that ran nothing ends unsent.
        if (sql == QLatin1String("BEGIN") && !state_->beginPending && PQtransactionStatus(state_->conn) == PQTRANS_IDLE) {
            state_->beginPending = true;
            return;
        }
        if (state_->beginPending && (sql == QLatin1String("COMMIT") || sql == QLatin1String("ROLLBACK"))) {
            state_->beginPending = false;
            return;
        }
        QByteArray text = sql.toUtf8();
        if (std::exchange(state_->beginPending, false))
            text.prepend("BEGIN;");
        PGresult* r = PQexec(state_->conn, text.constData());
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY) {
            const DbError e = pgError(state_->conn, r);
            PQclear(r);
            throw e;
        }
        // The server ends a transaction a statement failed in with a rollback, whatever it was told.
        const bool rolledBack = text.trimmed().toUpper() == "COMMIT" && std::string_view(PQcmdStatus(r)) == "ROLLBACK";
        PQclear(r);
        if (rolledBack)
            throw DbError(QStringLiteral("the transaction was rolled back by a failed step"));
    }

    void copyIn(const QString& sql, const QByteArray& data) override
    {
        if (!state_->conn)
            throw notOpen();
        settle(*state_);
        dropUnused(*state_);
        beginNow(*state_);
        PGconn* c = state_->conn;
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        if (!r || PQresultStatus(r) != PGRES_COPY_IN) {
            const DbError e = pgError(c, r);
            PQclear(r);
            throw e;
        }
        PQclear(r);
        constexpr qsizetype kChunk = 1 << 20;
        bool sent = true;
        for (qsizetype at = 0; sent && at < data.size(); at += kChunk)
            sent = PQputCopyData(c, data.constData() + at, int(std::min(kChunk, data.size() - at))) == 1;
        // A send that failed ends the COPY with an error, so the server keeps none of its rows.
        const bool ended = PQputCopyEnd(c, sent ? nullptr : "the rows could not be sent") == 1;
        std::unique_ptr<DbError> failure;
        while (PGresult* result = PQgetResult(c)) {
            if (!failure && PQresultStatus(result) != PGRES_COMMAND_OK)
                failure = std::make_unique<DbError>(pgError(c, result));
            PQclear(result);
        }
        if (failure)
            throw *failure;
        if (!sent || !ended)
            throw pgError(c, nullptr);
    }

private:
    std::shared_ptr<PgState> state_;
};

// ---- SQLite ----

struct SqliteState {
    sqlite3* db = nullptr;
};

DbError sqliteError(sqlite3* db, int rc)
{
    const char* m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return DbError(QString::fromUtf8(m ? m : "the statement failed"));
}

// The type a column's values are read as, by its declared type.
int metaTypeOfDeclared(const char* declared)
{
    const QByteArray t = QByteArray(declared).toLower();
    if (t == "integer" || t == "int")
        return QMetaType::Int;
    if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric"))
        return QMetaType::Double;
    if (t == "blob")
        return QMetaType::QByteArray;
    if (t == "boolean" || t == "bool")
        return QMetaType::Bool;
    return QMetaType::QString;
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(std::shared_ptr<SqliteState> state, const QString& sql) : state_(std::move(state))
    {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(state_->db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                          &stmt_, &tail);
        if (rc != SQLITE_OK) {
            const DbError e = sqliteError(state_->db, rc);
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw e;
        }
        if (tail && !QByteArray(tail).trimmed().isEmpty()) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw DbError(QStringLiteral("Unable to execute multiple statements at a time"));
        }
        if (!stmt_)
            throw DbError(QStringLiteral("the statement is empty"));
        columns_ = sqlite3_column_count(stmt_);
        const int n = sqlite3_bind_parameter_count(stmt_);
        for (int i = 1; i <= n; ++i) {
            const char* name = sqlite3_bind_parameter_name(stmt_, i);
            names_ << (name && *name ? QString::fromUtf8(name + 1) : QString());
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bind(QStringView name, const QVariant& v) override
    {
        const int at = int(indexOfName(names_, byName_, name, nextName_)) + 1;
        if (at <= 0) {
            checkUnbound(name, v);
            return;
        }
        // A text is made first, so a refused one leaves the statement and its values as they were.
        const QString* text = boundText(v);
        if (text && !text->isNull() && !utf8Into(spare_, *text))
            refuseNul(name);
        dropResult();
        if (boundNull(v)) {
            sqlite3_bind_null(stmt_, at);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar: sqlite3_bind_int64(stmt_, at, integerOf(v)); break;
        case QMetaType::ULongLong: sqlite3_bind_int64(stmt_, at, qint64(v.toULongLong())); break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt_, at, v.typeId() == QMetaType::Double ? *static_cast<const double*>(v.constData()) : v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob64(stmt_, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QString: bindMade(at); break;
        default:
            utf8Into(spare_, v.toString());
            bindMade(at);
            break;
        }
    }

    void bindAscii(QStringView name, std::string_view text) override
    {
        const int at = int(indexOfName(names_, byName_, name, nextName_)) + 1;
        if (at <= 0)
            return;
        dropResult();
        spare_.resize(qsizetype(text.size()));
        std::memcpy(spare_.data(), text.data(), text.size());
        bindMade(at);
    }

    void clear() override
    {
        if (sqlite3_stmt_busy(stmt_))
            sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        // Small buffers stay for the next use of the statement; a large text is not kept in the cache.
        for (QByteArray& b : texts_)
            if (b.capacity() > 1024)
                b = QByteArray();
        if (spare_.capacity() > 1024)
            spare_ = QByteArray();
        pending_ = false;
        onRow_ = false;
        done_ = true;
        kept_.clear();
        keptRows_ = 0;
        lastTexts_.clear();
    }

    void exec() override
    {
        if (!state_->db)
            throw notOpen();
        // A statement read to its end, or cleared, was reset then already.
        if (sqlite3_stmt_busy(stmt_))
            sqlite3_reset(stmt_);
        types_.clear();
        lastTexts_.clear();
        changes_ = -1;
        lastId_ = {};
        onRow_ = false;
        done_ = false;
        kept_.clear();
        keptRows_ = 0;
        keptRow_ = -1;
        pending_ = step();
        if (pending_ && !sqlite3_stmt_readonly(stmt_)) {
            // A write that returns rows (RETURNING) holds the write lock until its last step: its
            // rows are read here, so the lock ends with exec and not with the query.
            columnType(0);
            const int n = sqlite3_column_count(stmt_);
            onRow_ = true;
            do {
                for (int c = 0; c < n; ++c)
                    kept_.push_back(cell(c));
                ++keptRows_;
            } while (step());
            onRow_ = false;
            pending_ = false;
        }
        lastId_ = sqlite3_last_insert_rowid(state_->db);
    }

    bool next() override
    {
        if (keptRows_ > 0) {
            onRow_ = ++keptRow_ < keptRows_;
            return onRow_;
        }
        if (pending_) {
            pending_ = false;
            onRow_ = true;
            return true;
        }
        onRow_ = false;
        if (done_)
            return false;
        onRow_ = step();
        return onRow_;
    }

    int columnCount() const override { return columns_; }
    QString columnName(int i) const override
    {
        // Read once per preparing of the statement: SQLite prepares it again by itself when the
        // schema changed (another connection's ALTER), and the columns may then be others.
        const int n = sqlite3_column_count(stmt_);
        const int prepared = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (columnNames_.size() != n || namesPrepared_ != prepared) {
            namesPrepared_ = prepared;
            columnNames_.clear();
            for (int c = 0; c < n; ++c)
                columnNames_ << QString::fromUtf8(sqlite3_column_name(stmt_, c)).remove(u'"');
        }
        return columnNames_.value(i);
    }
    int columnType(int i) const override
    {
        if (types_.empty()) {
            const int n = sqlite3_column_count(stmt_);
            types_.resize(n);
            for (int c = 0; c < n; ++c) {
                const char* declared = sqlite3_column_decltype(stmt_, c);
                if (declared && *declared) {
                    types_[c] = metaTypeOfDeclared(declared);
                    continue;
                }
                // An expression: the type of its first value, when there is one.
                switch ((pending_ || onRow_) ? sqlite3_column_type(stmt_, c) : SQLITE_NULL) {
                case SQLITE_INTEGER: types_[c] = QMetaType::Int; break;
                case SQLITE_FLOAT: types_[c] = QMetaType::Double; break;
                case SQLITE_BLOB: types_[c] = QMetaType::QByteArray; break;
                case SQLITE_TEXT: types_[c] = QMetaType::QString; break;
                default: types_[c] = QMetaType::UnknownType; break;
                }
            }
        }
        return i >= 0 && i < int(types_.size()) ? types_[i] : int(QMetaType::UnknownType);
    }
    bool text(int i, const char*& data, qsizetype& size) const override
    {
        if (!onRow_ || keptRows_ > 0 || i < 0 || i >= columns_)
            return false;
        sqlite3_value* v = sqlite3_column_value(stmt_, i);
        if (sqlite3_value_type(v) != SQLITE_TEXT)
            return false;
        data = reinterpret_cast<const char*>(sqlite3_value_text(v));
        size = sqlite3_value_bytes(v);
        return data;
    }

    void read(int i, Cell& cell) const override
    {
        cell.kind = Cell::Other;
        if (!onRow_ || keptRows_ > 0 || i < 0 || i >= columns_)
            return;
        sqlite3_value* v = sqlite3_column_value(stmt_, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            cell.kind = Cell::LongLong;
            cell.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            cell.kind = Cell::Double;
            cell.real = sqlite3_value_double(v);
            break;
        case SQLITE_NULL: cell.kind = Cell::Null; break;
        case SQLITE_TEXT:
            cell.data = reinterpret_cast<const char*>(sqlite3_value_text(v));
            cell.size = sqlite3_value_bytes(v);
            cell.kind = cell.data ? Cell::Text : Cell::Other;
            break;
        default: break;
        }
    }

    QVariant value(int i) const override
    {
        if (!onRow_ || i < 0 || i >= columns_)
            return {};
        if (keptRows_ > 0)
            return kept_[size_t(keptRow_) * size_t(columns_) + size_t(i)];
        return cell(i);
    }

private:
    // SQLite refuses a value while the statement still holds a result (it would keep the old
    // one): the result goes, as the next exec would drop it anyway.
    void dropResult()
    {
        if (sqlite3_stmt_busy(stmt_)) {
            sqlite3_reset(stmt_);
            pending_ = false;
            onRow_ = false;
            done_ = true;
        }
    }

    // Binds the text made in spare_, which becomes the parameter's own buffer (the old one spare).
    // SQLite reads it in place (SQLITE_STATIC): no copy by SQLite, and no allocation when the
    // buffer is large enough. SQLite keeps the pointer until the parameter is bound again or the
    // bindings are cleared.
    void bindMade(int at)
    {
        if (texts_.size() < size_t(at))
            texts_.resize(size_t(at));
        QByteArray& buffer = texts_[size_t(at - 1)];
        buffer.swap(spare_);
        // An empty text is never a null pointer: that would be SQL NULL.
        const char* data = buffer.constData();
        sqlite3_bind_text64(stmt_, at, data ? data : "", sqlite3_uint64(buffer.size()), SQLITE_STATIC, SQLITE_UTF8);
    }

    QVariant cell(int i) const
    {
        // The cell's value object is asked directly: each sqlite3_column_ call finds the cell
        // again and checks the statement, which a long read felt at every cell. The connection
        // serves one thread at a time, so the unprotected value is safe to read here.
        sqlite3_value* v = sqlite3_column_value(stmt_, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return qlonglong(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return sqlite3_value_double(v);
        case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const void* b = sqlite3_value_blob(v);
            return QByteArray(static_cast<const char*>(b), sqlite3_value_bytes(v));
        }
        default: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return lastTexts_.text(i, t, sqlite3_value_bytes(v));
        }
        }
    }

public:
    int rowsAffected() const override { return changes_ >= 0 ? changes_ : (state_->db ? sqlite3_changes(state_->db) : -1); }
    QVariant lastInsertId() const override { return lastId_ ? QVariant(lastId_) : QVariant(); }

private:
    // One step; at the last row the statement is reset at once, so no lock or snapshot outlives it.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        done_ = true;
        if (rc == SQLITE_DONE) {
            changes_ = sqlite3_changes(state_->db);
            sqlite3_reset(stmt_);
            return false;
        }
        const DbError e = sqliteError(state_->db, rc);
        sqlite3_reset(stmt_);
        throw e;
    }
    std::shared_ptr<SqliteState> state_;
    sqlite3_stmt* stmt_ = nullptr;
    QStringList names_;  // by parameter number, without the colon
    qsizetype nextName_ = 0;
    QHash<QString, qsizetype> byName_;
    std::vector<QByteArray> texts_;  // by parameter number: the UTF-8 of a text bound there
    QByteArray spare_;  // a bound text's next buffer, swapped with the parameter's own
    mutable LastTexts lastTexts_;  // of the result being read
    int columns_ = 0;
    mutable QStringList columnNames_;
    mutable int namesPrepared_ = 0;
    bool pending_ = false;  // exec stepped onto the first row; next() hands it out
    bool onRow_ = false;
    bool done_ = true;
    int changes_ = -1;
    qlonglong lastId_ = 0;
    mutable std::vector<int> types_;
    std::vector<QVariant> kept_;  // the rows of a write, read at exec
    int keptRows_ = 0;
    int keptRow_ = -1;
};

class SqliteSession final : public Session {
public:
    explicit SqliteSession(sqlite3* db) : state_(std::make_shared<SqliteState>())
    {
        state_->db = db;
        ++openSessions;
    }
    ~SqliteSession() override { close(); }
    bool isOpen() const override { return state_->db; }
    void close() override
    {
        if (!state_->db)
            return;
        for (Kept& k : transactionStatements_) {
            sqlite3_finalize(k.stmt);
            k.stmt = nullptr;
        }
        // Statements still held by queries are finalized when those end.
        sqlite3_close_v2(state_->db);
        state_->db = nullptr;
        --openSessions;
    }
    std::unique_ptr<Statement> prepare(const QString& sql) override
    {
        if (!state_->db)
            throw notOpen();
        return std::make_unique<SqliteStatement>(state_, sql);
    }
    void execute(const QString& sql) override
    {
        if (!state_->db)
            throw notOpen();
        if (sqlite3_stmt* kept = transactionStatement(sql)) {
            const int rc = sqlite3_step(kept);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                const DbError e = sqliteError(state_->db, rc);
                sqlite3_reset(kept);
                throw e;
            }
            sqlite3_reset(kept);
            return;
        }
        const QByteArray text = sql.toUtf8();
        const char* at = text.constData();
        const char* end = at + text.size();
        while (at < end) {
            sqlite3_stmt* s = nullptr;
            const char* tail = nullptr;
            int rc = sqlite3_prepare_v2(state_->db, at, int(end - at), &s, &tail);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(s);
                throw sqliteError(state_->db, rc);
            }
            at = tail ? tail : end;
            if (!s)
                continue;  // only blanks or a comment
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                const DbError e = sqliteError(state_->db, rc);
                sqlite3_finalize(s);
                throw e;
            }
            sqlite3_finalize(s);
        }
    }
    sqlite3* sqliteHandle() override { return state_->db; }

private:
    // A transaction's BEGIN, COMMIT and ROLLBACK come at every posting: each is prepared once per
    // session (parsing them anew cost a short posting more than their own work). Other texts run
    // as they come: they are rare, and many of them change the schema.
    struct Kept {
        const char* text;
        sqlite3_stmt* stmt = nullptr;
    };
    sqlite3_stmt* transactionStatement(const QString& sql)
    {
        for (Kept& k : transactionStatements_) {
            if (sql != QLatin1String(k.text))
                continue;
            if (!k.stmt) {
                const int rc = sqlite3_prepare_v3(state_->db, k.text, -1, SQLITE_PREPARE_PERSISTENT, &k.stmt, nullptr);
                if (rc != SQLITE_OK) {
                    sqlite3_finalize(k.stmt);
                    k.stmt = nullptr;
                    return nullptr;  // run as any other text, which reports the failure
                }
            }
            return k.stmt;
        }
        return nullptr;
    }
    std::shared_ptr<SqliteState> state_;
    Kept transactionStatements_[4] = {{"BEGIN IMMEDIATE"}, {"COMMIT"}, {"ROLLBACK"}, {"BEGIN"}};
};

}  // namespace

void Session::copyIn(const QString&, const QByteArray&)
{
    throw DbError(QStringLiteral("COPY is a PostgreSQL statement"));
}

namespace {
void appendCopyText(QByteArray& out, const char* s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char ch = s[i];
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': throw DbError(QStringLiteral("a text holding a NUL character cannot be sent to the database"));
        default: out += ch;
        }
    }
}
}  // namespace

void AppendCopyField(QByteArray& out, const QVariant& v)
{
    if (boundNull(v)) {
        out += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QByteArray utf8 = static_cast<const QString*>(v.constData())->toUtf8();
        appendCopyText(out, utf8.constData(), utf8.size());
        return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong: out += QByteArray::number(v.toLongLong()); return;
    case QMetaType::QDateTime: out += v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1(); return;
    case QMetaType::QDate: out += v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1(); return;
    case QMetaType::QByteArray:
        // bytea's hex input, its backslash escaped for the text format.
        out += "\\\\x";
        out += v.toByteArray().toHex();
        return;
    default: break;
    }
    const ParameterText t = PgParameterText(v);
    appendCopyText(out, t.text.constData(), t.text.size());
}

ParameterText PgParameterText(const QVariant& v)
{
    ParameterText out;
    out.null = boundNull(v);
    if (out.null)
        return out;
    switch (v.typeId()) {
    case QMetaType::Bool: out.text = v.toBool() ? "t" : "f"; break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: out.text = QByteArray::number(v.toLongLong()); break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: out.text = QByteArray::number(v.toULongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        out.text = std::isnan(d) ? QByteArray("NaN")
                   : std::isinf(d) ? QByteArray(d > 0 ? "Infinity" : "-Infinity")
                                   : QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case QMetaType::QByteArray:
        // The bytes as they are: a bytea parameter takes them whole, a text one as its UTF-8.
        out.text = v.toByteArray();
        out.binary = true;
        break;
    case QMetaType::QTime: out.text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1(); break;
    default: out.text = v.toString().toUtf8(); break;
    }
    return out;
}

std::unique_ptr<Session> OpenSQLite(const ConnectParams& params)
{
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time: SQLite's own locking of each call is not needed.
    const int flags = (params.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) |
                      SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(params.file.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const DbError e(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), true);
        sqlite3_close_v2(db);
        throw e;
    }
    sqlite3_busy_timeout(db, params.busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    return std::make_unique<SqliteSession>(db);
}

std::unique_ptr<Session> OpenPostgreSQL(const ConnectParams& params)
{
    const QByteArray host = params.host.toUtf8(), port = QByteArray::number(params.port),
                     database = params.database.toUtf8(), user = params.user.toUtf8(),
                     password = params.password.toUtf8(),
                     timeout = QByteArray::number(params.connectTimeoutSeconds);
    // Empty values are left out, so libpq's own defaults (environment, socket) apply as before.
    std::vector<const char*> keys, values;
    auto add = [&](const char* key, const QByteArray& value) {
        if (value.isEmpty())
            return;
        keys.push_back(key);
        values.push_back(value.constData());
    };
    add("host", host);
    add("port", port);
    add("dbname", database);
    add("user", user);
    add("password", password);
    add("connect_timeout", timeout);
    static const QByteArray encoding("UTF8"), options("-c DateStyle=ISO,YMD");
    add("client_encoding", encoding);
    add("options", options);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const DbError e(conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("out of memory"), true);
        PQfinish(conn);
        throw e;
    }
    // Notices and warnings are the server's own business; the caller sees errors as DbError.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return std::make_unique<PgSession>(conn);
}

int OpenSessions()
{
    return openSessions.loadRelaxed();
}

}  // namespace db::driver
