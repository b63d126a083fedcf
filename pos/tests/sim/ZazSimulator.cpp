// ZAZAPIt, the fingerprint reader. options: "opens" where the module answers (0 USB, the default;
// -2 the second kind; n > 0 serial port n; -9 nowhere), "password" the module's password as a
// number (default 0x1A2B3C4D), "finger" the image attempt the finger is there from (default 1).
// The characteristic file is the "card" file (512 bytes, zeros past its end); the image file
// written is "BMP" plus the image's length.
#include "CardSim.h"

namespace {
int attempts = 0;
}

SIM_EXPORT int ZAZOpenDeviceEx(int* handle, int type, int port, int baud, int packet, int device)
{
    const long opens = option("opens", 0);
    const bool here = (type == 0 && opens == 0) || (type == 2 && opens == -2) || (type == 1 && port == opens);
    attempts = 0;
    if (here)
        *handle = 5;
    return call("ZAZOpenDeviceEx", here ? 0 : 1, nullptr, "%d,%d,%d,%d,%d", type, port, baud, packet, device);
}
SIM_EXPORT int ZAZCloseDeviceEx(int handle) { return call("ZAZCloseDeviceEx", 0, nullptr, "%d", handle); }
SIM_EXPORT int ZAZVfyPwd(int handle, unsigned address, const unsigned char* password)
{
    const unsigned long expected = static_cast<unsigned long>(option("password", 0x1A2B3C4D));
    const unsigned long given = (unsigned long)password[0] << 24 | (unsigned long)password[1] << 16 |
                                (unsigned long)password[2] << 8 | password[3];
    return call("ZAZVfyPwd", given == expected ? 0 : 1, nullptr, "%d,%X,%s", handle, address,
                hexOf(password, 4).c_str());
}
SIM_EXPORT int ZAZGetImage(int handle, unsigned address)
{
    ++attempts;
    const bool there = attempts >= option("finger", 1);
    bool failed = false;
    // One line for the finger's arrival, not one per attempt.
    if (there)
        return call("ZAZGetImage", 0, &failed, "%d,%X,%d", handle, address, attempts);
    return 2;
}
SIM_EXPORT int ZAZUpImage(int handle, unsigned address, unsigned char* image, int* length)
{
    std::memset(image, 0x7F, 64);
    *length = 64;
    return call("ZAZUpImage", 0, nullptr, "%d,%X", handle, address);
}
SIM_EXPORT int ZAZImgData2BMP(const unsigned char* image, const char* file)
{
    bool failed = false;
    const int answer = call("ZAZImgData2BMP", 0, &failed, "%s", file);
    if (!failed) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "BMP" << int(image[0]);
    }
    return answer;
}
SIM_EXPORT int ZAZGenChar(int handle, unsigned address, int buffer)
{
    return call("ZAZGenChar", 0, nullptr, "%d,%X,%d", handle, address, buffer);
}
SIM_EXPORT int ZAZUpChar(int handle, unsigned address, int buffer, unsigned char* characteristic, int* length)
{
    bool failed = false;
    const int answer = call("ZAZUpChar", 0, &failed, "%d,%X,%d", handle, address, buffer);
    if (!failed) {
        const std::string card = cardBytes(512);
        std::memcpy(characteristic, card.data(), 512);
        *length = 512;
    }
    return answer;
}
SIM_EXPORT int ZAZDownChar() { return call("ZAZDownChar", 0, nullptr); }
SIM_EXPORT int ZAZRegModule() { return call("ZAZRegModule", 0, nullptr); }
SIM_EXPORT int ZAZStoreChar() { return call("ZAZStoreChar", 0, nullptr); }
SIM_EXPORT int ZAZHighSpeedSearch() { return call("ZAZHighSpeedSearch", 0, nullptr); }
SIM_EXPORT int ZAZEmpty() { return call("ZAZEmpty", 0, nullptr); }
