// JBC2900, the card clock: card = the record of the last card swiped (251 bytes). options:
// "address" (the one address SearchAR answers 0 at, default 0).
#include "CardSim.h"

namespace {
constexpr std::size_t kRecord = 251;
}

// Like the other entry points here, it answers through call: the normal answer goes in second, and
// the arguments follow as formatted text, so port must be a terminated string.
SIM_EXPORT int Open_ComX(const char* port, int baud) { return call("Open_ComX", 0, nullptr, "%s,%d", port, baud); }
SIM_EXPORT int Close_ComX() { return call("Close_ComX", 0, nullptr); }
SIM_EXPORT int SearchAR(int address)
{
    // With "address" set to 3, SearchAR(3) answers 0 and SearchAR(0) answers 1.
    return call("SearchAR", address == option("address", 0) ? 0 : 1, nullptr, "%d", address);
}
SIM_EXPORT int SetMode(int machine, int mode) { return call("SetMode", 0, nullptr, "%d,%d", machine, mode); }
SIM_EXPORT int SetMasterCard(int machine) { return call("SetMasterCard", 0, nullptr, "%d", machine); }
SIM_EXPORT int ReadMasterCard(int machine) { return call("ReadMasterCard", 0, nullptr, "%d", machine); }
SIM_EXPORT int WriteCardIDRegister(int machine, const char* card, const char* member, const char* code,
                                   const char* kind, int count)
{
    // The card's details go only into the call's text. They do not change the card record, so
    // ReadRamOne does not give them back.
    return call("WriteCardIDRegister", 0, nullptr, "%d,%s,%s,%s,%s,%d", machine, card, member, code, kind, count);
}
SIM_EXPORT int ReadRamOne(int machine, char* record)
{
    bool failed = false;
    const int answer = call("ReadRamOne", 0, &failed, "%d", machine);
    // Copies exactly 251 bytes and adds no terminator, so the caller's buffer must hold the whole
    // record. After a failure the buffer stays as it was.
    if (!failed)
        std::memcpy(record, cardBytes(kRecord).data(), kRecord);
    return answer;
}
SIM_EXPORT int StorageMode(int machine, int mode) { return call("StorageMode", 0, nullptr, "%d,%d", machine, mode); }
SIM_EXPORT int ClearRam(int machine) { return call("ClearRam", 0, nullptr, "%d", machine); }
