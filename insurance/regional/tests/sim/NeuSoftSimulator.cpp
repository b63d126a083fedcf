// The 东软(重庆) library as the tests load it. State files beside the library (CardSim.h):
//   calls.log          one line per call: "INIT()" or "BUSINESS_HANDLE(<code>)"
//   requests.log       every input, one a line, as its GBK bytes
//   fail               lines "entry answer": that entry point answers so ("INIT -1")
//   answer.<code>      the answer of a transaction code, its status first (GBK bytes); none: "1|"
//   options            "delay_ms N": every call takes that long; "refuse04 N": the Nth "04" answers
//                      "0|refused"
// The output buffer is the caller's 1 MiB; a longer answer fills it without its zero.
#include "CardSim.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kOutput = 1 << 20;
int lines04 = 0;

void slow()
{
    if (const long ms = option("delay_ms", 0); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

SIM_EXPORT int INIT()
{
    slow();
    return call("INIT", 0, nullptr);
}

SIM_EXPORT int BUSINESS_HANDLE(const char* input, char* output)
{
    slow();
    const std::string in = input ? input : "";
    const std::string code = in.substr(0, in.find('|'));
    {
        std::ofstream log(simFile("requests.log"), std::ios::app | std::ios::binary);
        log << in << '\n';
    }
    bool failed = false;
    const int rc = call("BUSINESS_HANDLE", 0, &failed, "%s", code.c_str());
    if (failed)
        return rc;
    std::string answer = exists(("answer." + code).c_str()) ? readAll(("answer." + code).c_str()) : "1|";
    if (code == "04" && ++lines04 == option("refuse04", 0))
        answer = "0|refused";
    const std::size_t n = answer.size() < kOutput ? answer.size() : kOutput;
    std::memcpy(output, answer.data(), n);
    return rc;
}
