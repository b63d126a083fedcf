// dyp, document camera 1. options: "devices" (default 1), "formats" (default 6; format k is "F<k>"
// of 640(k+1) × 480(k+1)), "width" and "height" of the preview (default 4 × 3). The preview's
// buffer row 0 is red, the others black; a frame is the "frame" file.
#include "CameraSim.h"

namespace {
char deviceName[64];
constexpr int kRecord = 24;
}  // namespace

SIM_EXPORT int dypListDevices() { return call("dypListDevices", int(option("devices", 1)), nullptr); }

SIM_EXPORT const char* dypGetDeviceName(int index)
{
    call("dypGetDeviceName", 0, nullptr, "%d", index);
    std::snprintf(deviceName, sizeof deviceName, "DYP-%d", index);
    return deviceName;
}

SIM_EXPORT int dypOpenDevice(int index, const void* format)
{
    char name[17] = {};
    if (format)
        std::memcpy(name, format, 16);
    return call("dypOpenDevice", 1, nullptr, "%d,%s", index, format ? name : "-");
}

SIM_EXPORT int dypCloseDevice(int index) { return call("dypCloseDevice", 0, nullptr, "%d", index); }

SIM_EXPORT int dypGetSupportedFormats(int index, void* records)
{
    const int n = int(option("formats", 6));
    if (records)
        for (int k = 0; k < n; ++k) {
            char* r = static_cast<char*>(records) + k * kRecord;
            std::memset(r, 0, kRecord);
            std::snprintf(r, 16, "F%d", k);
            const int w = 640 * (k + 1), h = 480 * (k + 1);
            std::memcpy(r + 16, &w, 4);
            std::memcpy(r + 20, &h, 4);
        }
    return call("dypGetSupportedFormats", n, nullptr, "%d,%s", index, records ? "array" : "-");
}

SIM_EXPORT int dypGetWidth(int) { return int(option("width", 4)); }
SIM_EXPORT int dypGetHeight(int) { return int(option("height", 3)); }
SIM_EXPORT int dypGetSize(int) { return int(option("width", 4) * option("height", 3) * 3); }

SIM_EXPORT int dypGetPreviewImage(int index, unsigned char* buffer, int mode)
{
    const int w = int(option("width", 4)), h = int(option("height", 3));
    std::memset(buffer, 0, std::size_t(w * h * 3));
    for (int x = 0; x < w; ++x)
        buffer[x * 3 + 2] = 255;  // blue, green, red: row 0 red
    return call("dypGetPreviewImage", 0, nullptr, "%d,%d", index, mode);
}

SIM_EXPORT int dypSaveImage(int index, const char* path, int mode)
{
    bool failed = false;
    const int answer = call("dypSaveImage", 0, &failed, "%d,%d", index, mode);
    if (!failed)
        writeFrame(path);
    return answer;
}
