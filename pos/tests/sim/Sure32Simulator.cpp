// SURE32WC with a contact card: card = zone 1 of the card, 256 bytes.
#include "CardSim.h"

namespace {
constexpr std::size_t kZone = 256;
}

SIM_EXPORT int init_com(int port) { return call("init_com", 0, nullptr, "%d", port); }
SIM_EXPORT int sele_card(int kind) { return call("sele_card", 0, nullptr, "%d", kind); }
SIM_EXPORT int power_on() { return call("power_on", 0, nullptr); }
SIM_EXPORT int power_off() { return call("power_off", 0, nullptr); }
SIM_EXPORT int close_com() { return call("close_com", 0, nullptr); }
// The zone is only passed to call; any zone is answered from the same 256 bytes.
SIM_EXPORT int rd_str(int zone, int address, int length, char* buffer)
{
    bool failed = false;
    const int answer = call("rd_str", 0, &failed, "%d,%d,%d", zone, address, length);
    // Copies length bytes without a terminator, so the caller must not treat the buffer as a
    // string as it stands. address + length must stay within the 256 bytes.
    if (!failed)
        std::memcpy(buffer, cardBytes(kZone).data() + address, std::size_t(length));
    return answer;
}
SIM_EXPORT int wr_str(int zone, int address, int length, const char* text)
{
    bool failed = false;
    const int answer = call("wr_str", 0, &failed, "%d,%d,%d,%s", zone, address, length, text);
    if (!failed) {
        // The whole zone is loaded first so that the bytes around the written range survive. The
        // text must hold at least length characters, since exactly that many are taken from it.
        std::string card = cardBytes(kZone);
        card.replace(std::size_t(address), std::size_t(length), text, std::size_t(length));
        writeAll("card", card);
    }
    return answer;
}
SIM_EXPORT int chk_sc(int zone, int length, const char* code)
{
    // The code is passed to call but compared with nothing.
    return call("chk_sc", 0, nullptr, "%d,%d,%s", zone, length, code);
}
SIM_EXPORT int rd_asc() { return call("rd_asc", 0, nullptr); }
SIM_EXPORT int wr_asc() { return call("wr_asc", 0, nullptr); }
SIM_EXPORT int wr_sc() { return call("wr_sc", 0, nullptr); }
