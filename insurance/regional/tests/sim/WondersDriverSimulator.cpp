// The 万达 card driver library as the tests load it. State files beside the library (CardSim.h):
//   calls.log   one line per call
//   fail        lines "entry answer": that entry point answers so, the buffer "refused"
//   card        the card's 15 values as the driver gives them ("|"-separated, GBK)
//   verify      the verify-code answer ("chip|factor|version")
#include "CardSim.h"

#include <string>

namespace {

void put(char* buffer, const std::string& text)
{
    const std::size_t n = text.size() < 1023 ? text.size() : 1023;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

SIM_EXPORT int iReadCardBas(int type, const char* input, char* output)
{
    bool failed = false;
    const int rc = call("iReadCardBas", 0, &failed, "%d,%s", type, input);
    put(output, failed ? "refused" : readAll("card"));
    return rc;
}

SIM_EXPORT int iVerifyCode(const char* input, char* output)
{
    bool failed = false;
    const int rc = call("iVerifyCode", 0, &failed, "%s", input);
    put(output, failed ? "refused" : readAll("verify"));
    return rc;
}
