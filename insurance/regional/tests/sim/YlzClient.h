// The 易联众 client for the tests: a thread watching the exchange folder. A request that stands
// without a reply is read (retried while it is no whole JSON yet), recorded, and answered as the
// script says after a pause: a reply text (possibly over two lines), or nothing at all.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace ylztest {

class Client {
public:
    // answer: the reply text for a request's bytes; empty: none is written.
    Client(const QString& folder, std::function<QByteArray(const QByteArray&)> answer, int pauseMs = 30)
        : folder_(folder), answer_(std::move(answer)), pauseMs_(pauseMs), thread_([this] { run(); })
    {
    }
    ~Client()
    {
        stop_ = true;
        thread_.join();
    }
    QList<QByteArray> requests() const
    {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }

private:
    void run()
    {
        const QString request = QDir(folder_).filePath("request.txt");
        const QString reply = QDir(folder_).filePath("reply.txt");
        // After a reply, the next request is the one written once the module deleted that reply.
        bool replied = false;
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (QFile::exists(reply))
                continue;
            if (replied) {
                replied = false;
                continue;  // the request may still be the one answered: read it next time
            }
            QFile in(request);
            if (!in.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = in.readAll();
            in.close();
            if (QJsonDocument::fromJson(bytes).isNull() || (!answeredBytes_.isEmpty() && bytes == answeredBytes_))
                continue;
            {
                std::lock_guard<std::mutex> l(m_);
                requests_ << bytes;
            }
            answeredBytes_ = bytes;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
            const QByteArray text = answer_(bytes);
            if (text.isEmpty())
                continue;  // never answered: the same request is not read again
            QFile out(reply);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(text);
            answeredBytes_.clear();
            replied = true;
        }
    }

    QString folder_;
    std::function<QByteArray(const QByteArray&)> answer_;
    int pauseMs_;
    mutable std::mutex m_;
    QList<QByteArray> requests_;
    QByteArray answeredBytes_;  // the request left unanswered
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace ylztest
