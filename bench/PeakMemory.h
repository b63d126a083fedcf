// The process's peak resident memory, for a benchmark's counters.
#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace bench {

// A line of /proc/self/status in kB (0 where there is none).
inline long statusKb(const char* field)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ':';
    while (std::getline(f, line))
        if (line.rfind(name, 0) == 0)
            return std::stol(line.substr(name.size()));
    return 0;
}

// kB, from VmHWM of /proc/self/status.
inline long peakKb() { return statusKb("VmHWM"); }

// Measures what one piece of work adds to the resident memory at its peak: the freed heap is
// given back first and the peak set to what is resident now (Linux: clear_refs 5).
class PeakGrowth {
public:
    PeakGrowth()
    {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = statusKb("VmRSS");
    }
    long kb() const { return peakKb() - start_; }

private:
    long start_ = 0;
};

}  // namespace bench
