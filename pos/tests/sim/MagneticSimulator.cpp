// A magnetic-stripe reader (HCE300_Api, YLE300_Api by SIM_PREFIX): card = the text of track 2;
// no card file: a read answers 1.
#include "CardSim.h"

#define SIM_CAT2(a, b) a##b
// The extra step is needed because ## pastes its operands unexpanded: pasting directly would give
// SIM_PREFIXOpen instead of the name with the prefix's value.
#define SIM_CAT(a, b) SIM_CAT2(a, b)
#define SIM_ENTRY(name) SIM_CAT(SIM_PREFIX, name)
#define SIM_STR2(x) #x
// The same detour for #, so that the finished name is turned into text. With a prefix of ABC_,
// SIM_NAME(Open) becomes "ABC_Open", the same name the function is exported under.
#define SIM_STR(x) SIM_STR2(x)
#define SIM_NAME(name) SIM_STR(SIM_ENTRY(name))

SIM_EXPORT int SIM_ENTRY(Open)(int port) { return call(SIM_NAME(Open), 0, nullptr, "%d", port); }
SIM_EXPORT int SIM_ENTRY(Close)() { return call(SIM_NAME(Close), 0, nullptr); }
SIM_EXPORT int SIM_ENTRY(Reset)() { return call(SIM_NAME(Reset), 0, nullptr); }
SIM_EXPORT int SIM_ENTRY(Read)(int track, char* buffer)
{
    bool failed = false;
    const int answer = call(SIM_NAME(Read), exists("card") ? 0 : 1, &failed, "%d", track);
    // Both tests count: failed covers a failure reported by call, answer covers the missing card
    // file. In either case the buffer is not touched.
    if (!failed && answer == 0) {
        // At most 23 characters plus the terminator reach the buffer, so the caller needs 24
        // bytes. The track number does not choose the text.
        const std::string text = readAll("card").substr(0, 23);
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    }
    return answer;
}
SIM_EXPORT int SIM_ENTRY(Write)(int track, const char* text)
{
    bool failed = false;
    const int answer = call(SIM_NAME(Write), 0, &failed, "%d,%s", track, text);
    // The text replaces the whole card file whatever the track, so a later Read returns it, cut to
    // 23 characters.
    if (!failed)
        writeAll("card", text);
    return answer;
}
SIM_EXPORT int SIM_ENTRY(GetLastStatus)() { return call(SIM_NAME(GetLastStatus), 0, nullptr); }
SIM_EXPORT int SIM_ENTRY(SetTrack2Density)(int v) { return call(SIM_NAME(SetTrack2Density), 0, nullptr, "%d", v); }
SIM_EXPORT int SIM_ENTRY(SetRecordFormat)(int v) { return call(SIM_NAME(SetRecordFormat), 0, nullptr, "%d", v); }
SIM_EXPORT int SIM_ENTRY(SetShowDialog)(int v) { return call(SIM_NAME(SetShowDialog), 0, nullptr, "%d", v); }
SIM_EXPORT int SIM_ENTRY(Break)() { return call(SIM_NAME(Break), 0, nullptr); }
SIM_EXPORT int SIM_ENTRY(SetDeviceType)(int v) { return call(SIM_NAME(SetDeviceType), 0, nullptr, "%d", v); }
SIM_EXPORT int SIM_ENTRY(GetDeviceType)() { return call(SIM_NAME(GetDeviceType), 0, nullptr); }
SIM_EXPORT int SIM_ENTRY(GetTrack2Density)() { return call(SIM_NAME(GetTrack2Density), 0, nullptr); }
SIM_EXPORT int SIM_ENTRY(GetRecordFormat)() { return call(SIM_NAME(GetRecordFormat), 0, nullptr); }
