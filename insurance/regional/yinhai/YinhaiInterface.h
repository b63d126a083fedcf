// The 银海 interface server as this program reaches it: our library "yinhai.hb.interface" in the
// program folder (the platform's file name), six C functions taking and giving GBK text. A
// negative return code is a failure, with the server's message.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

extern "C" {
// Every text is GBK and NUL-terminated; an out buffer takes at most its size, NUL included.
typedef int (*yh_interface_init_fn)(char* message, int messageSize);
typedef int (*yh_interface_call_fn)(const char* code, const char* input, char* sequence, int sequenceSize,
                                    char* validate, int validateSize, char* output, int outputSize, char* message,
                                    int messageSize);
typedef int (*yh_interface_confirm_fn)(const char* sequence, const char* validate, char* message, int messageSize);
typedef int (*yh_interface_cancel_fn)(const char* sequence, char* message, int messageSize);
typedef int (*yh_interface_getuncertaintytrade_fn)(const char* condition, char* output, int outputSize, char* message,
                                                   int messageSize);
typedef void (*yh_interface_destroy_fn)();
}

namespace yinhai {

class Interface {
public:
    virtual ~Interface() = default;
    virtual int init(QByteArray& message) = 0;
    virtual int call(const QByteArray& code, const QByteArray& input, QByteArray& sequence, QByteArray& validate,
                     QByteArray& output, QByteArray& message) = 0;
    virtual int confirm(const QByteArray& sequence, const QByteArray& validate, QByteArray& message) = 0;
    virtual int cancel(const QByteArray& sequence, QByteArray& message) = 0;
    virtual int uncertainTrades(const QByteArray& condition, QByteArray& output, QByteArray& message) = 0;
    virtual void destroy() = 0;
};

// Makes the interface object; null with the reason when it cannot be made.
using InterfaceFactory = std::function<std::unique_ptr<Interface>(QString& reason)>;

// The library from the program folder; a missing file or entry point is the reason.
std::unique_ptr<Interface> LoadLibraryInterface(const QString& programFolder, QString& reason);

}  // namespace yinhai
