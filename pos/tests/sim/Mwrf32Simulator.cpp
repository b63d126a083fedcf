// mwrf32 with a contactless card: card = block 4 as written (hexadecimal text); a read answers it
// in upper case, as the vendor's library does. options: "handle" (what rf_init answers, default 7).
#include "CardSim.h"

#include <cctype>

SIM_EXPORT int rf_init(int port, int baud) { return call("rf_init", int(option("handle", 7)), nullptr, "%d,%d", port, baud); }
SIM_EXPORT int rf_exit(int handle) { return call("rf_exit", 0, nullptr, "%d", handle); }
SIM_EXPORT int rf_get_status(int handle, unsigned char* version)
{
    // Seven bytes are the six characters and the terminator, so version needs room for at least 7.
    std::memcpy(version, "SIM1.0", 7);
    return call("rf_get_status", 0, nullptr, "%d", handle);
}
SIM_EXPORT int rf_load_key_hex(int handle, int mode, int sector, const char* key)
{
    return call("rf_load_key_hex", 0, nullptr, "%d,%d,%d,%s", handle, mode, sector, key);
}
SIM_EXPORT int rf_card(int handle, int mode, unsigned long* serial)
{
    *serial = 0x12345678;
    return call("rf_card", 0, nullptr, "%d,%d", handle, mode);
}
SIM_EXPORT int rf_authentication(int handle, int mode, int sector)
{
    // No key given to rf_load_key_hex is looked at here; the normal answer is 0 for any mode and
    // sector.
    return call("rf_authentication", 0, nullptr, "%d,%d,%d", handle, mode, sector);
}
SIM_EXPORT int rf_write_hex(int handle, int block, const char* hex)
{
    bool failed = false;
    // The block number is only passed to call. There is one stored text, so what is written to one
    // block is read back from any other.
    const int answer = call("rf_write_hex", 0, &failed, "%d,%d,%s", handle, block, hex);
    if (!failed)
        writeAll("card", hex);
    return answer;
}
SIM_EXPORT int rf_read_hex(int handle, int block, char* hex)
{
    bool failed = false;
    const int answer = call("rf_read_hex", 0, &failed, "%d,%d", handle, block);
    if (!failed) {
        // 32 hexadecimal digits stand for 16 bytes. Longer text is cut and shorter text stays
        // short; with the terminator the caller's buffer needs up to 33 bytes.
        std::string text = readAll("card").substr(0, 32);
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values. "0a1b" comes out as "0A1B".
        for (char& c : text)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        std::memcpy(hex, text.c_str(), text.size() + 1);
    }
    return answer;
}
SIM_EXPORT int rf_beep(int handle, int time) { return call("rf_beep", 0, nullptr, "%d,%d", handle, time); }
