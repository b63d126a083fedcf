// A stand-in for Halvyn (and, copied as "Cordabel", for the bridge's start), run by the tests as
// "<folder>/Halvyn <word>". Each run appends "<arguments> <octal mode of input.txt>" to runs.txt,
// keeps the request it found as input.<n>.txt (n counts the runs from 1) and answers as control.txt
// says, lines of key=value looked up as key.#<n>, then key.<code> (the request's text before its
// first "^"), then key:
//   mode=ok|none|empty|hang   write the line, write nothing, write an empty first line and then the
//                             line, or sleep far past any time limit
//   line=<bytes>              the answer's first line, as written (GBK)
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::string& bytes, bool append = false)
{
    std::ofstream out(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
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

int runsSoFar(const fs::path& file)
{
    const std::string s = readAll(file);
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path folder = fs::absolute(fs::path(argv[0])).parent_path();
    const fs::path runs = folder / "runs.txt";
    const int n = runsSoFar(runs) + 1;
    std::string args;
    for (int i = 1; i < argc; ++i)
        args += (i > 1 ? " " : "") + std::string(argv[i]);
    const fs::path input = folder / "input.txt";
    std::string request;
    std::ostringstream mode;
    struct stat st {};
    if (stat(input.c_str(), &st) == 0) {
        mode << std::oct << (st.st_mode & 0777);
        request = readAll(input);
        writeAll(folder / ("input." + std::to_string(n) + ".txt"), request);
    } else {
        mode << "absent";
    }
    writeAll(runs, args + " " + mode.str() + "\n", true);

    const auto keys = control(folder / "control.txt");
    const std::string code = request.substr(0, std::min(request.find('^'), request.size()));
    const auto lookup = [&](const std::string& key) {
        for (const std::string& k : {key + ".#" + std::to_string(n), key + "." + code, key})
            if (const auto it = keys.find(k); it != keys.end())
                return it->second;
        return std::string();
    };
    const std::string how = lookup("mode");
    if (how == "hang") {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    if (how.empty() || how == "none")
        return 0;
    const std::string line = lookup("line");
    writeAll(folder / "output.txt", how == "empty" ? "\n" + line + "\n" : line + "\n");
    return 0;
}
