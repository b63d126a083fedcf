#include "session/DMForm.h"
#include "OwnCluster.h"
#include "ScriptedPrompter.h"
#include "TcpRelay.h"
#include "TestDatabase.h"
#include "db/Driver.h"
#include "db/SqlText.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <optional>
#include <chrono>
#include <ctime>
#include <thread>

using db::Query;
using db::Transaction;

namespace {

class DbTest : public testkit::BothKinds {
protected:
    void prepare() override
    {
        conn().execute("CREATE TABLE KC_T (ID VARCHAR(40) NOT NULL PRIMARY KEY, MC VARCHAR(200), KCSL NUMERIC(18,4))");
    }
    int count()
    {
        return db::scalar(conn(), "SELECT COUNT(*) FROM KC_T").toInt();
    }
    void insert(db::Connection& c, const QString& id, double qty = 0)
    {
        db::exec(c, "INSERT INTO KC_T (ID, MC, KCSL) VALUES (:id, :mc, :q)", {{"id", id}, {"mc", id}, {"q", qty}});
    }
};

}  // namespace

TEST_P(DbTest, ValuesWithQuotesAndSemicolonsStayValues)
{
    const QStringList nasty = {"a'; DROP TABLE KC_T; --", "O'Brien", "\"x\"", "50%_off", QStringLiteral("中文；：'")};
    for (const QString& v : nasty)
        insert(conn(), v);
    EXPECT_EQ(count(), nasty.size());
    for (const QString& v : nasty) {
        Query q(conn(), "SELECT MC FROM KC_T WHERE ID = :id");
        q.bind("id", v).exec();
        ASSERT_TRUE(q.next()) << v.toStdString();
        EXPECT_EQ(q.value("MC").toString(), v);
    }
}

// A cached statement over "*" names the columns the table has now, after another connection
// swapped one column for another (the same number of columns).
TEST_P(DbTest, ACachedStatementNamesTheColumnsAnotherConnectionChanged)
{
    conn().execute("CREATE TABLE SHAPE_T (A int, B int)");
    db::exec(conn(), "INSERT INTO SHAPE_T (A, B) VALUES (1, 2)");
    const auto names = [this] {
        db::Query q(conn(), "SELECT * FROM SHAPE_T");
        q.exec();
        QStringList out;
        for (int i = 0; i < q.columnCount(); ++i)
            out << q.columnName(i).toUpper();
        while (q.next()) {
        }
        return out.join(',');
    };
    EXPECT_EQ(names(), "A,B");
    {
        auto other = database().connect();
        other->execute("ALTER TABLE SHAPE_T DROP COLUMN B");
        other->execute("ALTER TABLE SHAPE_T ADD COLUMN C int");
    }
    EXPECT_EQ(names(), "A,C");
}

TEST_P(DbTest, ErrorsCarryTheDriversText)
{
    try {
        Query(conn(), "SELECT NOSUCHCOLUMN FROM KC_T").exec();
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("NOSUCHCOLUMN", Qt::CaseInsensitive)) << e.what();
        EXPECT_FALSE(e.connectionLost());
    }
}

TEST_P(DbTest, TransactionCommitsOrLeavesNothing)
{
    {
        Transaction t(conn());
        insert(conn(), "kept", 1);
        t.commit();
    }
    EXPECT_EQ(count(), 1);

    EXPECT_THROW(
        {
            Transaction t(conn());
            insert(conn(), "lost-1");
            insert(conn(), "kept");  // duplicate key: the driver's error ends the posting
            t.commit();
        },
        db::DbError);
    EXPECT_EQ(count(), 1);

    try {
        Transaction t(conn());
        insert(conn(), "lost-2");
        throw std::runtime_error("posting failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(count(), 1);

    // An inner step that fails spoils the whole transaction even if the caller swallows its error.
    {
        Transaction outer(conn());
        insert(conn(), "lost-3");
        try {
            Transaction inner(conn());
            EXPECT_TRUE(inner.joined());
            insert(conn(), "lost-4");
            throw std::runtime_error("inner");
        } catch (const std::runtime_error&) {
        }
        EXPECT_THROW(outer.commit(), db::DbError);
    }
    EXPECT_EQ(count(), 1);

    // Nested guards that all commit write once, at the outer commit.
    {
        Transaction outer(conn());
        {
            Transaction inner(conn());
            insert(conn(), "nested");
            inner.commit();
        }
        auto other = database().connect();
        EXPECT_EQ(db::scalar(*other, "SELECT COUNT(*) FROM KC_T").toInt(), 1);  // not yet visible
        outer.commit();
    }
    EXPECT_EQ(count(), 2);
}

// Whatever a transaction runs first (a write, a read, a text without parameters, a COPY, or
// nothing), it runs inside the transaction: unseen by another connection until the commit, gone
// after a rollback, and a first statement that fails spoils the transaction.
TEST_P(DbTest, ATransactionsFirstStatementOfAnyKindRunsInsideIt)
{
    auto other = database().connect();
    const auto seen = [&](const QString& id) {
        return db::scalar(*other, "SELECT COUNT(*) FROM KC_T WHERE ID = :id", {{"id", id}}).toInt();
    };
    insert(conn(), "there", 5);
    struct Case {
        const char* name;
        std::function<void(const QString& id)> first;
    };
    const std::vector<Case> cases = {
        {"a write", [&](const QString& id) { insert(conn(), id); }},
        {"a read",
         [&](const QString& id) {
             EXPECT_EQ(db::scalar(conn(), "SELECT KCSL FROM KC_T WHERE ID = 'there'").toInt(), 5);
             insert(conn(), id);
         }},
        {"a text without parameters", [&](const QString& id) { conn().execute("INSERT INTO KC_T (ID) VALUES ('" + id + "')"); }},
        {"a copy",
         [&](const QString& id) {
             if (conn().kind() == db::Kind::PostgreSQL)
                 conn().copyIn("COPY KC_T (ID) FROM STDIN", id.toUtf8() + '\n');
             else
                 insert(conn(), id);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool commit : {false, true}) {
            const QString id = QString(c.name) + (commit ? " kept" : " dropped");
            {
                Transaction t(conn());
                c.first(id);
                EXPECT_EQ(seen(id), 0) << "written outside the transaction";
                if (commit)
                    t.commit();
            }
            EXPECT_EQ(seen(id), commit ? 1 : 0);
        }
    }
    {
        Transaction t(conn());  // runs nothing
        t.commit();
    }
    {
        Transaction t(conn());
        EXPECT_THROW(db::exec(conn(), "UPDATE KC_T SET KCSL = 1 WHERE NOSUCH = 1"), db::DbError);
        insert(conn(), "after a failed first");
        EXPECT_THROW(t.commit(), db::DbError);
    }
    EXPECT_EQ(seen("after a failed first"), 0);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM KC_T").toInt(), 5);
}

TEST_P(DbTest, OpenTransactionsCountsOutermostGuardsUntilTheyEnd)
{
    const int before = db::OpenTransactions();
    {
        Transaction outer(conn());
        Transaction inner(conn());
        EXPECT_EQ(db::OpenTransactions(), before + 1);
        inner.commit();
        EXPECT_EQ(db::OpenTransactions(), before + 1);
        outer.commit();
        EXPECT_EQ(db::OpenTransactions(), before);
    }
    {
        Transaction t(conn());
        EXPECT_EQ(db::OpenTransactions(), before + 1);
    }
    EXPECT_EQ(db::OpenTransactions(), before);
    {
        Transaction t(conn());
        EXPECT_THROW(conn().execute("SELECT * FROM NO_SUCH_TABLE"), db::DbError);
        EXPECT_THROW(t.commit(), db::DbError);
        EXPECT_EQ(db::OpenTransactions(), before);
    }
    EXPECT_EQ(db::OpenTransactions(), before);
}

TEST_P(DbTest, ACaughtFailureInsideATransactionStillSpoilsIt)
{
    {
        Transaction t(conn());
        insert(conn(), "first");
        try {
            insert(conn(), "first");  // duplicate key, caught by the caller
        } catch (const db::DbError&) {
        }
        EXPECT_THROW(t.commit(), db::DbError) << "a commit after a failed statement must not look like success";
    }
    EXPECT_EQ(count(), 0);
}

TEST_P(DbTest, DateTimesAreStoredAsTheirWallClockInWholeSeconds)
{
    if (GetParam() == db::Kind::PostgreSQL)
        conn().execute("SET TIME ZONE 'Pacific/Auckland'");  // not the client's zone
    conn().execute("CREATE TABLE GG_T (ID INT NOT NULL PRIMARY KEY, RQ " +
                   QString(GetParam() == db::Kind::PostgreSQL ? "timestamp(0)" : "TEXT") + ")");
    const QDateTime late(QDate(2024, 12, 31), QTime(23, 59, 59, 700));
    db::exec(conn(), "INSERT INTO GG_T (ID, RQ) VALUES (1, :rq)", {{"rq", late}});
    db::exec(conn(), "INSERT INTO GG_T (ID, RQ) VALUES (2, :rq)", {{"rq", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))}});
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "SELECT RQ FROM GG_T WHERE ID=1")), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "SELECT RQ FROM GG_T WHERE ID=2")), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM GG_T WHERE RQ BETWEEN :a AND :b",
                         {{"a", QDateTime(QDate(2024, 12, 31), QTime(0, 0))}, {"b", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))}})
                  .toInt(),
              1);
}

