#pragma once
// Where the tests of the recovery file find it, and how they put back one
// that a session which died would have left.

#include <filesystem>
#include <fstream>
#include <string>

#include "support/driver.h"

namespace pled::test {

inline std::string in_test_folder(const std::filesystem::path& name) {
    return (std::filesystem::path(test_folder()) / name).string();
}

inline std::string recovery_folder() { return in_test_folder(std::filesystem::path("PLED-Ref") / "PLED-Rcv"); }

// The recovery file of a file of the test folder in the reference folder:
// named by the file's path, each separator and drive colon made '%'.
inline std::string recovery_name(const std::string& file = "fixture.txt", const std::string& slot = "") {
    std::string path = in_test_folder(file);
    for (char& c : path) {
        if (c == '/' || c == '\\' || c == ':') c = '%';
    }
    return (std::filesystem::path(recovery_folder()) / (path + ".rcv" + slot)).string();
}

// Puts a recovery file back where a session that died would have left it
// (a clean end takes the folder away with its last file).
inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pled::test
