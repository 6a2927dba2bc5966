#pragma once
// The large text files the benchmarks read, made once in /tmp.

#include <string>

namespace pled::test {

// A file of `lines` lines of words, about 60 bytes each with the line end (LF,
// or CR LF as the editor saves them); made on first use and kept for later runs.
std::string generated_file(long lines, bool crlf = false);

}  // namespace pled::test