// Read date-times are kept a moment by their text (making a local one is dear): each text still
// gives its own value, and a thread of its own reads a changed zone afresh (the same thread does
// within a second).
TEST_P(DbTest, DateTimesReadAgainAreTheirOwnAndFollowTheZone)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "SQLite gives a date-time as its text";
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    const auto restore = qScopeGuard([&] {
        if (before.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        tzset();
    });
    conn().execute("SET TIME ZONE 'UTC'");
    // More texts than are kept, each its own day and second, read twice.
    for (int round = 0; round < 2; ++round) {
        Query q(conn(), "SELECT timestamp '2024-01-01 00:00:00' + n * interval '1 day 1 second', "
                        "timestamptz '2024-01-01 00:00:00+00' + n * interval '1 day 1 second' "
                        "FROM generate_series(0, 199) AS n ORDER BY n");
        q.exec();
        for (int n = 0; n < 200; ++n) {
            ASSERT_TRUE(q.next());
            const QDateTime wall(QDate(2024, 1, 1).addDays(n), QTime(0, 0).addSecs(n));
            EXPECT_EQ(q.value(0).toDateTime(), wall) << round << " " << n;
            EXPECT_EQ(q.value(1).toDateTime(), wall.addSecs(8 * 3600)) << round << " " << n;
        }
    }
    const auto noon = [&](db::Connection& c) {
        return db::scalar(c, "SELECT timestamptz '2024-06-01 12:00:00+00'").toDateTime().time();
    };
    EXPECT_EQ(noon(conn()), QTime(20, 0));
    qputenv("TZ", "Asia/Kathmandu");
    tzset();
    QTime afresh;
    const db::ConnectParams params = database().params();
    std::thread([&] {
        db::Connection c;
        c.open(params);
        afresh = noon(c);
    }).join();
    EXPECT_EQ(afresh, QTime(17, 45));
}

// The day read off a text's digits is the day the full parse gives, for every shape, and none
// where the parse finds none.
TEST(DbDates, TheDayOfATextIsTheDayOfItsDateTime)
{
    const QVariant cases[] = {QStringLiteral("2024-02-29 10:00:00"), QStringLiteral("2023-02-29 10:00:00"),
                              QStringLiteral("2024-01-01"),          QStringLiteral("2024-01-01T08:00:00"),
                              QStringLiteral("2024-01-01 24:00:00"), QStringLiteral("2024-01-01 23:60:00"),
                              QStringLiteral("abcd-01-01"),          QStringLiteral("-001-01-01"),
                              QStringLiteral("0000-01-01"),          QStringLiteral("2024-13-01 00:00:00"),
                              QStringLiteral("2024-01-01 10:00:00.123"), QStringLiteral("2024-1-1"),
                              QStringLiteral(" 2024-05-06 09:00:00 "),   QStringLiteral("2024-05-06 9:00:00"),
                              QStringLiteral("2024-05-06x09:00:00"),     QString(),
                              QVariant(),                                QDateTime(QDate(2024, 5, 6), QTime(23, 59, 59)),
                              QDate(2024, 5, 6)};
    for (const QVariant& v : cases)
        EXPECT_EQ(db::toDate(v), db::toDateTime(v).date()) << v.toString().toStdString();
    EXPECT_EQ(db::toDate(QStringLiteral("2024-02-29 10:00:00")), QDate(2024, 2, 29));
}

