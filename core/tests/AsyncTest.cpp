#include "db/ReadAside.h"
#include "session/DMForm.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    bool done = false;
    QString error = "unset";
    QThread* doneThread = nullptr;
    QThread* workThread = nullptr;
};

void waitFor(const Outcome& o)
{
    QElapsedTimer t;
    t.start();
    while (!o.done && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

TEST(RunAsync, CompletionRunsOnTheGuiThreadWithTheWorksErrorText)
{
    QTemporaryDir dir;
    TFormDM dm(dir.path());
    struct Job { std::function<void()> work; QString expected; };
    const std::vector<Job> jobs = {
        {[] {}, QString()},
        {[] { throw std::runtime_error("医保接口超时"); }, QStringLiteral("医保接口超时")},
        {[] { throw db::DbError(QStringLiteral("连接失败")); }, QStringLiteral("连接失败")},
        {[] { throw 42; }, QStringLiteral("未知错误")},
    };
    for (const Job& job : jobs) {
        Outcome o;
        dm.RunAsync(
            [&o, work = job.work] {
                o.workThread = QThread::currentThread();
                work();
            },
            [&o](TAsyncFuncThread*, const QString& error) {
                o.done = true;
                o.error = error;
                o.doneThread = QThread::currentThread();
            });
        waitFor(o);
        ASSERT_TRUE(o.done);
        EXPECT_EQ(o.error, job.expected);
        EXPECT_EQ(o.doneThread, QCoreApplication::instance()->thread());
        EXPECT_NE(o.workThread, QCoreApplication::instance()->thread());
    }
}

namespace {

class RunAsyncDb : public testkit::BothKinds {
protected:
    void prepare() override { conn().execute("CREATE TABLE ASYNC_T (N int)"); }
    QTemporaryDir dir;
};

}  // namespace

// A Qt connection belongs to its thread: database work gets one of its own on the worker thread.
TEST_P(RunAsyncDb, DatabaseWorkRunsOnItsOwnConnection)
{
    TFormDM dm(dir.path());
    dm.MainConnection.open(database().params());
    Outcome o;
    db::Connection* used = nullptr;
    const int before = db::OpenConnections();
    int during = 0;
    dm.RunAsync(
        [&](db::Connection& c) {
            o.workThread = QThread::currentThread();
            used = &c;
            during = db::OpenConnections();
            db::exec(c, "INSERT INTO ASYNC_T (N) VALUES (:n)", {{"n", 7}});
        },
        [&o](TAsyncFuncThread*, const QString& error) {
            o.done = true;
            o.error = error;
        });
    waitFor(o);
    ASSERT_TRUE(o.done);
    EXPECT_EQ(o.error, "");
    EXPECT_NE(o.workThread, QCoreApplication::instance()->thread());
    EXPECT_NE(used, &dm.MainConnection);
    EXPECT_EQ(during, before + 1) << "the work ran on a connection of its own";
    EXPECT_EQ(db::OpenConnections(), before) << "closed when the work ended";
    EXPECT_EQ(db::scalar(dm.MainConnection, "SELECT N FROM ASYNC_T").toInt(), 7);

    // Without an account set the work does not run.
    dm.MainConnection.close();
    Outcome none;
    bool ran = false;
    dm.RunAsync([&](db::Connection&) { ran = true; },
                [&none](TAsyncFuncThread*, const QString& error) {
                    none.done = true;
                    none.error = error;
                });
    waitFor(none);
    ASSERT_TRUE(none.done);
    EXPECT_FALSE(ran);
    EXPECT_EQ(none.error, "the database connection is not open");
}

INSTANTIATE_BOTH_KINDS(RunAsyncDb);

namespace {

class ReadAsideDb : public testkit::BothKinds {
protected:
    void prepare() override
    {
        conn().execute("CREATE TABLE ASIDE_T (N int)");
        db::exec(conn(), "INSERT INTO ASIDE_T (N) VALUES (1), (2)");
    }
    struct Seen {
        int sum = 0;
        bool ownConnection = false;
    };
    db::ReadAside<Seen> sumAside()
    {
        db::Connection* caller = &conn();
        return db::ReadAside<Seen>(conn(), [caller](db::Connection& c) {
            return Seen{db::scalar(c, "SELECT SUM(N) FROM ASIDE_T").toInt(), &c != caller};
        });
    }
};

}  // namespace

// Beside the caller's statements on PostgreSQL; on the caller's own connection where a second one
// would not see the same rows (a transaction's own) or cannot work beside it (SQLite).
TEST_P(ReadAsideDb, ReadsBesideTheCallerOnlyWhereItSeesTheSameRows)
{
    {
        db::ReadAside<Seen> read = sumAside();
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM ASIDE_T").toInt(), 2) << "the caller's connection stays free";
        const Seen seen = read.take();
        EXPECT_EQ(seen.sum, 3);
        EXPECT_EQ(seen.ownConnection, GetParam() == db::Kind::PostgreSQL);
    }
    {
        db::Transaction t(conn());
        db::exec(conn(), "INSERT INTO ASIDE_T (N) VALUES (4)");
        const Seen seen = sumAside().take();
        EXPECT_EQ(seen.sum, 7) << "the transaction's own row is seen";
        EXPECT_FALSE(seen.ownConnection);
    }
    EXPECT_EQ(sumAside().take().sum, 3) << "the rolled-back row is gone";

    // The read's error reaches the caller when it takes the result; a read never taken is
    // waited for, not left running.
    db::ReadAside<int> failing(conn(), [](db::Connection& c) { return db::scalar(c, "SELECT N FROM NO_SUCH_TABLE").toInt(); });
    EXPECT_THROW(failing.take(), db::DbError);
    const int before = db::OpenConnections();
    { db::ReadAside<Seen> dropped = sumAside(); }
    EXPECT_EQ(db::OpenConnections(), before) << "closed once the dropped read ended";
}

INSTANTIATE_BOTH_KINDS(ReadAsideDb);
