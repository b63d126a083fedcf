// The 东软(重庆) library as this program reaches it: our library "SiInterface" in the program folder
// (the platform's file name), two C functions. INIT takes nothing; BUSINESS_HANDLE takes a GBK
// request and writes its answer into a 1 MiB zero-filled buffer. A negative result is a failure.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

extern "C" {
typedef int (*ns_INIT_fn)();
typedef int (*ns_BUSINESS_HANDLE_fn)(const char* input, char* output);
}

namespace neusoft {

constexpr int kOutputSize = 1 << 20;

class Interface {
public:
    virtual ~Interface() = default;
    virtual int init() = 0;
    // output: the buffer's text up to its zero or its end.
    virtual int business(const QByteArray& input, QByteArray& output) = 0;
};

using InterfaceFactory = std::function<std::unique_ptr<Interface>(QString& reason)>;

// The library from the program folder; null with the reason when the file or an entry is missing.
std::unique_ptr<Interface> LoadLibraryInterface(const QString& programFolder, QString& reason);

}  // namespace neusoft
