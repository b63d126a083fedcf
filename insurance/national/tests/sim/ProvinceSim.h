// What the province-library simulators share, over the card readers' (CardSim.h). State files lie
// beside the simulator, named after its own file ("libSSCard.so.calls.log"):
//   calls.log      one line per call, its arguments decoded from GBK: "GetCert(app1,s,H42,01)"
//   answer.<entry> the text (GBK bytes) the entry writes into its answer buffer; one at least as
//                  long as the buffer fills all of it, with no terminator
//   error.<entry>  the text the entry writes into its error buffer when it fails
//   fail           lines "entry answer": the entry answers so (CardSim.h)
//   raise.<entry>  a server method raises with this file's text (the COM servers only)
#pragma once

#include "CardSim.h"

#include <iconv.h>

#include <string>

namespace {

// GBK bytes as UTF-8 for the log.
inline std::string utf8(const char* gbk)
{
    if (!gbk)
        return "(null)";
    std::string in(gbk);
    std::string out(in.size() * 3 + 4, '\0');
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == (iconv_t)-1)
        return in;
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

inline void record(const std::string& line)
{
    std::ofstream log(simFile("calls.log"), std::ios::app | std::ios::binary);
    log << line << '\n';
}

inline std::string fileOf(const char* prefix, const char* entry) { return std::string(prefix) + "." + entry; }

// Writes text into a buffer of size bytes: cut at the end, terminated only when it fits.
inline void put(char* buffer, int size, const std::string& text)
{
    if (!buffer || size <= 0)
        return;
    const size_t n = text.size() < size_t(size) ? text.size() : size_t(size);
    std::memcpy(buffer, text.data(), n);
    if (n < size_t(size))
        buffer[n] = '\0';
}

// The entry's answer: 0 and the scripted answer text, or the fail file's code and the error text.
inline int answer(const char* entry, char* answerBuffer, int answerSize, char* errorBuffer, int errorSize)
{
    long code = 0;
    if (lookup("fail", entry, code)) {
        const std::string error = readAll(fileOf("error", entry).c_str());
        // Without an error buffer the device writes its text into the answer buffer.
        if (errorBuffer)
            put(errorBuffer, errorSize, error);
        else
            put(answerBuffer, answerSize, error);
        return int(code);
    }
    put(answerBuffer, answerSize, readAll(fileOf("answer", entry).c_str()));
    return 0;
}

// A server method: 1 and the raise text when it raises, else 0.
inline int raised(const char* method, char* error, int errorSize)
{
    if (!exists(fileOf("raise", method).c_str()))
        return 0;
    put(error, errorSize, readAll(fileOf("raise", method).c_str()));
    return 1;
}

inline std::string joined(std::initializer_list<std::string> args)
{
    std::string out;
    bool first = true;
    for (const std::string& a : args) {
        out += (first ? "" : ",") + a;
        first = false;
    }
    return out;
}

inline void logCall(const char* entry, std::initializer_list<std::string> args)
{
    record(std::string(entry) + "(" + joined(args) + ")");
}

}  // namespace
