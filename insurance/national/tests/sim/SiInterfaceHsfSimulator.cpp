// SiInterface_hsf.dll, the 重庆 transport. BUSINESS_HANDLE answers answer.BUSINESS_HANDLE (its
// buffer is 10240 bytes); a failing one writes error.BUSINESS_HANDLE there.
#include "ProvinceSim.h"

SIM_EXPORT int INIT(char* error)
{
    logCall("INIT", {});
    return answer("INIT", error, 2048, nullptr, 0);
}
SIM_EXPORT int BUSINESS_HANDLE(const char* input, char* output)
{
    logCall("BUSINESS_HANDLE", {utf8(input)});
    return answer("BUSINESS_HANDLE", output, 10240, nullptr, 0);
}
