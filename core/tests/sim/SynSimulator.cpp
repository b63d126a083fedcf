// An identity-card reader (Syn_IDCardRead for DKQ-116D, SynIDCardAPI for DKQ-A16D with
// SIM_A16D): card = the record Syn_ReadMsg fills (547 bytes); no card file: the read answers 1.
// options: "reader" (the port Syn_FindReader answers, default 1001).
#include "CardSim.h"

namespace {
constexpr std::size_t kRecord = 547;
}

SIM_EXPORT int Syn_OpenPort(int port) { return call("Syn_OpenPort", 0, nullptr, "%d", port); }
SIM_EXPORT int Syn_ClosePort(int port) { return call("Syn_ClosePort", 0, nullptr, "%d", port); }
SIM_EXPORT int Syn_StartFindIDCard(int port, unsigned char* buffer, int ifOpen)
{
    buffer[0] = 0x9f;
    return call("Syn_StartFindIDCard", 0, nullptr, "%d,%d", port, ifOpen);
}
SIM_EXPORT int Syn_SelectIDCard(int port, unsigned char* buffer, int ifOpen)
{
    buffer[0] = 0x9f;
    return call("Syn_SelectIDCard", 0, nullptr, "%d,%d", port, ifOpen);
}
SIM_EXPORT int Syn_ReadMsg(int port, int ifOpen, char* record)
{
    bool failed = false;
    const int answer = call("Syn_ReadMsg", exists("card") ? 0 : 1, &failed, "%d,%d", port, ifOpen);
    if (!failed && answer == 0)
        std::memcpy(record, cardBytes(kRecord).data(), kRecord);
    return answer;
}
#ifdef SIM_A16D
SIM_EXPORT int Syn_SetMaxRFByte(int port, unsigned char bytes, int ifOpen)
{
    return call("Syn_SetMaxRFByte", 0, nullptr, "%d,%d,%d", port, int(bytes), ifOpen);
}
SIM_EXPORT int Syn_FindReader() { return call("Syn_FindReader", int(option("reader", 1001)), nullptr); }
SIM_EXPORT int Syn_SetSexType(int kind) { return call("Syn_SetSexType", 0, nullptr, "%d", kind); }
SIM_EXPORT int Syn_SetNationType(int kind) { return call("Syn_SetNationType", 0, nullptr, "%d", kind); }
SIM_EXPORT int Syn_SetBornType(int kind) { return call("Syn_SetBornType", 0, nullptr, "%d", kind); }
SIM_EXPORT int Syn_SetUserLifeBType(int kind) { return call("Syn_SetUserLifeBType", 0, nullptr, "%d", kind); }
SIM_EXPORT int Syn_SetUserLifeEType(int kind, int format)
{
    return call("Syn_SetUserLifeEType", 0, nullptr, "%d,%d", kind, format);
}
#else
SIM_EXPORT int Syn_SendSound(int kind) { return call("Syn_SendSound", 0, nullptr, "%d", kind); }
SIM_EXPORT int Syn_DelPhotoFile() { return call("Syn_DelPhotoFile", 0, nullptr); }
#endif