// Two tills take the last boxes of one stock row at once: the second waits for the first and sees
// its result, so no update is lost.
TEST_P(DbTest, AWriterWaitsForTheRowOwnedByAnother)
{
    insert(conn(), "row", 10);
    const QString readForUpdate = "SELECT KCSL FROM KC_T WHERE ID = :id" + conn().dialect().forUpdate();
    const db::ConnectParams params = database().params();

    std::atomic<bool> secondHasRow{false};
    std::atomic<double> secondSaw{-1};
    std::string secondError;

    Transaction first(conn());
    double qty = 0;
    {
        Query q(conn(), readForUpdate);
        q.bind("id", "row").exec();
        ASSERT_TRUE(q.next());
        qty = q.value(0).toDouble();
    }

    std::thread second([&] {
        try {
            db::Connection c;
            c.open(params);
            Transaction t(c);  // SQLite waits here, PostgreSQL at the locking read
            Query r(c, readForUpdate);
            r.bind("id", "row").exec();
            r.next();
            secondHasRow = true;
            secondSaw = r.value(0).toDouble();
            db::exec(c, "UPDATE KC_T SET KCSL = :q WHERE ID = :id", {{"q", secondSaw - 1}, {"id", "row"}});
            t.commit();
        } catch (const std::exception& e) {
            secondError = e.what();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(secondHasRow) << "the second writer did not wait";
    db::exec(conn(), "UPDATE KC_T SET KCSL = :q WHERE ID = :id", {{"q", qty - 1}, {"id", "row"}});
    first.commit();
    second.join();

    EXPECT_EQ(secondError, "");
    EXPECT_DOUBLE_EQ(secondSaw, 9);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT KCSL FROM KC_T WHERE ID = 'row'").toDouble(), 8);
}

TEST_P(DbTest, DialectPieces)
{
    const db::Dialect& d = conn().dialect();
    const QDateTime now = db::toDateTime(db::scalar(conn(), "SELECT " + d.now()));
    ASSERT_TRUE(now.isValid());
    EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(now.time().msec(), 0);

    insert(conn(), "Amoxicillin");
    insert(conn(), "amoxil");
    insert(conn(), "Ibuprofen");
    const db::TextCondition amox = db::MatchText(d, "ID", "p", "AMOX", db::TextMatch::StartsWith);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM KC_T WHERE " + amox.sql, {{amox.param, amox.value}}).toInt(), 2);
    // Code prefixes: the same answers on both kinds, wildcards in the code taken as characters.
    insert(conn(), "01%X");
    insert(conn(), "01_Y");
    insert(conn(), "0123");
    const struct {
        const char* code;
        int count;
    } prefixes[] = {{"amox", 2}, {"AMOXIC", 1}, {"01%", 1}, {"01_", 1}, {"01", 3}, {"", 6}, {"x", 0}};
    for (const auto& p : prefixes) {
        const db::TextCondition c = db::MatchCodePrefix(d, "ID", "c", QString::fromUtf8(p.code));
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM KC_T WHERE " + c.sql, {{c.param, c.value}}).toInt(), p.count)
            << p.code;
    }
    Query lim(conn(), "SELECT ID FROM KC_T ORDER BY ID" + d.limit(1));
    lim.exec();
    int rows = 0;
    while (lim.next())
        ++rows;
    EXPECT_EQ(rows, 1);

    // Reserved words work as column names once the dialect quotes them.
    EXPECT_EQ(d.identifier("MC"), "MC");
    conn().execute("CREATE TABLE GG_R (" + d.identifier("USER") + " VARCHAR(20), " + d.identifier("ORDER") + " INT)");
    db::exec(conn(), "INSERT INTO GG_R (" + d.identifier("USER") + ", " + d.identifier("ORDER") + ") VALUES (:u, 3)",
             {{"u", "admin"}});
    Query r(conn(), "SELECT " + d.identifier("USER") + ", " + d.identifier("ORDER") + " FROM GG_R");
    r.exec();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value("user").toString(), "admin");
    EXPECT_EQ(r.value("ORDER").toInt(), 3);
}

// A code prefix finds the same codes on both kinds and as a plain test of each code would: the
// codes next to the range's ends (the last character raised, the character below, longer and
// shorter codes, wildcards, letters in either case, non-ASCII) included.
TEST_P(DbTest, CodePrefixesFindTheCodesThatBeginWithThem)
{
    const QStringList codes = {"01", "010", "0109", "019", "01:", "02", "0", "1", "019~", "01%X", "01_Y", "0/1",
                               "A1", "a1x", "B1", QStringLiteral("中药01"), QStringLiteral("中药02"), "9", "99", "9:"};
    for (const QString& c : codes)
        insert(conn(), c);
    db::exec(conn(), "INSERT INTO KC_T (ID, MC) VALUES ('null-code', NULL)");
    const QStringList prefixes = {"01", "019", "0", "9", "01%", "01_", "0/", "a1", "A", QStringLiteral("中药"),
                                  QStringLiteral("中药0"), "x", "~"};
    for (const QString& p : prefixes) {
        const db::TextCondition c = db::MatchCodePrefix(conn().dialect(), "MC", "c", p);
        Query q(conn(), "SELECT MC FROM KC_T WHERE " + c.sql + " ORDER BY ID");
        q.bind(c.param, c.value).exec();
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        QStringList want;
        for (const QString& code : codes)
            if (db::TextMatches(code, p, db::TextMatch::StartsWith))
                want << code;
        std::sort(want.begin(), want.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, want) << p.toStdString();
    }
}

// What a lost session looks like from the posting's side: on PostgreSQL the server ends it; SQLite
// has no server, so the driver's report of a lost connection is given directly.
static void loseConnection(db::Connection& c, testkit::TestDatabase& database)
{
    if (c.kind() == db::Kind::PostgreSQL) {
        auto admin = database.connect();
        const QVariant pid = db::scalar(c, "SELECT pg_backend_pid()");
        db::scalar(*admin, "SELECT pg_terminate_backend(:pid)", {{"pid", pid}});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_THROW(db::scalar(c, "SELECT 1"), db::DbError);
    } else {
        c.reportError(db::DbError("disk I/O error", true));
    }
}

// A posting that loses its connection halfway keeps nothing: the rest of it is refused (not run in
// autocommit on a new session), and the connection is opened again once the posting has ended.
TEST_P(DbTest, ALostConnectionInsideAPostingKeepsNothingOfIt)
{
    QTemporaryDir dir;
    TFormDM dm(dir.path());
    testkit::ScriptedPrompter prompter;
    db::Connection& c = dm.MainConnection;
    c.open(database().params());
    const int open = db::OpenTransactions();

    for (const bool nested : {false, true}) {
        {
            Transaction t(c);
            insert(c, "one");
            const quint64 generation = c.generation();
            {
                std::optional<Transaction> inner;
                if (nested)
                    inner.emplace(c);
                loseConnection(c, database());
                EXPECT_TRUE(c.broken());
                EXPECT_EQ(c.generation(), generation) << "reopened inside the posting";
                try {
                    insert(c, "two");
                    FAIL() << "a statement ran after the connection was lost";
                } catch (const db::DbError& e) {
                    EXPECT_TRUE(e.connectionLost());
                }
                if (inner) {
                    EXPECT_THROW(inner->commit(), db::DbError);
                }
            }
            EXPECT_THROW(t.commit(), db::DbError);
        }
        EXPECT_FALSE(c.broken());
        EXPECT_EQ(db::OpenTransactions(), open);
        EXPECT_EQ(count(), 0) << "nested " << nested;
        EXPECT_EQ(prompter.count(), 0);
        // Open again for the next posting.
        {
            Transaction t(c);
            insert(c, "three");
            t.commit();
        }
        EXPECT_EQ(count(), 1);
        db::exec(conn(), "DELETE FROM KC_T");
    }

    // A guard left by an exception ends the same way.
    try {
        Transaction t(c);
        insert(c, "four");
        loseConnection(c, database());
        insert(c, "five");
        t.commit();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.connectionLost());
    }
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(db::scalar(c, "SELECT COUNT(*) FROM KC_T").toInt(), 0);
}

TEST_P(DbTest, HooksRunWhenTheOutermostTransactionEnds)
{
    QStringList log;
    {
        Transaction outer(conn());
        {
            Transaction inner(conn());
            inner.onCommit([&] { log << "commit 1"; });
            inner.onRollback([&] { log << "rollback 1"; });
            inner.commit();
        }
        EXPECT_TRUE(log.isEmpty()) << "the inner guard decides nothing";
        outer.onCommit([&] { log << "commit 2"; });
        outer.commit();
    }
    EXPECT_EQ(log, QStringList({"commit 1", "commit 2"}));

    log.clear();
    {
        Transaction outer(conn());
        outer.onCommit([&] { log << "commit"; });
        outer.onRollback([&] { log << "rollback"; });
        EXPECT_THROW(conn().execute("SELECT * FROM NO_SUCH_TABLE"), db::DbError);
        EXPECT_THROW(outer.commit(), db::DbError);
    }
    {
        Transaction dropped(conn());
        dropped.onRollback([&] { log << "left"; });
    }
    EXPECT_EQ(log, QStringList({"rollback", "left"}));

    log.clear();
    {
        Transaction next(conn());
        next.commit();
    }
    EXPECT_TRUE(log.isEmpty()) << "hooks belong to one transaction";
}

// Repeated statements reuse their prepared form; a nested read of the same text gets its own.
TEST_P(DbTest, PreparedStatementsAreReusedAndNestedReadsStaySafe)
{
    for (int i = 0; i < 5; ++i)
        insert(conn(), QString("r%1").arg(i), i);
    const QString sql = "SELECT ID, KCSL FROM KC_T WHERE KCSL >= :q ORDER BY ID";
    const int before = conn().cachedStatements();
    int outerRows = 0, innerRows = 0;
    {
        Query outer(conn(), sql);
        outer.bind("q", 0).exec();
        while (outer.next()) {
            ++outerRows;
            Query inner(conn(), sql);
            inner.bind("q", outer.value("KCSL")).exec();
            while (inner.next())
                ++innerRows;
        }
    }
    EXPECT_EQ(outerRows, 5);
    EXPECT_EQ(innerRows, 5 + 4 + 3 + 2 + 1);
    EXPECT_EQ(conn().cachedStatements(), before + 1);

    // A reused statement keeps no value of its last use.
    db::exec(conn(), "INSERT INTO KC_T (ID, MC, KCSL) VALUES (:id, :mc, :q)", {{"id", "n1"}, {"mc", "x"}, {"q", 1}});
    {
        Query q(conn(), "INSERT INTO KC_T (ID, MC, KCSL) VALUES (:id, :mc, :q)");
        q.bind("id", "n2").bind("q", 2).exec();
    }
    EXPECT_TRUE(db::scalar(conn(), "SELECT MC FROM KC_T WHERE ID='n2'").isNull());

    // The cache is bounded.
    for (int i = 0; i < db::Connection::kStatementCacheSize + 10; ++i)
        db::scalar(conn(), QString("SELECT %1").arg(i));
    EXPECT_EQ(conn().cachedStatements(), db::Connection::kStatementCacheSize);
    // A transaction the code gives up (a refusal, no statement failed) keeps them all.
    {
        Transaction t(conn());
        EXPECT_EQ(db::scalar(conn(), sql, {{"q", 4}}).toString(), "r4");
    }
    EXPECT_EQ(conn().cachedStatements(), db::Connection::kStatementCacheSize);
    EXPECT_EQ(db::scalar(conn(), sql, {{"q", 4}}).toString(), "r4");
    // After a failed transaction every statement still works.
    EXPECT_THROW(
        {
            Transaction t(conn());
            insert(conn(), "p1");
            insert(conn(), "r0");  // duplicate key
            t.commit();
        },
        db::DbError);
    insert(conn(), "p1");
    EXPECT_EQ(db::scalar(conn(), sql, {{"q", 0}}).toString(), "n1");

    // A table that changes shape is read with its new columns.
    const QString all = "SELECT * FROM KC_T WHERE ID=:id";
    EXPECT_EQ(Query(conn(), all).bind("id", "n1").exec().record().count(), 3);
    conn().execute("ALTER TABLE KC_T ADD COLUMN BZ VARCHAR(10)");
    EXPECT_EQ(Query(conn(), all).bind("id", "n1").exec().record().count(), 4);
}

// Every kind of value goes in as a bound parameter and comes back as it went in: nulls of each
// type (a null text or date is SQL NULL, an empty text is not), the ends of each number type,
// numerics of their full width, dates and date-times, and texts with any character.
TEST_P(DbTest, EveryValueComesBackAsItWentIn)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    conn().execute(QString("CREATE TABLE V_T (N INTEGER NOT NULL PRIMARY KEY, T VARCHAR(4000), I INTEGER, L %1, "
                           "D %2, M NUMERIC(16,2), DT %3, B %4)")
                       .arg(pg ? "BIGINT" : "INTEGER", pg ? "DOUBLE PRECISION" : "REAL", pg ? "TIMESTAMP" : "DATETIME",
                            pg ? "BYTEA" : "BLOB"));
    const QString anyText = QString::fromUtf8("a'b\"c\\d;e:f::g $1 $$h$$ -- i /* j */ NULL\n\t中文🙂{},") + QChar(0x7f);
    struct Case {
        const char* column;
        QVariant in;
        QVariant out;  // invalid: the same as in
        bool null = false;
    };
    const Case cases[] = {
        {"T", QVariant(), {}, true},
        {"T", QString(), {}, true},
        {"T", QString(""), {}},
        {"T", anyText, {}},
        {"T", QString(":n"), {}},
        {"I", 2147483647, {}},
        {"I", -2147483647 - 1, {}},
        {"L", Q_INT64_C(9007199254740993), {}},
        {"L", Q_INT64_C(-9223372036854775807), {}},
        {"D", 0.1, {}},
        {"D", 1e300, {}},
        {"D", -2.5e-300, {}},
        {"M", 99999999999999.99, {}},
        {"M", -0.01, {}},
        {"M", 12345678901234.56, {}},
        {"DT", QDateTime(QDate(1900, 1, 1), QTime(0, 0, 0)), {}},
        {"DT", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), {}},
        {"DT", QDateTime(QDate(2026, 3, 8), QTime(2, 30, 0, 999)), QDateTime(QDate(2026, 3, 8), QTime(2, 30, 0))},
        {"DT", QDateTime(), {}, true},
        {"DT", QDate(2026, 2, 28), QDateTime(QDate(2026, 2, 28), QTime(0, 0))},
        {"B", QByteArray("\0\1\2\xff'\\", 6), {}},
        {"B", QByteArray(), {}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        SCOPED_TRACE(std::string(c.column) + " #" + std::to_string(n));
        db::exec(conn(), QString("INSERT INTO V_T (N, %1) VALUES (:n, :v)").arg(c.column), {{"n", n}, {"v", c.in}});
        const QVariant want = c.out.isValid() ? c.out : c.in;
        Query q(conn(), QString("SELECT %1 FROM V_T WHERE N=:n").arg(c.column));
        q.bind("n", n).exec();
        ASSERT_TRUE(q.next());
        const QVariant got = q.value(0);
        const bool wantNull = c.null;
        EXPECT_EQ(got.isNull(), wantNull) << got.toString().toStdString();
        EXPECT_EQ(db::scalar(conn(), QString("SELECT count(*) FROM V_T WHERE N=:n AND %1 IS NULL").arg(c.column), {{"n", n}}).toInt(),
                  wantNull ? 1 : 0);
        if (wantNull)
            continue;
        if (!strcmp(c.column, "DT"))
            EXPECT_EQ(db::toDateTime(got), want.toDateTime());
        else if (!strcmp(c.column, "D") || !strcmp(c.column, "M"))
            EXPECT_EQ(got.toDouble(), want.toDouble());
        else if (!strcmp(c.column, "I") || !strcmp(c.column, "L"))
            EXPECT_EQ(got.toLongLong(), want.toLongLong());
        else if (!strcmp(c.column, "B"))
            EXPECT_EQ(got.toByteArray(), want.toByteArray());
        else
            EXPECT_EQ(got.toString(), want.toString());
        // The value found again by itself as a parameter.
        EXPECT_EQ(db::scalar(conn(), QString("SELECT N FROM V_T WHERE %1=:v AND N=:n").arg(c.column), {{"v", got}, {"n", n}}).toInt(), n);
    }
}

