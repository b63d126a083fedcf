// SSCardDriver.dll, the 安徽 and 河南 reader (buffers of 1024 bytes; a failure's text goes into the
// one buffer).
#include "ProvinceSim.h"

SIM_EXPORT int iReadCardBas(int type, char* buffer)
{
    logCall("iReadCardBas", {std::to_string(type)});
    return answer("iReadCardBas", buffer, 1024, nullptr, 0);
}
SIM_EXPORT int iVerifyPIN(int type, char* buffer)
{
    logCall("iVerifyPIN", {std::to_string(type)});
    return answer("iVerifyPIN", buffer, 1024, nullptr, 0);
}
SIM_EXPORT int iChangePIN(int type, char* buffer)
{
    logCall("iChangePIN", {std::to_string(type)});
    return answer("iChangePIN", buffer, 1024, nullptr, 0);
}
SIM_EXPORT int setMode(int mode)
{
    logCall("setMode", {std::to_string(mode)});
    return 0;
}
SIM_EXPORT int ReadCardBase2(char* buffer)
{
    logCall("ReadCardBase2", {});
    return answer("ReadCardBase2", buffer, 1024, nullptr, 0);
}
