#include "session/AsyncFunc.h"

#include "base/BoxThreads.h"

#include <QCoreApplication>

TAsyncFuncThread::TAsyncFuncThread(Work work, Done done) : work_(std::move(work)), done_(std::move(done))
{
    finishOnGuiThread();
}

TAsyncFuncThread::TAsyncFuncThread(std::optional<db::ConnectParams> params, DbWork work, Done done)
    : dbWork_(std::move(work)), params_(std::move(params)), done_(std::move(done))
{
    finishOnGuiThread();
}

void TAsyncFuncThread::finishOnGuiThread()
{
    // The thread object lives on the GUI thread, so `finished` reaches this lambda there.
    connect(this, &QThread::finished, this, [this] {
        if (done_)
            done_(this, error_);
        deleteLater();
    });
}

void TAsyncFuncThread::run()
{
    // The GUI thread keeps its event loop while the work runs: the work's boxes are shown there.
    SendBoxesToGuiThread(true);
    try {
        if (work_)
            work_();
        if (dbWork_) {
            if (!params_)
                throw db::DbError(QStringLiteral("the database connection is not open"));
            db::Connection connection;
            connection.open(*params_);
            dbWork_(connection);
        }
    } catch (...) {
        error_ = ExceptionText(std::current_exception());
    }
}

QString ExceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}
