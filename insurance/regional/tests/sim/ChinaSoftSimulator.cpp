// The 中软 library as the tests load it. State files beside the library (CardSim.h):
//   calls.log          one line per call: the entry point, the business code, whether an input and
//                      an output buffer came
//   fail               lines "entry answer": that entry point answers so, the error "refused"
//   answer.<code>      the output of a business (GBK bytes)
//   input.<code>       written: the last input of that business
//   options            "delay_ms N": every call takes that long
// The buffers are the caller's: error 1 KiB, output 1 MiB; a longer answer fills the output
// buffer, without its zero.
#include "CardSim.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kError = 1024;
constexpr std::size_t kOutput = 1 << 20;

void put(char* buffer, std::size_t size, const std::string& text)
{
    if (!buffer)
        return;
    const std::size_t n = text.size() < size ? text.size() : size;
    std::memcpy(buffer, text.data(), n);
    if (n < size)
        buffer[n] = '\0';
}

void slow()
{
    if (const long ms = option("delay_ms", 0); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

SIM_EXPORT int f_UserBargaingInit(const char* userId, const char* /*password*/, char* error)
{
    slow();
    bool failed = false;
    const int rc = call("f_UserBargaingInit", 0, &failed, "%s", userId);
    if (failed)
        put(error, kError, "refused");
    return rc;
}

SIM_EXPORT int f_UserBargaingApply(const char* code, const char* input, char* output, char* error)
{
    slow();
    bool failed = false;
    const int rc = call("f_UserBargaingApply", 0, &failed, "%s,%s,%s", code, input ? "input" : "none",
                        output ? "output" : "none");
    const std::string c = code;
    writeAll(("input." + c).c_str(), input ? input : "");
    if (failed) {
        put(error, kError, "refused");
        return rc;
    }
    put(output, kOutput, readAll(("answer." + c).c_str()));
    return rc;
}

SIM_EXPORT int f_UserBargaingClose(char* error)
{
    bool failed = false;
    const int rc = call("f_UserBargaingClose", 0, &failed);
    if (failed)
        put(error, kError, "refused");
    return rc;
}
