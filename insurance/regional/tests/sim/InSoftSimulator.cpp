// The 浙大网新 library as the tests load it. State files beside the library (CardSim.h):
//   calls.log          one line per call: the entry point, the transaction and the institution code
//   fail               lines "entry answer": that entry point answers so, the buffer "refused"
//   answer.<trans>     the answer of a transaction (GBK bytes), written framed in "$$"
//   input.<trans>      written: the last framed message of that transaction
//   options            "delay_ms N": every call takes that long
// The buffer is the caller's 3005 bytes: a longer answer fills it, without its zero.
#include "CardSim.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kBuffer = 3005;

void put(char* buffer, const std::string& text)
{
    if (!buffer)
        return;
    const std::size_t n = text.size() < kBuffer ? text.size() : kBuffer;
    std::memcpy(buffer, text.data(), n);
    if (n < kBuffer)
        buffer[n] = '\0';
}

void slow()
{
    if (const long ms = option("delay_ms", 0); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

SIM_EXPORT int f_UserBargaingInit(const char* data, char* output, const char* userId)
{
    slow();
    bool failed = false;
    const int rc = call("f_UserBargaingInit", 0, &failed, "%s,%s", data, userId);
    if (failed)
        put(output, "refused");
    return rc;
}

SIM_EXPORT int f_UserBargaingApply(int trans, int reserved1, int reserved2, const char* message, char* output,
                                   const char* userId)
{
    slow();
    bool failed = false;
    const int rc = call("f_UserBargaingApply", 0, &failed, "%d,%d,%d,%s", trans, reserved1, reserved2, userId);
    const std::string t = std::to_string(trans);
    writeAll(("input." + t).c_str(), message);
    if (failed) {
        put(output, "refused");
        return rc;
    }
    put(output, "$$" + readAll(("answer." + t).c_str()) + "$$");
    return rc;
}

SIM_EXPORT int f_UserBargaingClose(const char* data, char* output, const char* userId)
{
    bool failed = false;
    const int rc = call("f_UserBargaingClose", 0, &failed, "%s,%s", data, userId);
    if (failed)
        put(output, "refused");
    return rc;
}