// A bound text is the statement's own from the bind on: the caller's copy may go (and its memory
// be used again) before the run, and one parameter bound again and again with longer and shorter
// texts, in any script, runs each time with the last one.
TEST_P(DbTest, ABoundTextOutlivesTheCallersCopy)
{
    struct Case {
        QString id, mc;
    };
    const Case cases[] = {
        {"a1", "x"},
        {QString(40, u'b'), ""},
        {"c3", QString(300, u'药')},  // 900 bytes of UTF-8
        {"d4", QString::fromUtf8("短 🙂")},
        {"e5", QString(3000, u'z')},  // beyond what a cached statement keeps
        {"f6", "y"},
    };
    conn().execute("CREATE TABLE T_T (ID VARCHAR(40) NOT NULL PRIMARY KEY, MC VARCHAR(4000), N INTEGER)");
    {
        Query q(conn(), "INSERT INTO T_T (ID, MC, N) VALUES (:id, :mc, :n)");
        for (const Case& c : cases) {
            {
                QString id = c.id, mc = c.mc;
                id.detach();
                mc.detach();
                q.bind("id", id).bind("mc", mc).bind("n", 1);
            }
            // The freed texts' memory taken and overwritten.
            const QString junk1(c.id.size(), u'#'), junk2(c.mc.size(), u'#');
            q.exec();
            EXPECT_EQ(q.rowsAffected(), 1);
        }
    }
    Query read(conn(), "SELECT ID, MC FROM T_T ORDER BY ID");
    read.exec();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.left(8).toStdString());
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.value(0).toString(), c.id);
        EXPECT_EQ(read.value(1).toString(), c.mc);
        EXPECT_FALSE(read.value(1).isNull());
    }
    EXPECT_FALSE(read.next());
}

// A text holding a NUL is refused however its name is written, even a name the statement lacks,
// and leaves the statement as it was: the value bound before is the one that runs, and a row
// being read stays readable. Names written as literals find their parameter with or without the
// colon, a long one included.
TEST_P(DbTest, ARefusedTextLeavesTheStatementAsItWas)
{
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString longName = QString(70, u'n');
    conn().execute("CREATE TABLE T_T (ID VARCHAR(40) NOT NULL PRIMARY KEY, MC VARCHAR(40), N INTEGER)");
    {
        Query q(conn(), "INSERT INTO T_T (ID, MC, N) VALUES (:id, :mc, :" + longName + ")");
        q.bind(":id", "k1").bind(QStringLiteral("mc"), QStringLiteral("before")).bind(longName.toLatin1().constData(), 7);
        EXPECT_THROW(q.bind(":mc", nul), db::DbError);
        EXPECT_THROW(q.bind(QStringLiteral(":mc"), nul), db::DbError);
        EXPECT_THROW(q.bind("absent", nul), db::DbError);
        EXPECT_THROW(q.bind(QStringLiteral("absent"), nul), db::DbError);
        q.exec();
        EXPECT_EQ(q.rowsAffected(), 1);
    }
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM T_T WHERE ID='k1'").toString(), "before");
    EXPECT_EQ(db::scalar(conn(), "SELECT N FROM T_T WHERE ID='k1'").toInt(), 7);
    db::exec(conn(), "INSERT INTO T_T (ID, MC, N) VALUES ('k2', 'second', 2)");
    Query read(conn(), "SELECT ID FROM T_T WHERE N <= :n ORDER BY ID");
    read.bind("n", 9).exec();
    ASSERT_TRUE(read.next());
    EXPECT_THROW(read.bind(":n", nul), db::DbError);
    EXPECT_EQ(read.value(0).toString(), "k1") << "the row read before the refusal";
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.value(0).toString(), "k2");
    EXPECT_FALSE(read.next());
}

// A query bound anew before all its rows were read runs with the new value, on both kinds.
TEST_P(DbTest, AQueryBoundAgainBeforeItsLastRowRunsWithTheNewValue)
{
    for (int i = 0; i < 3; ++i)
        insert(conn(), QString("r%1").arg(i), i);
    Query q(conn(), "SELECT ID FROM KC_T WHERE KCSL >= :q ORDER BY ID");
    q.bind("q", 0).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "r0");
    q.bind("q", 2).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "r2");
    EXPECT_FALSE(q.next());
}

// A colon is a parameter only outside quotes, comments and dollar-quoted bodies, and never as a
// PostgreSQL cast; one name used twice is one parameter.
TEST_P(DbTest, OnlyRealPlaceholdersAreParameters)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    Query q(conn(), QString("SELECT ':a' AS q, \":b\" AS d, :x AS x, :x || :y AS xy %1 -- :c\n /* :d */ FROM (SELECT 1 AS \":b\") s")
                        .arg(pg ? ", CAST(:z AS integer)::text AS z, $t$:e$t$ AS body" : ", CAST(:z AS text) AS z, ':e' AS body"));
    q.bind("x", "1").bind("y", "2").bind("z", 7).bind("a", "no").bind("c", "no").bind("d", "no").bind("e", "no").exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("q").toString(), ":a");
    EXPECT_EQ(q.value("d").toInt(), 1);
    EXPECT_EQ(q.value("x").toString(), "1");
    EXPECT_EQ(q.value("xy").toString(), "12");
    EXPECT_EQ(q.value("z").toString(), "7");
    EXPECT_EQ(q.value("body").toString(), ":e");
    // A name bound that the statement lacks changes nothing; one left unbound is null.
    EXPECT_TRUE(db::scalar(conn(), "SELECT :p", {{"other", 1}}).isNull());
}

// A write that returns its rows (the numbering's RETURNING) holds no write lock once it has run,
// however long its query lives: another workstation writes at once.
TEST_P(DbTest, AWriteThatReturnsRowsLocksNothingOnceRun)
{
    insert(conn(), "a", 1);
    // The other workstation does not wait for a lock: a held one fails its write at once.
    db::ConnectParams p = conn().params();
    p.busyTimeoutMs = 0;
    db::Connection other;
    other.open(p);
    Query q(conn(), "UPDATE KC_T SET KCSL=KCSL+1 WHERE ID=:id RETURNING KCSL");
    q.bind("id", "a").exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 2);
    // The query still lives, before and after its last row.
    EXPECT_NO_THROW(insert(other, "b1"));
    EXPECT_FALSE(q.next());
    EXPECT_NO_THROW(insert(other, "b2"));
    EXPECT_EQ(db::scalar(other, "SELECT KCSL FROM KC_T WHERE ID='a'").toDouble(), 2);
}

// ---- long reads ----
// A read longer than what the driver reads ahead when it runs: on PostgreSQL its rows arrive while
// they are read, and the connection serves nothing else until they have.

