/*
 * One thread accepts clients and opens a matching connection to the target; each pair then gets a
 * pump thread that copies bytes both ways. The threads poll with short timeouts and watch
 * stopping_, while the mutex guards the socket and pump lists. start() and stop() do nothing when
 * the relay is already in that state, which listener_ tells.
 */
#include "TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testkit {

TcpRelay::TcpRelay(const QString& host, int port) : host_(host), target_(port) {}

TcpRelay::~TcpRelay() { stop(); }

void TcpRelay::start()
{
    if (listener_ >= 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets a restart bind the same port while connections of the previous run still linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Zero at the first start, so the system picks a port; it is read back below and reused from
    // then on.
    a.sin_port = htons(quint16(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("the relay cannot listen");
    }
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    listener_ = fd;
    stopping_ = false;
    acceptor_ = std::thread([this] { acceptLoop(); });
}

void TcpRelay::stop()
{
    if (listener_ < 0)
        return;
    stopping_ = true;
    // Joined first, so that no pair or pump can be added while the rest is taken down.
    acceptor_.join();
    ::close(listener_);
    listener_ = -1;
    std::vector<std::thread> pumps;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Shutdown wakes pumps blocked in recv or send. The descriptors are closed only after the
        // joins, since a closed number could be reused while a pump still works with it.
        for (int s : sockets_)
            ::shutdown(s, SHUT_RDWR);
        pumps.swap(pumps_);
    }
    for (std::thread& t : pumps)
        t.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (int s : sockets_)
        ::close(s);
    sockets_.clear();
}

void TcpRelay::acceptLoop()
{
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms limit bounds how long stop() waits for this loop to notice the flag.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(target_));
        ::inet_pton(AF_INET, host_.toLatin1().constData(), &a.sin_addr);
        // With the target down, the client is accepted and then closed at once.
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(server);
            ::close(client);
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        sockets_.push_back(client);
        sockets_.push_back(server);
        pumps_.emplace_back([this, client, server] { pump(client, server); });
    }
}

void TcpRelay::pump(int client, int server)
{
    char buffer[16384];
    while (!stopping_) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 20) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::recv(p[i].fd, buffer, sizeof buffer, 0);
            // The end of either side cuts both; the descriptors stay listed until stop() closes
            // them.
            if (got <= 0) {
                ::shutdown(client, SHUT_RDWR);
                ::shutdown(server, SHUT_RDWR);
                return;
            }
            const int to = i == 0 ? server : client;
            // send may take only a part: of 10000 bytes with 6000 sent, the next round sends the
            // remaining 4000.
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t s = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
                if (s <= 0)
                    return;
                sent += s;
            }
        }
    }
}

}  // namespace testkit
