// A download peer that sends a file slowly, in small pieces, so a test can cut or kill a transfer
// in the middle. Serves one path on 127.0.0.1 at a free port.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace updater_test {

class SlowPeer {
public:
    // body is sent in pieces of `piece` bytes with `pauseMs` between them.
    SlowPeer(const QString& path, const QByteArray& body, int piece, int pauseMs);
    ~SlowPeer();
    int port() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

}  // namespace updater_test