// KC_T holds r00000 … with KCSL its number.
static void fillNumbered(db::Connection& c, int rows)
{
    Transaction t(c);
    Query ins(c, "INSERT INTO KC_T (ID, MC, KCSL) VALUES (:id, :mc, :q)");
    for (int i = 0; i < rows; ++i)
        ins.bind("id", QString("r%1").arg(i, 5, 10, QChar('0'))).bind("mc", QString("name %1").arg(i)).bind("q", i).exec();
    t.commit();
}

constexpr int kLongRead = 3000;

// Row 2000 cannot be computed (an integer overflow on both kinds): the rows before it are read,
// then the error comes, never the end of a shorter result. Inside a transaction the failure spoils
// it; on PostgreSQL, whose server ran the failing rows, even when the reader left before them.
TEST_P(DbTest, AReadThatFailsPartWayIsAnErrorNeverAShortResult)
{
    fillNumbered(conn(), kLongRead);
    const QString failing = "SELECT ID, CASE WHEN KCSL = 2000 THEN abs(CAST(KCSL AS bigint) * 0 - 9223372036854775807 - 1) "
                            "ELSE KCSL END AS Q FROM KC_T";
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        std::optional<Transaction> t;
        if (inTransaction) {
            t.emplace(conn());
            insert(conn(), "written before");
        }
        int rows = 0;
        bool failed = false;
        try {
            Query q(conn(), failing);
            q.exec();
            while (q.next())
                ++rows;
        } catch (const db::DbError&) {
            failed = true;
        }
        EXPECT_TRUE(failed) << rows << " rows and no error";
        EXPECT_LT(rows, kLongRead);
        if (t) {
            EXPECT_THROW(t->commit(), db::DbError);
        }
        EXPECT_EQ(count(), kLongRead) << "nothing of the spoilt transaction is kept";
    }
    if (GetParam() == db::Kind::PostgreSQL) {
        Transaction t(conn());
        insert(conn(), "written before");
        try {
            Query q(conn(), failing);
            q.exec();
            EXPECT_TRUE(q.next());
        } catch (const db::DbError&) {
            // Told at once: as good.
        }
        EXPECT_THROW(t.commit(), db::DbError);
        EXPECT_EQ(count(), kLongRead);
    }
    // The connection and the statement go on.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM KC_T WHERE KCSL < 10").toInt(), 10);
}

// An empty result, short or after a long one on the same statement, has its columns and no row;
// a write's count of rows is right whether it returns few rows or many.
TEST_P(DbTest, AnEmptyReadHasItsColumnsAndNoRow)
{
    fillNumbered(conn(), kLongRead);
    const QString sql = "SELECT ID, MC FROM KC_T WHERE KCSL >= :q";
    Query q(conn(), sql);
    for (const int from : {kLongRead, 0, kLongRead + 5}) {
        SCOPED_TRACE(from);
        q.bind("q", from).exec();
        EXPECT_EQ(q.columnCount(), 2);
        EXPECT_EQ(q.columnName(1).toUpper(), "MC");
        if (from == 0) {
            ASSERT_TRUE(q.next());  // left unfinished: the next run drops the rest
            continue;
        }
        EXPECT_FALSE(q.next());
        EXPECT_FALSE(q.next());
        EXPECT_FALSE(q.value(0).isValid());
    }
    Query w(conn(), "UPDATE KC_T SET MC = MC WHERE KCSL >= :q RETURNING ID");
    for (const int from : {kLongRead, kLongRead - 3, 0}) {
        w.bind("q", from).exec();
        EXPECT_EQ(w.rowsAffected(), kLongRead - from);
        int rows = 0;
        while (w.next())
            ++rows;
        EXPECT_EQ(rows, kLongRead - from);
    }
}

// Statements run while a long read is unfinished, on its connection: a write, a transaction, a
// short read and a second long read interleaved with the first. Each reader still gets every
// row once, in order, and the row being read stays as it was (its text's bytes too).
TEST_P(DbTest, StatementsRunWhileALongReadIsUnfinished)
{
    fillNumbered(conn(), kLongRead);
    conn().execute("CREATE TABLE NEST_T (ID VARCHAR(40) NOT NULL PRIMARY KEY, N INTEGER)");
    const QString sql = "SELECT ID, KCSL FROM KC_T ORDER BY ID";
    Query outer(conn(), sql);
    outer.exec();
    std::optional<Query> second;
    int rows = 0, secondRows = 0;
    const auto readSecond = [&](int n) {
        for (int i = 0; i < n && second->next(); ++i, ++secondRows)
            ASSERT_EQ(second->value(1).toInt(), kLongRead - 1 - secondRows);
    };
    while (outer.next()) {
        ASSERT_EQ(outer.value(1).toInt(), rows);
        if (rows == 100 || rows == 1500) {
            const char* data = nullptr;
            qsizetype size = 0;
            ASSERT_TRUE(outer.text(0, data, size));
            const QByteArray before(data, size);
            db::exec(conn(), "INSERT INTO NEST_T (ID, N) VALUES (:id, :n)", {{"id", outer.value(0)}, {"n", rows}});
            {
                Transaction t(conn());
                db::exec(conn(), "UPDATE NEST_T SET N = N + 1 WHERE ID = :id", {{"id", outer.value(0)}});
                t.commit();
            }
            EXPECT_EQ(db::scalar(conn(), "SELECT N FROM NEST_T WHERE ID = :id", {{"id", outer.value(0)}}).toInt(), rows + 1);
            EXPECT_EQ(QByteArray(data, size), before) << "the row being read changed under its reader";
            if (!second) {
                second.emplace(conn(), "SELECT ID, KCSL FROM KC_T ORDER BY ID DESC");
                second->exec();
            }
        }
        if (second && rows % 2 == 0)
            readSecond(1);
        ++rows;
    }
    EXPECT_EQ(rows, kLongRead);
    readSecond(kLongRead);
    EXPECT_EQ(secondRows, kLongRead);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM NEST_T").toInt(), 2);
}

// Reads of every length about what the driver reads ahead when a read runs (256 rows, the first 32
// kept as libpq gave them, the others packed), each with a
// statement run on the connection at one row of it (before the first, within, at the edge, at the
// last): every row comes once, in order, the row being read keeps its bytes, and the statement's
// next run starts afresh.
// A column's texts come back as each row has them, whether they repeat the row before or differ
// from it in one byte: empty next to null, long and short, beyond ASCII, over two runs of one
// statement and beside a second column that repeats on its own.
TEST_P(DbTest, TextsRepeatedRowAfterRowComeBackAsEachRowHasThem)
{
    conn().execute("CREATE TABLE R_T (N INTEGER NOT NULL PRIMARY KEY, A VARCHAR(100), B VARCHAR(100))");
    const QString longText = QString(40, u'x');
    const QVariant texts[] = {
        QString("01"),  QString("01"),  QString("02"), QString("02"),  QString(""),    QVariant(QString()),
        QString(""),    QVariant(QString()), QString("a"),  longText,         longText,      longText + "y",
        QString::fromUtf8("中文"), QString::fromUtf8("中文"), QString::fromUtf8("中云"), QString("01"),
    };
    int n = 0;
    for (const QVariant& t : texts) {
        ++n;
        db::exec(conn(), "INSERT INTO R_T (N, A, B) VALUES (:n, :a, :b)", {{"n", n}, {"a", t}, {"b", n % 3 ? "K1" : "K2"}});
    }
    Query q(conn(), "SELECT A, B, N FROM R_T WHERE N > :from ORDER BY N");
    for (const int from : {0, 5}) {
        q.bind("from", from).exec();
        int row = from;
        while (q.next()) {
            ++row;
            SCOPED_TRACE(row);
            const QString want = texts[row - 1].toString();
            const QVariant got = q.value(0);
            EXPECT_EQ(got.isNull(), want.isNull());  // a null text went in as SQL NULL
            EXPECT_EQ(got.toString(), want);
            EXPECT_EQ(got.toString().isNull(), want.isNull());
            EXPECT_EQ(q.value(1).toString(), row % 3 ? "K1" : "K2");
            EXPECT_EQ(q.value("N").toInt(), row);
        }
        EXPECT_EQ(row, n);
    }
}

