// A stand-in for Paxlo, run as "<folder>/paxlo Ali|Wx" by the tests. It keeps its arguments in
// arguments.txt, the request it found in request.txt (the octal mode on the first line, then the
// content; "absent" without one) and then writes the answer control.txt names, lines of key=value:
//   answer=1|0|empty|nocode|garbage|none   retCode "1", "0", "", no retCode, no XML, no file
//   message=<text>                          retMessage (default "ok")
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::map<std::string, std::string> control(const fs::path& file)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(readAll(file));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const auto eq = line.find('='); eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path folder = fs::path(argv[0]).parent_path();
    std::string args;
    for (int i = 1; i < argc; ++i)
        args += std::string(argv[i]) + "\n";
    writeAll(folder / "arguments.txt", args);
    const std::string mode = argc > 1 ? argv[1] : "";
    const fs::path request = folder / (mode == "Ali" ? "AliPayIn.xml" : "WxPayIn.xml");
    const fs::path answer = folder / (mode == "Ali" ? "AliPayOut.xml" : "WxPayOut.xml");
    struct stat st {};
    if (stat(request.c_str(), &st) == 0) {
        std::ostringstream seen;
        seen << std::oct << (st.st_mode & 0777) << "\n" << readAll(request);
        writeAll(folder / "request.txt", seen.str());
    } else {
        writeAll(folder / "request.txt", "absent");
    }
    auto keys = control(folder / "control.txt");
    const std::string how = keys.count("answer") ? keys["answer"] : "0";
    const std::string message = keys.count("message") ? keys["message"] : "ok";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Out>\n";
    if (how == "none")
        return 0;
    if (how == "garbage")
        writeAll(answer, "not <xml");
    else if (how == "nocode")
        writeAll(answer, head + "  <retMessage>" + message + "</retMessage>\n</Out>\n");
    else
        writeAll(answer, head + "  <retCode>" + (how == "empty" ? std::string() : how) + "</retCode>\n  <retMessage>" +
                             message + "</retMessage>\n</Out>\n");
    return 0;
}
