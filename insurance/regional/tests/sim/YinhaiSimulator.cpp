// The 银海 interface library as the tests load it. State files beside the library (CardSim.h):
//   calls.log          one line per call
//   fail               lines "entry answer": that entry point answers so, with the message "refused"
//   answer.<code>      the output of a business (GBK bytes as they are)
//   input.<code>       written: the last input of that business
#include "CardSim.h"

#include <string>

namespace {

void put(char* buffer, int size, const std::string& text)
{
    if (!buffer || size <= 0)
        return;
    const std::size_t n = text.size() < std::size_t(size - 1) ? text.size() : std::size_t(size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

SIM_EXPORT int yh_interface_init(char* message, int messageSize)
{
    bool failed = false;
    const int rc = call("yh_interface_init", 0, &failed);
    put(message, messageSize, failed ? "refused" : "");
    return rc;
}

SIM_EXPORT int yh_interface_call(const char* code, const char* input, char* sequence, int sequenceSize, char* validate,
                                 int validateSize, char* output, int outputSize, char* message, int messageSize)
{
    bool failed = false;
    const int rc = call("yh_interface_call", 0, &failed, "%s", code);
    const std::string c = code;
    writeAll(("input." + c).c_str(), input);
    if (failed) {
        put(message, messageSize, "refused");
        return rc;
    }
    put(sequence, sequenceSize, "SEQ-" + c);
    put(validate, validateSize, "VAL-" + c);
    put(output, outputSize, readAll(("answer." + c).c_str()));
    put(message, messageSize, "");
    return rc;
}

SIM_EXPORT int yh_interface_confirm(const char* sequence, const char* validate, char* message, int messageSize)
{
    bool failed = false;
    const int rc = call("yh_interface_confirm", 0, &failed, "%s,%s", sequence, validate);
    put(message, messageSize, failed ? "refused" : "");
    return rc;
}

SIM_EXPORT int yh_interface_cancel(const char* sequence, char* message, int messageSize)
{
    bool failed = false;
    const int rc = call("yh_interface_cancel", 0, &failed, "%s", sequence);
    put(message, messageSize, failed ? "refused" : "");
    return rc;
}

SIM_EXPORT int yh_interface_getuncertaintytrade(const char* condition, char* output, int outputSize, char* message,
                                                int messageSize)
{
    bool failed = false;
    const int rc = call("yh_interface_getuncertaintytrade", 0, &failed, "%s", condition);
    put(output, outputSize, failed ? "" : readAll("answer.uncertain"));
    put(message, messageSize, failed ? "refused" : "");
    return rc;
}

SIM_EXPORT void yh_interface_destroy() { call("yh_interface_destroy", 0, nullptr); }
