// The 中软 library as this program reaches it: our library "ZRHosJK" in the program folder (the
// platform's file name), three C functions over GBK text. A negative result is a failure, its
// reason left in the error buffer.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

extern "C" {
// error: a zero-filled buffer of kErrorSize bytes.
typedef int (*cs_UserBargaingInit_fn)(const char* userId, const char* password, char* error);
// input and output may be null (no input, no output buffer); output is kOutputSize bytes.
typedef int (*cs_UserBargaingApply_fn)(const char* code, const char* input, char* output, char* error);
typedef int (*cs_UserBargaingClose_fn)(char* error);
}

namespace chinasoft {

constexpr int kErrorSize = 1024;
constexpr int kOutputSize = 1 << 20;

class Interface {
public:
    virtual ~Interface() = default;
    // The texts come back up to their zero or their buffer's end.
    virtual int init(const QByteArray& userId, const QByteArray& password, QByteArray& error) = 0;
    // input null: none sent; output null: no output buffer handed over.
    virtual int apply(const QByteArray& code, const QByteArray* input, QByteArray* output, QByteArray& error) = 0;
    virtual int close(QByteArray& error) = 0;
};

// Makes the interface object; null with the reason when it cannot be made.
using InterfaceFactory = std::function<std::unique_ptr<Interface>(QString& reason)>;

// The library from the program folder; a missing file or entry point is the reason.
std::unique_ptr<Interface> LoadLibraryInterface(const QString& programFolder, QString& reason);

}  // namespace chinasoft
