// fsiapidll.dll, the 江西 transport and certificate reader (answer buffers 2048 and 10240 bytes,
// error buffers 2048 and 1024).
#include "ProvinceSim.h"

SIM_EXPORT int GetCert(const char* appId, const char* secret, const char* orgId, const char* certType, char* answerBuffer,
                       char* error)
{
    logCall("GetCert", {utf8(appId), utf8(secret), utf8(orgId), utf8(certType)});
    return answer("GetCert", answerBuffer, 2048, error, 2048);
}
SIM_EXPORT int SendMsg(const char* appId, const char* secret, const char* text, char* output, char* error)
{
    logCall("SendMsg", {utf8(appId), utf8(secret), utf8(text)});
    return answer("SendMsg", output, 10240, error, 1024);
}
