#pragma once
// Texts the tests look into: a part within a text, and a file's whole
// content as bytes. Header-only, so that the pseudo-terminal tests, which do
// not link the editor, use the same helpers.

#include <fstream>
#include <sstream>
#include <string>

namespace pled::test {

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace pled::test
