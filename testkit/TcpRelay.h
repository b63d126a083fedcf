// A TCP relay on 127.0.0.1 in front of a server: a test points a connection at the relay's port
// and stops the relay to make the server unreachable (nothing listens there, and every relayed
// connection is cut), then starts it again on the same port to bring the server back.
#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testkit {

class TcpRelay {
public:
    TcpRelay(const QString& host, int port);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    // Listens (on the port of the first start ever after). Throws std::runtime_error when it cannot.
    void start();
    // Stops listening and cuts every relayed connection; returns once they are gone.
    void stop();
    int port() const { return port_; }

private:
    void acceptLoop();
    void pump(int client, int server);

    QString host_;
    int target_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> pumps_;
};

}  // namespace testkit
