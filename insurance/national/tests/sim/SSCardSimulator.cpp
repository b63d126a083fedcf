// SSCard.dll, the card library of most districts.
#include "ProvinceSim.h"

SIM_EXPORT int Init(const char* address, const char* centerCode)
{
    logCall("Init", {utf8(address), utf8(centerCode)});
    long code = 0;
    return lookup("fail", "Init", code) ? int(code) : 0;
}
SIM_EXPORT int ReadCardBas(char* answerBuffer, int answerSize, char* error, int errorSize)
{
    logCall("ReadCardBas", {std::to_string(answerSize), std::to_string(errorSize)});
    (void)error;
    // A failed read leaves its text in the answer buffer, as the device does.
    return answer("ReadCardBas", answerBuffer, answerSize, nullptr, 0);
}
SIM_EXPORT int ChangeYBPZPass(const char* orgId, const char* number, const char* name, const char* area, char* buffer,
                              int size)
{
    logCall("ChangeYBPZPass", {utf8(orgId), utf8(number), utf8(name), utf8(area), std::to_string(size)});
    return answer("ChangeYBPZPass", buffer, size, nullptr, 0);
}
SIM_EXPORT int VerifyYBPZPass(const char* orgId, const char* certNo, const char* area, char* buffer, int size)
{
    logCall("VerifyYBPZPass", {utf8(orgId), utf8(certNo), utf8(area), std::to_string(size)});
    return answer("VerifyYBPZPass", buffer, size, nullptr, 0);
}
SIM_EXPORT int ReadSFZ(char* answerBuffer, int answerSize, char* error, int errorSize)
{
    logCall("ReadSFZ", {std::to_string(answerSize), std::to_string(errorSize)});
    (void)error;
    return answer("ReadSFZ", answerBuffer, answerSize, nullptr, 0);
}
SIM_EXPORT int GetQRBase(int timeout, char* answerBuffer, int answerSize, char* error, int errorSize)
{
    logCall("GetQRBase", {std::to_string(timeout), std::to_string(answerSize), std::to_string(errorSize)});
    return answer("GetQRBase", answerBuffer, answerSize, error, errorSize);
}
