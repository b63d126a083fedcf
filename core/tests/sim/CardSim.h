// What the card-reader simulators share. A simulator keeps its state in files beside itself, named
// after its own file ("libMWIC_32.so.card"), so a test that copies it into a program folder of its
// own arranges and reads everything there:
//   card       the card's contents (each simulator says how they are laid out)
//   calls.log  one line per call: its name and arguments, "auto_init(2,9600)"
//   fail       lines "entry answer": that entry point answers so and does nothing
//   options    lines "key value" (a device handle, the card clock's address …)
#pragma once

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The simulator's own file: its state files are named after it ("libMWIC_32.so.card").
inline std::string simPath()
{
    Dl_info info{};
    static int anchor = 0;
    if (dladdr(&anchor, &info) == 0 || !info.dli_fname)
        return "./cardsim";
    return info.dli_fname;
}

inline std::string simFile(const char* name) { return simPath() + "." + name; }

inline std::string readAll(const char* name)
{
    std::ifstream in(simFile(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool exists(const char* name)
{
    std::ifstream in(simFile(name), std::ios::binary);
    return in.good();
}

inline void writeAll(const char* name, const std::string& data)
{
    std::ofstream out(simFile(name), std::ios::binary | std::ios::trunc);
    out << data;
}

// The value of a key of a "key value" file; fallback when absent.
inline bool lookup(const char* file, const char* key, long& value)
{
    std::istringstream lines(readAll(file));
    std::string k;
    long v = 0;
    while (lines >> k >> v)
        if (k == key) {
            value = v;
            return true;
        }
    return false;
}

inline long option(const char* key, long fallback)
{
    long v = fallback;
    lookup("options", key, v);
    return v;
}

// Records the call; the answer the fail file gives it, else normal. *failed tells which.
inline int call(const char* name, int normal, bool* failed, const char* format = "", ...)
{
    char args[512] = {};
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(args, sizeof args, format, ap);
    va_end(ap);
    std::ofstream log(simFile("calls.log"), std::ios::app);
    log << name << '(' << args << ")\n";
    long answer = 0;
    const bool fails = lookup("fail", name, answer);
    if (failed)
        *failed = fails;
    return fails ? int(answer) : normal;
}

// The card's bytes, at least size long (zeros past what the file holds).
inline std::string cardBytes(std::size_t size)
{
    std::string card = readAll("card");
    if (card.size() < size)
        card.resize(size, '\0');
    return card;
}

inline std::string hexOf(const unsigned char* bytes, int length)
{
    std::string out;
    char b[3];
    for (int i = 0; i < length; ++i) {
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        out += b;
    }
    return out;
}

}  // namespace