TEST_P(DbTest, ReadsAboutTheReadAheadKeepEveryRowInOrder)
{
    constexpr int kMost = 520;
    fillNumbered(conn(), kMost);
    struct Case {
        int rows;
        std::vector<int> stops;  // rows at which another statement runs (-1: before the first)
    };
    const Case cases[] = {
        {0, {-1}}, {1, {-1, 0}}, {32, {0, 31}}, {33, {31, 32}}, {34, {-1, 32, 33}},
        {255, {0, 254}}, {256, {-1, 0, 255}}, {257, {0, 31, 32, 255, 256}},
        {258, {255, 256, 257}}, {kMost, {-1, 0, 128, 256, 257, 400, kMost - 1}},
    };
    Query q(conn(), "SELECT ID, KCSL FROM KC_T WHERE KCSL < :n ORDER BY ID");
    for (const Case& c : cases) {
        for (const int stop : c.stops) {
            SCOPED_TRACE(QString("%1 rows, a statement at row %2").arg(c.rows).arg(stop).toStdString());
            q.bind("n", c.rows).exec();
            if (stop == -1) {
                EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM KC_T").toInt(), kMost);
            }
            int row = 0;
            for (; q.next(); ++row) {
                ASSERT_EQ(q.value(1).toInt(), row);
                if (row == stop) {
                    const char* data = nullptr;
                    qsizetype size = 0;
                    ASSERT_TRUE(q.text(0, data, size));
                    const QByteArray before(data, size);
                    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM KC_T WHERE ID = :id", {{"id", q.value(0)}}).toString(),
                              QString("name %1").arg(row));
                    EXPECT_EQ(QByteArray(data, size), before);
                    EXPECT_EQ(q.value(0).toString(), QString("r%1").arg(row, 5, 10, QChar('0')));
                }
            }
            EXPECT_EQ(row, c.rows);
            EXPECT_FALSE(q.next());
        }
    }
    // Left part-way, the next run starts from its own first row.
    q.bind("n", kMost).exec();
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(q.next());
    q.bind("n", 3).exec();
    int rows = 0;
    while (q.next())
        ASSERT_EQ(q.value(1).toInt(), rows++);
    EXPECT_EQ(rows, 3);
}

// Rows of many columns and rows of large values, past the bounds of what is read ahead: every
// value comes back exactly, null and empty kept apart, whether read as they arrive or taken in
// by a statement run halfway.
TEST_P(DbTest, WideRowsComeBackWhole)
{
    constexpr int kColumns = 300, kRows = 40;
    QStringList columns, names, params;
    for (int c = 0; c < kColumns; ++c) {
        columns << QString("T%1 TEXT").arg(c);
        names << QString("T%1").arg(c);
        params << QString(":t%1").arg(c);
    }
    conn().execute("CREATE TABLE WIDE_T (N INTEGER NOT NULL PRIMARY KEY, " + columns.join(", ") + ")");
    const auto cell = [](int row, int c) -> QVariant {
        if (c == row % kColumns)
            return QString(200 * 1024 + row, QChar(u'a' + row % 26));  // one large value a row
        if (c % 7 == 3)
            return QVariant(QMetaType::fromType<QString>());  // null
        if (c % 7 == 5)
            return QString("");
        return QString(QStringLiteral("行%1列%2")).arg(row).arg(c);
    };
    {
        Transaction t(conn());
        Query ins(conn(), "INSERT INTO WIDE_T (N, " + names.join(", ") + ") VALUES (:n, " + params.join(", ") + ")");
        for (int r = 0; r < kRows; ++r) {
            ins.bind("n", r);
            for (int c = 0; c < kColumns; ++c)
                ins.bind(QString("t%1").arg(c), cell(r, c));
            ins.exec();
        }
        t.commit();
    }
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "taken in halfway" : "as it arrives");
        Query q(conn(), "SELECT * FROM WIDE_T ORDER BY N");
        q.exec();
        ASSERT_EQ(q.columnCount(), kColumns + 1);
        int r = 0;
        for (; q.next(); ++r) {
            if (interrupted && r == 3) {
                EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM WIDE_T").toInt(), kRows);
            }
            ASSERT_EQ(q.value(0).toInt(), r);
            for (int c = 0; c < kColumns; ++c) {
                const QVariant want = cell(r, c), got = q.value(c + 1);
                ASSERT_EQ(got.isNull(), want.isNull()) << "row " << r << " column " << c;
                ASSERT_EQ(got.toString(), want.toString()) << "row " << r << " column " << c;
            }
        }
        EXPECT_EQ(r, kRows);
    }
}

// PostgreSQL: a session that ends while a long read's rows are still arriving makes the read an
// error: closed by the program or lost with the server's end of it.
TEST_P(DbTest, AReadCutOffByItsSessionEndingIsAnError)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "SQLite has no session that ends under a read";
    fillNumbered(conn(), kLongRead);
    {
        std::unique_ptr<db::Connection> c = database().connect();
        Query q(*c, "SELECT ID FROM KC_T ORDER BY ID");
        q.exec();
        ASSERT_TRUE(q.next());
        c->close();
        int rows = 1;
        try {
            while (q.next())
                ++rows;
            FAIL() << rows << " rows and no error";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.connectionLost());
        }
        EXPECT_LT(rows, kLongRead);
    }
    {
        // Far more than the sockets between the two ends hold: the server is still sending when
        // it ends the session.
        std::unique_ptr<db::Connection> c = database().connect();
        auto admin = database().connect();
        const QVariant pid = db::scalar(*c, "SELECT pg_backend_pid()");
        Query q(*c, "SELECT i, repeat('x', 200) FROM generate_series(1, 300000) AS s(i)");
        q.exec();
        ASSERT_TRUE(q.next());
        db::scalar(*admin, "SELECT pg_terminate_backend(:pid)", {{"pid", pid}});
        int rows = 1;
        try {
            while (q.next())
                ++rows;
            FAIL() << rows << " rows and no error";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
        }
        EXPECT_LT(rows, 300000);
        // Outside a transaction the next statement opens the session again.
        EXPECT_EQ(db::scalar(*c, "SELECT 1").toInt(), 1);
    }
}

// PostgreSQL answers the COMMIT of a transaction a statement failed in with a rollback: the
// session layer calls that an error, whoever forgot the failure.
TEST_P(DbTest, ACommitTheServerAnswersWithARollbackIsAnError)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "SQLite commits what it has";
    const std::unique_ptr<db::driver::Session> s = db::driver::OpenPostgreSQL(conn().params());
    s->execute("BEGIN");
    s->execute("INSERT INTO KC_T (ID) VALUES ('kept?')");
    EXPECT_THROW(s->execute("SELECT 1/0"), db::DbError);
    EXPECT_THROW(s->execute("COMMIT"), db::DbError);
    s->execute("SELECT 1");
    EXPECT_EQ(count(), 0);
}

// A statement sent and waited for is a statement run: its rows and count after wait(), its error
// raised by wait() (the transaction spoilt), and one run on the connection in between first takes
// its result, so the two land in the order given; outside a transaction it simply runs.
TEST_P(DbTest, ASentStatementEndsAsARunOne)
{
    {
        db::Transaction t(conn());
        Query add(conn(), "INSERT INTO KC_T (ID, MC) VALUES (:id, 'sent') RETURNING ID");
        add.bind("id", "s1").send();
        add.wait();
        ASSERT_TRUE(add.next());
        EXPECT_EQ(add.value(0).toString(), "s1");
        EXPECT_FALSE(add.next());

        Query more(conn(), "INSERT INTO KC_T (ID, MC) SELECT ID || 'b', MC FROM KC_T WHERE ID=:id");
        more.bind("id", "s1").send();
        // Run meanwhile: it sees the sent row.
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM KC_T").toInt(), 2);
        more.wait();
        EXPECT_EQ(more.rowsAffected(), 1);
        t.commit();
    }
    EXPECT_EQ(count(), 2);

    const auto expectSpoilt = [&](bool between) {
        SCOPED_TRACE(between ? "a statement in between" : "waited at once");
        db::Transaction t(conn());
        insert(conn(), "s2");
        Query taken(conn(), "INSERT INTO KC_T (ID) VALUES (:id)");
        taken.bind("id", "s1").send();
        if (between) {
            EXPECT_THROW(db::scalar(conn(), "SELECT COUNT(*) FROM KC_T"), db::DbError);
        }
        EXPECT_THROW(taken.wait(), db::DbError);
        EXPECT_THROW(t.commit(), db::DbError);
    };
    if (GetParam() == db::Kind::PostgreSQL) {
        expectSpoilt(false);
        expectSpoilt(true);
    } else {
        // SQLite runs it at send(): the failure comes there.
        db::Transaction t(conn());
        Query taken(conn(), "INSERT INTO KC_T (ID) VALUES (:id)");
        EXPECT_THROW(taken.bind("id", "s1").send(), db::DbError);
    }
    EXPECT_EQ(count(), 2);

    Query alone(conn(), "INSERT INTO KC_T (ID) VALUES (:id)");
    alone.bind("id", "s3").send();
    alone.wait();
    EXPECT_EQ(alone.rowsAffected(), 1);
    EXPECT_EQ(count(), 3);
}

