// The COM servers as libraries, one build per server (SIM_SERVER names it): every method records
// its call, raises when raise.<method> exists, and otherwise answers answer.<method>.
//   yh_hb_call, yh_CHS_call, gxyb_call   the result text
//   yh_CHS_init, yh_call                 options "<method>.code" the result code, answer.<method>
//                                        the message (yh_call: the result, its message error.yh_call)
//   iReadCardBas, iVerifyPIN, iChangePIN the result text ("0|…" or "1|…")
#include "ProvinceSim.h"

namespace {
inline int transCall(const char* method, char* transNo, int transSize, const char* message, char* result, int resultSize,
              char* error, int errorSize)
{
    logCall(method, {utf8(transNo), utf8(message)});
    (void)transSize;
    if (raised(method, error, errorSize))
        return 1;
    put(result, resultSize, readAll(fileOf("answer", method).c_str()));
    return 0;
}
}  // namespace

#if SIM_SERVER == 1
SIM_EXPORT int yh_hb_call(char* t, int ts, const char* m, char* r, int rs, char* e, int es)
{
    return transCall("yh_hb_call", t, ts, m, r, rs, e, es);
}
#elif SIM_SERVER == 2
SIM_EXPORT int yh_CHS_init(int* code, char* message, int size, char* error, int errorSize)
{
    logCall("yh_CHS_init", {});
    if (raised("yh_CHS_init", error, errorSize))
        return 1;
    *code = int(option("yh_CHS_init.code", 0));
    put(message, size, readAll("answer.yh_CHS_init"));
    return 0;
}
SIM_EXPORT int yh_CHS_call(char* t, int ts, const char* m, char* r, int rs, char* e, int es)
{
    return transCall("yh_CHS_call", t, ts, m, r, rs, e, es);
}
SIM_EXPORT int yh_CHS_destroy(char* error, int errorSize)
{
    logCall("yh_CHS_destroy", {});
    return raised("yh_CHS_destroy", error, errorSize);
}
#elif SIM_SERVER == 3
SIM_EXPORT int gxyb_call(char* t, int ts, const char* m, char* r, int rs, char* e, int es)
{
    return transCall("gxyb_call", t, ts, m, r, rs, e, es);
}
#elif SIM_SERVER == 4
SIM_EXPORT int yh_call(const char* message, char* result, int resultSize, int* code, char* text, int textSize,
                       char* error, int errorSize)
{
    logCall("yh_call", {utf8(message)});
    if (raised("yh_call", error, errorSize))
        return 1;
    *code = int(option("yh_call.code", 0));
    put(result, resultSize, readAll("answer.yh_call"));
    put(text, textSize, readAll("error.yh_call"));
    return 0;
}
#elif SIM_SERVER == 5
namespace {
int pinCall(const char* method, int type, const char* pins, const char* orgId, char* result, int size, char* error,
            int errorSize)
{
    logCall(method, {std::to_string(type), utf8(pins), utf8(orgId)});
    if (raised(method, error, errorSize))
        return 1;
    put(result, size, readAll(fileOf("answer", method).c_str()));
    return 0;
}
}  // namespace
SIM_EXPORT int iReadCardBas(int type, const char* orgId, char* result, int size, char* error, int errorSize)
{
    logCall("iReadCardBas", {std::to_string(type), utf8(orgId)});
    if (raised("iReadCardBas", error, errorSize))
        return 1;
    put(result, size, readAll("answer.iReadCardBas"));
    return 0;
}
SIM_EXPORT int iVerifyPIN(int type, const char* pins, const char* orgId, char* result, int size, char* e, int es)
{
    return pinCall("iVerifyPIN", type, pins, orgId, result, size, e, es);
}
SIM_EXPORT int iChangePIN(int type, const char* pins, const char* orgId, char* result, int size, char* e, int es)
{
    return pinCall("iChangePIN", type, pins, orgId, result, size, e, es);
}
#endif
