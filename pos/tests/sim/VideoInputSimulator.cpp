// VideoInput, document camera 3. options: "devices" (default 2; device i is "Video-<i>"). The
// input's handle is 7; GrabToFile writes the "frame" file at its UTF-16 path.
#include "CameraSim.h"

namespace {
// Encodes each 16-bit unit as one to three bytes up to the terminating zero; a null path gives an
// empty string.
std::string utf8(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text) {
        const unsigned c = *text;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes for values below 0x800: 0xE9 becomes 0xC3 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Three bytes for the rest: 0x4E2D becomes 0xE4 0xB8 0xAD.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
}  // namespace

SIM_EXPORT int CreateVideoInput() { return call("CreateVideoInput", 7, nullptr); }
SIM_EXPORT int ReleaseVideoInput(int handle) { return call("ReleaseVideoInput", 0, nullptr, "%d", handle); }
SIM_EXPORT int SetPreviewWindow(int handle, unsigned long window)
{
    // Only the presence of a window is passed on, because its handle value differs from run to
    // run.
    return call("SetPreviewWindow", 0, nullptr, "%d,%s", handle, window ? "window" : "none");
}
SIM_EXPORT int GetDeviceCount(int handle) { return call("GetDeviceCount", int(option("devices", 2)), nullptr, "%d", handle); }
SIM_EXPORT int GetDeviceName(int handle, int index, char* buffer, int size)
{
    // copyText cuts to size, terminator included: a size of 6 leaves "Video".
    copyText("Video-" + std::to_string(index), buffer, size);
    return call("GetDeviceName", 0, nullptr, "%d,%d,%d", handle, index, size);
}
SIM_EXPORT int OpenDevice(int handle, int index) { return call("OpenDevice", 0, nullptr, "%d,%d", handle, index); }
SIM_EXPORT int StartPlayDevice(int handle, int index)
{
    return call("StartPlayDevice", 0, nullptr, "%d,%d", handle, index);
}
SIM_EXPORT int GrabToFile(int handle, const char16_t* path)
{
    bool failed = false;
    const int answer = call("GrabToFile", 0, &failed, "%d", handle);
    // A failed grab writes no picture. The result of writeFrame is not used, so with no "frame"
    // file the answer stays that of call.
    if (!failed)
        writeFrame(utf8(path));
    return answer;
}
