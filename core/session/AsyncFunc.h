#pragma once

#include "db/Db.h"

#include <QString>
#include <QThread>
#include <exception>
#include <functional>
#include <optional>

// Runs a job on a worker thread, then its completion step on the GUI thread with the job's error
// text (empty when it succeeded). The thread frees itself after the completion step.
// A Qt database connection belongs to the thread that opened it, so a job that uses the database
// gets a connection of its own, opened on the worker thread and closed when the job ends.
class TAsyncFuncThread : public QThread {
    Q_OBJECT
public:
    using Work = std::function<void()>;
    using DbWork = std::function<void(db::Connection&)>;
    using Done = std::function<void(TAsyncFuncThread*, const QString& error)>;

    TAsyncFuncThread(Work work, Done done);
    // The job's connection is opened with these parameters; none: the job fails with the error
    // that the database connection is not open.
    TAsyncFuncThread(std::optional<db::ConnectParams> params, DbWork work, Done done);
    const QString& ErrorText() const { return error_; }

protected:
    void run() override;

private:
    void finishOnGuiThread();

    Work work_;
    DbWork dbWork_;
    std::optional<db::ConnectParams> params_;
    Done done_;
    QString error_;
};

// The text an exception reports: the driver's text of a database error, what() of others,
// "未知错误" for anything else.
QString ExceptionText(std::exception_ptr error);
