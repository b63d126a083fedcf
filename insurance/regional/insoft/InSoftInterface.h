// The 浙大网新 library as this program reaches it: our library "BargaingApplyV3_06001" in the
// program folder (the platform's file name), three C functions over GBK text. Every answer is
// written into an output buffer the caller prefilled with "$$", 3000 blanks and "$$".
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

extern "C" {
// data is "$$$$"; output a buffer of kBufferSize bytes, prefilled; userId the institution code.
typedef int (*f_UserBargaingInit_fn)(const char* data, char* output, const char* userId);
// trans: 22 card, 29 settlement, 31 refund; the two reserved arguments are 0.
typedef int (*f_UserBargaingApply_fn)(int trans, int reserved1, int reserved2, const char* message, char* output,
                                      const char* userId);
typedef int (*f_UserBargaingClose_fn)(const char* data, char* output, const char* userId);
}

namespace insoft {

// "$$", 3000 blanks, "$$" and the terminating zero.
constexpr int kBufferSize = 3005;
QByteArray FreshBuffer();

class Interface {
public:
    virtual ~Interface() = default;
    // output: the buffer's text after the call, up to its zero or the buffer's end.
    virtual int init(const QByteArray& userId, QByteArray& output) = 0;
    virtual int apply(int trans, const QByteArray& message, const QByteArray& userId, QByteArray& output) = 0;
    virtual int close(const QByteArray& userId, QByteArray& output) = 0;
};

// Makes the interface object; null with the reason when it cannot be made.
using InterfaceFactory = std::function<std::unique_ptr<Interface>(QString& reason)>;

// The library from the program folder; a missing file or entry point is the reason.
std::unique_ptr<Interface> LoadLibraryInterface(const QString& programFolder, QString& reason);

}  // namespace insoft
