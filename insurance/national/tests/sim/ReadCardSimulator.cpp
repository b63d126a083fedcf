// readcard.dll, the 陕西 reader (buffers of 1024 bytes).
#include "ProvinceSim.h"

SIM_EXPORT int ReadSSECard_s(char* answerBuffer, char* error)
{
    logCall("ReadSSECard_s", {});
    return answer("ReadSSECard_s", answerBuffer, 1024, error, 1024);
}
SIM_EXPORT int ReadydSSECard(const char* amounts, const char* mdtrtArea, const char* insuplcArea, char* answerBuffer,
                             char* error)
{
    logCall("ReadydSSECard", {utf8(amounts), utf8(mdtrtArea), utf8(insuplcArea)});
    return answer("ReadydSSECard", answerBuffer, 1024, error, 1024);
}
SIM_EXPORT int Certificate(const char* code, const char* operatorName, const char* orgId, const char* area,
                           char* answerBuffer, char* error)
{
    logCall("Certificate", {utf8(code), utf8(operatorName), utf8(orgId), utf8(area)});
    return answer("Certificate", answerBuffer, 1024, error, 1024);
}
SIM_EXPORT int readIDcard(const char* certNo, const char* psnName, char* answerBuffer, char* error)
{
    logCall("readIDcard", {utf8(certNo), utf8(psnName)});
    return answer("readIDcard", answerBuffer, 1024, error, 1024);
}
