// A pseudo-terminal pair by socat for the serial-port tests (drawer, display): what the program
// writes to one end (a serial port to it) is read at the other.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace testkit {

inline bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

class PtyPair {
public:
    explicit PtyPair(const QString& folder, const QString& name = QStringLiteral("tty")) : a(folder + "/" + name + "A"), b(folder + "/" + name + "B")
    {
        socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        started = socat.waitForStarted(5000) && waitFor([&] { return QFile::exists(a) && QFile::exists(b); });
        if (started)
            fd = ::open(QFile::encodeName(b).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    }
    ~PtyPair()
    {
        if (fd >= 0)
            ::close(fd);
        socat.kill();
        socat.waitForFinished(3000);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // What arrived at the far end: 'expected' bytes, or all that came within the time.
    QByteArray read(int expected, int ms = 3000)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < expected && t.elapsed() < ms) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buffer[256];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, n);
            }
        }
        return got;
    }
    // Whatever else comes within a short while (nothing, where nothing may be sent).
    QByteArray rest(int ms = 300) { return read(1 << 20, ms); }
    // The line speed set at the near end, while it is open there.
    speed_t speed() const
    {
        const int port = ::open(QFile::encodeName(a).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        const bool ok = port >= 0 && ::tcgetattr(port, &t) == 0;
        if (port >= 0)
            ::close(port);
        return ok ? cfgetospeed(&t) : B0;
    }

    QString a, b;
    QProcess socat;
    bool started = false;
    int fd = -1;
};

}  // namespace testkit
