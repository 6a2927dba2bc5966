#pragma once
// What the benchmarks of whole processes read off a file and a process.

#include <sys/types.h>

#include <fstream>
#include <string>

namespace pled::test {

// The start of a file's first line, which shows only once the panel is drawn.
inline std::string first_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::string line;
    std::getline(in, line);
    return line.substr(0, 40);
}

// The peak memory of a process in bytes (VmHWM), 0 when unknown.
inline double peak_memory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

}  // namespace pled::test
