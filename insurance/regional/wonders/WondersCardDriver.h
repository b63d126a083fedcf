// The 万达 card driver as this program reaches it: our library "SSCardDriver_SZ" in the program
// folder (the platform's file name), two C functions taking a GBK text and filling a zero-filled
// 1 KiB buffer with "|"-separated values; 0 is success, any other answer a refusal whose reason is
// the buffer's text.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

extern "C" {
typedef int (*wonders_read_card_fn)(int type, const char* input, char* output);
typedef int (*wonders_verify_code_fn)(const char* input, char* output);
}

namespace wonders {

// The driver's buffer: the caller's, zero-filled, this size.
constexpr int kDriverBuffer = 1024;

class CardDriver {
public:
    virtual ~CardDriver() = default;
    // iReadCardBas(type, input, buffer): output is the buffer's text up to its first zero.
    virtual int readCardBas(int type, const QByteArray& input, QByteArray& output) = 0;
    // iVerifyCode(input, buffer).
    virtual int verifyCode(const QByteArray& input, QByteArray& output) = 0;
};

// Makes the driver; null with the reason when it cannot be made.
using CardDriverFactory = std::function<std::unique_ptr<CardDriver>(QString& reason)>;

// The library from the program folder; a missing file or entry point is the reason.
std::unique_ptr<CardDriver> LoadCardDriverLibrary(const QString& programFolder, QString& reason);

}  // namespace wonders
