/*
 * Runs an HTTP server on its own thread that answers one path by handing out the body in delayed
 * pieces.
 */
#include "SlowPeer.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace updater_test {

struct SlowPeer::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

SlowPeer::SlowPeer(const QString& path, const QByteArray& body, int piece, int pauseMs) : d(std::make_unique<State>())
{
    // Copied and then captured by value, because requests are served after the constructor has
    // returned and `body` may be gone.
    const std::string content(body.constData(), size_t(body.size()));
    d->server.Get(path.toStdString(), [content, piece, pauseMs](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(content.size(), "application/octet-stream",
                                 [content, piece, pauseMs](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // `length` is what remains from `offset`, so the last piece
                                     // may be shorter: 10 bytes with a piece of 4 go out as 4, 4,
                                     // 2.
                                     const size_t n = std::min(length, size_t(piece));
                                     std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                                     return sink.write(content.data() + offset, n);
                                 });
    });
    // Binding before the thread starts means port() is already set when the constructor returns.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
}

SlowPeer::~SlowPeer()
{
    d->server.stop();
    // Destroying a joinable std::thread terminates the process, and the thread uses `d->server`,
    // so join before State is freed.
    if (d->thread.joinable())
        d->thread.join();
}

int SlowPeer::port() const { return d->port; }

}  // namespace updater_test