// COPY's text format: every awkward value lands exactly as the same value bound to an INSERT
// would, whichever cell it stands in; SQLite has no COPY and says so.
TEST_P(DbTest, CopiedRowsLandAsBoundValuesWould)
{
    const bool pg = GetParam() == db::Kind::PostgreSQL;
    if (!pg) {
        EXPECT_THROW(conn().copyIn("COPY KC_T (ID) FROM STDIN", "a\n"), db::DbError);
        return;
    }
    conn().execute("CREATE TABLE CP_T (ID INT NOT NULL PRIMARY KEY, MC VARCHAR(200), SM TEXT, JE NUMERIC(30,4), "
                   "N BIGINT, F DOUBLE PRECISION, RQ DATE, SJ TIMESTAMP(0), B BOOLEAN, BT BYTEA)");
    conn().execute("CREATE TABLE CP_REF (LIKE CP_T)");
    const QDateTime noon(QDate(2024, 2, 29), QTime(12, 30, 45));
    const QList<QVariantList> rows = {
        {1, "a\tb", "line one\nline two\r\n", 1.5, 0LL, 0.1, QDate(2024, 2, 29), noon, true, QByteArray("\x00\x01\\", 3)},
        {2, "back\\slash\\", "\\N", QString("12345678901234567890.1234"), 9223372036854775807LL, -1e300, QDate(1900, 1, 1),
         QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 700)), false, QByteArray()},
        {3, "", QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {4, QStringLiteral("中文药品\t（盒）"), QStringLiteral("𠀀 emoji 💊 \\."), -0.0001, -9223372036854775807LL, 1.0 / 3,
         QString("2024-01-02"), QString("2024-01-02 03:04:05"), 1, QByteArray("\xe4\xb8\xad", 3)},
        {5, "\\.", ".", QString("0"), QString("42"), QString("2.5"), QVariant(QMetaType::fromType<QDate>()),
         QVariant(QMetaType::fromType<QDateTime>()), QString("t"), QByteArray("x")},
    };
    const QStringList columns = {"ID", "MC", "SM", "JE", "N", "F", "RQ", "SJ", "B", "BT"};
    QByteArray data;
    for (const QVariantList& row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (c)
                data += '\t';
            db::driver::AppendCopyField(data, row[c]);
        }
        data += '\n';
        QStringList marks;
        QList<QPair<QString, QVariant>> params;
        for (int c = 0; c < row.size(); ++c) {
            marks << ":" + columns[c];
            params.append({columns[c], row[c]});
        }
        db::exec(conn(), "INSERT INTO CP_REF (" + columns.join(',') + ") VALUES (" + marks.join(',') + ")", params);
    }
    conn().copyIn("COPY CP_T (" + columns.join(',') + ") FROM STDIN", data);
    const auto all = [this](const QString& table) {
        QStringList out;
        Query q(conn(), "SELECT ID, MC, SM, JE::text, N::text, F::text, RQ::text, SJ::text, B::text, encode(BT, 'hex') FROM " + table +
                            " ORDER BY ID");
        q.exec();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 10; ++i)
                cells << (q.value(i).isNull() ? "<null>" : "[" + q.value(i).toString() + "]");
            out << cells.join(' ');
        }
        return out;
    };
    const QStringList copied = all("CP_T");
    EXPECT_EQ(copied, all("CP_REF"));
    ASSERT_EQ(copied.size(), rows.size());
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM CP_T WHERE ID=1").toString(), "a\tb");
    EXPECT_EQ(db::scalar(conn(), "SELECT SM FROM CP_T WHERE ID=1").toString(), "line one\nline two\r\n");
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM CP_T WHERE ID=2").toString(), "back\\slash\\");
    EXPECT_EQ(db::scalar(conn(), "SELECT SM FROM CP_T WHERE ID=2").toString(), "\\N") << "the text, not a null";
    EXPECT_EQ(db::scalar(conn(), "SELECT JE::text FROM CP_T WHERE ID=2").toString(), "12345678901234567890.1234");
    EXPECT_EQ(db::scalar(conn(), "SELECT N FROM CP_T WHERE ID=2").toLongLong(), 9223372036854775807LL);
    EXPECT_EQ(db::scalar(conn(), "SELECT SJ::text FROM CP_T WHERE ID=2").toString(), "2099-12-31 23:59:59");
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM CP_T WHERE ID=3 AND MC=''").toInt(), 1) << "empty stays empty";
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM CP_T WHERE ID=3 AND SM IS NULL AND JE IS NULL AND BT IS NULL").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM CP_T WHERE ID=4").toString(), QStringLiteral("中文药品\t（盒）"));
    EXPECT_EQ(db::scalar(conn(), "SELECT encode(BT, 'hex') FROM CP_T WHERE ID=1").toString(), "00015c");
    EXPECT_THROW(
        {
            QByteArray cut;
            db::driver::AppendCopyField(cut, QString("a") + QChar(0) + "b");
        },
        db::DbError);
}

// A failing COPY (a key taken) spoils its transaction and keeps none of its rows, and the session
// serves the next statement; rows beyond one send of the driver arrive whole.
TEST_P(DbTest, AFailedCopyKeepsNothingAndALongOneArrivesWhole)
{
    if (GetParam() != db::Kind::PostgreSQL)
        GTEST_SKIP() << "COPY is PostgreSQL's";
    insert(conn(), "taken");
    {
        Transaction t(conn());
        insert(conn(), "before");
        EXPECT_THROW(conn().copyIn("COPY KC_T (ID, MC) FROM STDIN", "new\tx\ntaken\ty\n"), db::DbError);
        EXPECT_THROW(t.commit(), db::DbError);
    }
    EXPECT_EQ(count(), 1);
    EXPECT_THROW(conn().copyIn("COPY KC_T (NOPE) FROM STDIN", "a\n"), db::DbError);
    EXPECT_EQ(count(), 1);
    QByteArray data;
    const QString name = QStringLiteral("名称\t\\ ").repeated(20);
    for (int i = 0; i < 12000; ++i) {
        db::driver::AppendCopyField(data, QStringLiteral("K%1").arg(i, 6, 10, QChar('0')));
        data += '\t';
        db::driver::AppendCopyField(data, name);
        data += '\t';
        db::driver::AppendCopyField(data, i * 0.5);
        data += '\n';
    }
    ASSERT_GT(data.size(), 2 << 20);
    {
        Transaction t(conn());
        conn().copyIn("COPY KC_T (ID, MC, KCSL) FROM STDIN", data);
        t.commit();
    }
    EXPECT_EQ(count(), 12001);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM KC_T WHERE MC=:mc", {{"mc", name}}).toInt(), 12000);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT SUM(KCSL) FROM KC_T").toDouble(), 0.5 * 11999 * 12000 / 2);
}

INSTANTIATE_BOTH_KINDS(DbTest);

// A committed posting must survive a power loss: every connection to a file set syncs the WAL on
// commit.
TEST(SQLiteSet, EveryConnectionCommitsDurably)
{
    testkit::TestDatabase database(db::Kind::SQLite);
    auto other = database.connect();
    for (db::Connection* c : {&database.conn(), other.get()}) {
        EXPECT_EQ(db::scalar(*c, "PRAGMA journal_mode").toString(), "wal");
        EXPECT_EQ(db::scalar(*c, "PRAGMA synchronous").toInt(), 2) << "FULL";
    }
}

// A transaction's BEGIN, COMMIT and ROLLBACK are kept prepared by a SQLite session: one that
// failed (a COMMIT with nothing open, a BEGIN IMMEDIATE while another writer holds the file) can run
// again at once, and each still does what it says.
TEST(SQLiteSession, ATransactionStatementThatFailedRunsAgain)
{
    testkit::TestDatabase database(db::Kind::SQLite);
    database.conn().execute("CREATE TABLE KC_T (ID VARCHAR(40) NOT NULL PRIMARY KEY)");
    db::ConnectParams p = database.params();
    p.busyTimeoutMs = 0;
    const std::unique_ptr<db::driver::Session> a = db::driver::OpenSQLite(p);
    const std::unique_ptr<db::driver::Session> b = db::driver::OpenSQLite(p);
    EXPECT_THROW(a->execute("COMMIT"), db::DbError);
    EXPECT_THROW(a->execute("ROLLBACK"), db::DbError);
    a->execute("BEGIN IMMEDIATE");
    EXPECT_THROW(b->execute("BEGIN IMMEDIATE"), db::DbError);
    a->execute("INSERT INTO KC_T (ID) VALUES ('kept')");
    a->execute("COMMIT");
    EXPECT_THROW(a->execute("COMMIT"), db::DbError);
    b->execute("BEGIN IMMEDIATE");
    b->execute("INSERT INTO KC_T (ID) VALUES ('dropped')");
    EXPECT_THROW(a->execute("BEGIN IMMEDIATE"), db::DbError);
    b->execute("ROLLBACK");
    b->execute("BEGIN");
    b->execute("INSERT INTO KC_T (ID) VALUES ('also kept')");
    b->execute("COMMIT");
    a->close();
    EXPECT_FALSE(a->isOpen());
    EXPECT_EQ(db::scalar(database.conn(), "SELECT group_concat(ID, ',') FROM (SELECT ID FROM KC_T ORDER BY ID)").toString(),
              "also kept,kept");
}

