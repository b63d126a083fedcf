// The 哈工大 library JbHis as the tests load it: "ExeIFByteEncode" with GBK texts both ways. State
// files beside the library (CardSim.h):
//   calls.log       one line per call: the code, a tab, the input bytes as sent, a tab, and the
//                   "ReadType" found in jbcard.ini of the library's folder ("ReadType=-" without one)
//   answer.<code>   the answer of a transaction (GBK bytes as they are); none: an "error" answer
//   options         "delay <ms>": every answer waits so long first
#include "CardSim.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The reader type the module wrote before the call.
std::string readType()
{
    std::ifstream in(folderOf(simPath()) + "/jbcard.ini", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("ReadType=", 0) == 0)
            return line;
    }
    return "ReadType=-";
}

}  // namespace

SIM_EXPORT const char* ExeIFByteEncode(const char* transCode, const char* input)
{
    static thread_local std::string answer;
    const std::string code = transCode ? transCode : "";
    {
        std::ofstream log(simFile("calls.log"), std::ios::app | std::ios::binary);
        log << code << '\t' << (input ? input : "") << '\t' << readType() << '\n';
    }
    if (const long delay = option("delay", 0); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const std::string name = "answer." + code;
    answer = exists(name.c_str()) ? readAll(name.c_str())
                                  : "<?xml version=\"1.0\" encoding=\"GBK\"?><error>no answer for " + code + "</error>";
    return answer.c_str();
}
