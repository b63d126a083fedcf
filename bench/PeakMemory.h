// The process's peak resident memory, for a benchmark's counters.
#pragma once

#include <fstream>
#include <string>

namespace bench {

// kB, from VmHWM of /proc/self/status (0 where there is none).
inline long peakKb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

}  // namespace bench