// PostgreSQL only: a server that drops the idle session. Its farewell is read before the next
// command, which runs on a session opened again; a failed reopen is reported.
TEST(Reconnect, LostConnectionIsReopenedAndAFailedReopenIsReported)
{
    REQUIRE_POSTGRES();
    testkit::TestDatabase database(db::Kind::PostgreSQL);
    QTemporaryDir dir;
    TFormDM dm(dir.path());
    testkit::ScriptedPrompter prompter;
    dm.MainConnection.open(database.params());
    auto admin = database.connect();

    auto killMain = [&] {
        const QVariant pid = db::scalar(dm.MainConnection, "SELECT pg_backend_pid()");
        db::scalar(*admin, "SELECT pg_terminate_backend(:pid)", {{"pid", pid}});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    for (int round = 0; round < 2; ++round) {
        const QVariant before = db::scalar(dm.MainConnection, "SELECT pg_backend_pid()");
        killMain();
        EXPECT_EQ(db::scalar(dm.MainConnection, "SELECT 1").toInt(), 1) << "round " << round;
        EXPECT_NE(db::scalar(dm.MainConnection, "SELECT pg_backend_pid()"), before) << "round " << round;
    }
    EXPECT_EQ(prompter.count(), 0);

    db::Connection server;
    server.open(testkit::postgresParams("postgres"));
    server.execute("ALTER DATABASE " + database.params().database + " ALLOW_CONNECTIONS false");
    killMain();
    EXPECT_THROW(db::scalar(dm.MainConnection, "SELECT 1"), db::DbError);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("重连数据库发生错误：\n"))) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().flags, unsigned(mb::IconError));
    server.execute("ALTER DATABASE " + database.params().database + " ALLOW_CONNECTIONS true");

    // Lost inside a posting: nothing is reopened or asked while the guard lives, only after it.
    dm.MainConnection.reopen();
    server.execute("ALTER DATABASE " + database.params().database + " ALLOW_CONNECTIONS false");
    {
        Transaction t(dm.MainConnection);
        killMain();
        EXPECT_THROW(db::scalar(dm.MainConnection, "SELECT 1"), db::DbError);
        EXPECT_EQ(prompter.count(), 1);
    }
    EXPECT_EQ(prompter.count(), 2);
    server.execute("ALTER DATABASE " + database.params().database + " ALLOW_CONNECTIONS true");
}

// PostgreSQL only: a server that stays away (nothing listens at its port) and comes back. The
// failed reopen is told once; while the server is away each statement fails at once as a lost
// connection, with no further box; once it is back the next statement opens the connection again,
// without a restart. Never under a live guard: a transaction that began before stays refused.
TEST(Reconnect, AServerAwayIsToldOnceAndTheNextStatementAfterItsReturnWorks)
{
    REQUIRE_POSTGRES();
    testkit::TestDatabase database(db::Kind::PostgreSQL);
    testkit::TcpRelay relay(database.params().host, database.params().port);
    relay.start();
    db::ConnectParams params = database.params();
    params.host = QStringLiteral("127.0.0.1");
    params.port = relay.port();
    params.connectTimeoutSeconds = 2;
    QTemporaryDir dir;
    TFormDM dm(dir.path());
    testkit::ScriptedPrompter prompter;
    db::Connection& c = dm.MainConnection;
    c.open(params);
    const int open = db::OpenTransactions();

    relay.stop();
    EXPECT_THROW(db::scalar(c, "SELECT 1"), db::DbError);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("重连数据库发生错误：\n"))) << prompter.last().text.toStdString();
    for (int i = 0; i < 3; ++i) {
        try {
            db::scalar(c, "SELECT 1");
            FAIL() << "a statement ran while the server was away";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.what();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库连接失败"))) << e.what();
        }
        EXPECT_THROW(Transaction t(c), db::DbError);
        EXPECT_EQ(db::OpenTransactions(), open);
    }
    EXPECT_EQ(prompter.count(), 1) << prompter.texts().join(" | ").toStdString();

    relay.start();
    EXPECT_EQ(db::scalar(c, "SELECT 2").toInt(), 2);
    {
        Transaction t(c);
        EXPECT_EQ(db::scalar(c, "SELECT 3").toInt(), 3);
        t.commit();
    }

    // Lost inside a posting, the server back before its guard ends: nothing of the posting runs on
    // a new session; the next posting does.
    c.execute("CREATE TABLE KC_R (ID VARCHAR(10))");
    {
        Transaction t(c);
        db::exec(c, "INSERT INTO KC_R (ID) VALUES ('a')");
        relay.stop();
        EXPECT_THROW(db::exec(c, "INSERT INTO KC_R (ID) VALUES ('b')"), db::DbError);
        relay.start();
        EXPECT_THROW(db::exec(c, "INSERT INTO KC_R (ID) VALUES ('c')"), db::DbError);
        EXPECT_THROW(t.commit(), db::DbError);
    }
    {
        Transaction t(c);
        db::exec(c, "INSERT INTO KC_R (ID) VALUES ('d')");
        t.commit();
    }
    EXPECT_EQ(db::scalar(c, "SELECT string_agg(ID, ',') FROM KC_R").toString(), "d");
    EXPECT_EQ(prompter.count(), 1) << prompter.texts().join(" | ").toStdString();

    // Closed on purpose stays closed.
    c.close();
    try {
        db::scalar(c, "SELECT 1");
        FAIL() << "a connection closed on purpose was opened again";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.connectionLost());
    }
}

// PostgreSQL only: a connection without the data module's handler (a worker's, the account-set
// list's) whose idle session the server ended opens again before its next statement.
TEST(Reconnect, AConnectionWithoutHandlerOpensAgainAfterALostSession)
{
    REQUIRE_POSTGRES();
    testkit::TestDatabase database(db::Kind::PostgreSQL);
    auto c = database.connect();
    auto admin = database.connect();
    for (int round = 0; round < 2; ++round) {
        const QVariant pid = db::scalar(*c, "SELECT pg_backend_pid()");
        db::scalar(*admin, "SELECT pg_terminate_backend(:pid)", {{"pid", pid}});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(db::scalar(*c, "SELECT 1").toInt(), 1) << "round " << round;
        EXPECT_NE(db::scalar(*c, "SELECT pg_backend_pid()"), pid) << "round " << round;
    }
}

// A server of the test's own, stopped at once (-m immediate) while the connections are idle. The
// first statement once it is back used to fail with the server's "server closed the connection
// unexpectedly"; it works now, and while the server is away a statement says so in the
// program's words. With the data module's handler and without it; a posting that was open across
// the outage is never carried on to the new session.
TEST(Reconnect, TheFirstStatementAfterAnIdleOutageWorksOrSaysSoInTheProgramsWords)
{
    if (!testkit::OwnCluster::Available())
        GTEST_SKIP() << "no PostgreSQL server binaries";
    testkit::OwnCluster cluster;
    cluster.start();
    db::ConnectParams params = cluster.params();
    params.connectTimeoutSeconds = 5;
    QTemporaryDir dir;
    TFormDM dm(dir.path());
    testkit::ScriptedPrompter prompter;
    dm.MainConnection.open(params);
    db::Connection worker;
    worker.open(params);
    dm.MainConnection.execute("CREATE TABLE T_IDLE (ID int)");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (db::Connection* c : {&dm.MainConnection, &worker})
            EXPECT_EQ(db::scalar(*c, "SELECT 1").toInt(), 1);
        cluster.stop();
        cluster.start();
        EXPECT_EQ(db::exec(dm.MainConnection, "INSERT INTO T_IDLE (ID) VALUES (:r)", {{"r", round}}), 1);
        EXPECT_EQ(db::scalar(worker, "SELECT COUNT(*) FROM T_IDLE").toInt(), round + 1);

        cluster.stop();
        for (db::Connection* c : {&dm.MainConnection, &worker}) {
            try {
                db::scalar(*c, "SELECT 1");
                ADD_FAILURE() << "a statement ran while the server was away";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.connectionLost()) << e.what();
                EXPECT_TRUE(e.message().startsWith(db::kConnectionFailed)) << e.what();
            }
        }
        cluster.start();
        EXPECT_EQ(db::scalar(dm.MainConnection, "SELECT COUNT(*) FROM T_IDLE").toInt(), round + 1);
        EXPECT_EQ(db::scalar(worker, "SELECT 1").toInt(), 1);
    }
    for (const QString& text : prompter.texts())
        EXPECT_FALSE(text.contains("server closed")) << text.toStdString();

    // An outage inside a posting: the posting fails whole, nothing of it runs on a new session.
    {
        db::Transaction t(dm.MainConnection);
        db::exec(dm.MainConnection, "INSERT INTO T_IDLE (ID) VALUES (100)");
        cluster.stop();
        cluster.start();
        EXPECT_THROW(db::exec(dm.MainConnection, "INSERT INTO T_IDLE (ID) VALUES (101)"), db::DbError);
        EXPECT_THROW(t.commit(), db::DbError);
    }
    EXPECT_EQ(db::scalar(dm.MainConnection, "SELECT COUNT(*) FROM T_IDLE WHERE ID >= 100").toInt(), 0);
}
