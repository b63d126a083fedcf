// A stand-in for Ferrox, run as "<folder>/ferrox" by the tests. It keeps its arguments in
// arguments.txt (one a line), the name it ran under in program.txt, and what it found of Fingerprint.dat in seen.txt ("absent", or the
// octal mode on the first line and the content after it), then does what control.txt says, lines
// of key=value:
//   register=<template>  written to Fingerprint.dat for -finger_register (no key: no file)
//   verify=1|0|gone      written to Fingerprint.dat for -finger_verify, or the file removed
//                        (no key: the file stays as it was)
//   exit=<code>          the exit code (default 0)
// -wartermark <picture> <stamp> appends "|stamp|" and the stamp's bytes to the picture.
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

void writeAll(const fs::path& file, const std::string& bytes, std::ios::openmode mode = std::ios::trunc)
{
    std::ofstream out(file, std::ios::binary | mode);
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
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path exchange = folder / "Fingerprint.dat";

    std::string arguments;
    for (int i = 1; i < argc; ++i)
        arguments += std::string(argv[i]) + "\n";
    writeAll(folder / "arguments.txt", arguments);
    // Which of the program's copies ran (a start picks one of several names).
    writeAll(folder / "program.txt", fs::read_symlink("/proc/self/exe").filename().string() + "\n");

    struct stat st {};
    if (::stat(exchange.c_str(), &st) == 0) {
        std::ostringstream mode;
        mode << std::oct << (st.st_mode & 07777) << "\n";
        writeAll(folder / "seen.txt", mode.str() + readAll(exchange));
    } else {
        writeAll(folder / "seen.txt", "absent\n");
    }

    auto keys = control(folder / "control.txt");
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "-finger_register" && keys.count("register")) {
        writeAll(exchange, keys["register"] + "\r\n");
    } else if (command == "-finger_verify" && keys.count("verify")) {
        if (keys["verify"] == "gone")
            fs::remove(exchange);
        else
            writeAll(exchange, keys["verify"] + "\r\n");
    } else if (command == "-wartermark" && argc > 3) {
        writeAll(argv[2], "|stamp|" + readAll(argv[3]), std::ios::app);
    }
    return keys.count("exit") ? std::stoi(keys["exit"]) : 0;
}
