// MWIC_32 with an SLE4442 card: card = the card's 256 bytes of main memory. options: "handle"
// (what auto_init answers, default 5). The security code presented is recorded in hexadecimal.
#include "CardSim.h"

namespace {
constexpr std::size_t kMemory = 256;
}

SIM_EXPORT int auto_init(int port, int baud) { return call("auto_init", int(option("handle", 5)), nullptr, "%d,%d", port, baud); }
// Answers from the same "handle" option as auto_init, so either way of opening gives the same
// handle.
SIM_EXPORT int ic_init(int port, int baud) { return call("ic_init", int(option("handle", 5)), nullptr, "%d,%d", port, baud); }
SIM_EXPORT int ic_exit(int handle) { return call("ic_exit", 0, nullptr, "%d", handle); }
SIM_EXPORT int get_status(int handle, short* status)
{
    *status = 1;
    return call("get_status", 0, nullptr, "%d", handle);
}
SIM_EXPORT int chk_4442(int handle) { return call("chk_4442", 0, nullptr, "%d", handle); }
// Turns two hexadecimal digits into one byte: "12AB" with length 2 gives 0x12 and 0xAB. Exactly
// length bytes are written, however short the text is.
SIM_EXPORT int asc_hex(const char* text, unsigned char* bytes, int length)
{
    const std::size_t n = std::strlen(text);
    for (int i = 0; i < length; ++i) {
        unsigned value = 0;
        // Both digits of a pair must be there, otherwise the byte is zero: "12A" with length 2
        // gives 0x12 and 0x00.
        if (std::size_t(2 * i + 1) < n) {
            const char pair[3] = {text[2 * i], text[2 * i + 1], 0};
            // Where no digit can be read, sscanf leaves value at its initial 0, so "G1" gives 0,
            // while "1G" gives 1.
            std::sscanf(pair, "%2x", &value);
        }
        bytes[i] = static_cast<unsigned char>(value);
    }
    return call("asc_hex", 0, nullptr, "%s,%d", text, length);
}
SIM_EXPORT int csc_4442(int handle, int length, unsigned char* code)
{
    // The code is not compared with anything; the normal answer is 0 for whatever is presented.
    return call("csc_4442", 0, nullptr, "%d,%d,%s", handle, length, hexOf(code, length).c_str());
}
SIM_EXPORT int srd_4442(int handle, int offset, int length, unsigned char* buffer)
{
    bool failed = false;
    const int answer = call("srd_4442", 0, &failed, "%d,%d,%d", handle, offset, length);
    // The copy starts at offset within the 256 bytes, so offset + length must not go past 256.
    if (!failed)
        std::memcpy(buffer, cardBytes(kMemory).data() + offset, std::size_t(length));
    return answer;
}
SIM_EXPORT int swr_4442(int handle, int offset, int length, unsigned char* data)
{
    bool failed = false;
    const int answer = call("swr_4442", 0, &failed, "%d,%d,%d,%s", handle, offset, length, hexOf(data, length).c_str());
    if (!failed) {
        // Starts from the full memory, because writeAll stores the whole card again. Writing 4
        // bytes at offset 32 changes bytes 32 to 35 and keeps the others; equal lengths in replace
        // keep the size at 256.
        std::string card = cardBytes(kMemory);
        card.replace(std::size_t(offset), std::size_t(length), reinterpret_cast<const char*>(data), std::size_t(length));
        writeAll("card", card);
    }
    return answer;
}
SIM_EXPORT int dv_beep(int handle, int time) { return call("dv_beep", 0, nullptr, "%d,%d", handle, time); }
SIM_EXPORT int prd_4442(int handle) { return call("prd_4442", 0, nullptr, "%d", handle); }
SIM_EXPORT int pwr_4442(int handle) { return call("pwr_4442", 0, nullptr, "%d", handle); }
SIM_EXPORT int wsc_4442(int handle) { return call("wsc_4442", 0, nullptr, "%d", handle); }
SIM_EXPORT int rsc_4442(int handle) { return call("rsc_4442", 0, nullptr, "%d", handle); }
SIM_EXPORT int rsct_4442(int handle) { return call("rsct_4442", 0, nullptr, "%d", handle); }
SIM_EXPORT int turn_on(int handle) { return call("turn_on", 0, nullptr, "%d", handle); }
SIM_EXPORT int turn_off(int handle) { return call("turn_off", 0, nullptr, "%d", handle); }
