#include "app/AsyncFunc.h"

#include "db/Db.h"

#include <QCoreApplication>

TAsyncFuncThread::TAsyncFuncThread(Work work, Done done) : work_(std::move(work)), done_(std::move(done))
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
    if (!work_)
        return;
    try {
        work_();
    } catch (const db::DbError& e) {
        error_ = e.message();
    } catch (const std::exception& e) {
        error_ = QString::fromUtf8(e.what());
    } catch (...) {
        error_ = QStringLiteral("未知错误");
    }
}
