// What the camera simulators share beside the card readers' (CardSim.h): the picture a device
// "sees" is the state file "frame" beside the simulator ("libdyp.so.frame"); writing a frame copies
// it to the path asked for. No frame file, or a failing entry point, writes nothing.
#pragma once

#include "CardSim.h"

inline bool writeFrame(const std::string& path)
{
    if (!exists("frame"))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << readAll("frame");
    return out.good();
}

inline void copyText(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    std::snprintf(buffer, std::size_t(size), "%s", text.c_str());
}
