#pragma once

#include <QString>
#include <QThread>
#include <functional>

// Runs a job on a worker thread, then its completion step on the GUI thread with the job's error
// text (empty when it succeeded). The thread frees itself after the completion step.
class TAsyncFuncThread : public QThread {
    Q_OBJECT
public:
    using Work = std::function<void()>;
    using Done = std::function<void(TAsyncFuncThread*, const QString& error)>;

    TAsyncFuncThread(Work work, Done done);
    const QString& ErrorText() const { return error_; }

protected:
    void run() override;

private:
    Work work_;
    Done done_;
    QString error_;
};
