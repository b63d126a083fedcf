#include "app/DMForm.h"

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
