// HeaSecReadInfo.dll, the 内蒙古 reader (buffers of 1024 bytes, Init's 2048).
#include "ProvinceSim.h"

SIM_EXPORT int Init(const char* text, char* output)
{
    logCall("Init", {utf8(text)});
    return answer("Init", output, 2048, nullptr, 0);
}
SIM_EXPORT int ReadCardBas(const char* header, char* answerBuffer)
{
    logCall("ReadCardBas", {utf8(header)});
    return answer("ReadCardBas", answerBuffer, 1024, nullptr, 0);
}
SIM_EXPORT int ReadSFZ(int mode, char* answerBuffer, char* error)
{
    logCall("ReadSFZ", {std::to_string(mode)});
    return answer("ReadSFZ", answerBuffer, 1024, error, 1024);
}
SIM_EXPORT int ChangePIN(const char* header, char* answerBuffer)
{
    logCall("ChangePIN", {utf8(header)});
    return answer("ChangePIN", answerBuffer, 1024, nullptr, 0);
}
